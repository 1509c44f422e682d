#include "app/options.h"

CommandLineResult parseCommandLine(const QStringList &args)
{
    CommandLineResult result;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.options.help = true;
        } else if (arg == QLatin1String("--simulate")) {
            result.options.simulate = true;
        } else if (arg.startsWith(QLatin1String("--simulate="))) {
            result.options.simulate = true;
            result.options.simulationFile = arg.mid(int(qstrlen("--simulate=")));
            if (result.options.simulationFile.isEmpty()) {
                result.error = QStringLiteral("--simulate= braucht einen Dateinamen");
                return result;
            }
        } else if (arg == QLatin1String("--port")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                result.error = QStringLiteral("--port braucht ein Gerät, zum Beispiel /dev/ttyUSB0");
                return result;
            }
            result.options.port = args[++i];
        } else if (arg.startsWith(QLatin1String("--port="))) {
            result.options.port = arg.mid(int(qstrlen("--port=")));
            if (result.options.port.isEmpty()) {
                result.error = QStringLiteral("--port braucht ein Gerät, zum Beispiel /dev/ttyUSB0");
                return result;
            }
        } else {
            result.error = QStringLiteral("unbekannte Option: %1").arg(arg);
            return result;
        }
    }
    if (result.options.simulate && !result.options.port.isEmpty())
        result.error = QStringLiteral("--simulate und --port schließen einander aus");
    return result;
}

QString usageText(const QString &program)
{
    return QStringLiteral(
               "Aufruf: %1 [--simulate[=DATEI] | --port GERÄT]\n"
               "\n"
               "  --simulate         simulierter Adapter mit simulierten Bausteinen an COM1;\n"
               "                     keine echte Schnittstelle wird geöffnet\n"
               "  --simulate=DATEI   simulierter Adapter mit dem Bus, den DATEI beschreibt\n"
               "  --port GERÄT       GERÄT (etwa /dev/ttyUSB0) steht für COM1\n"
               "  --help             diese Hilfe\n"
               "\n"
               "Ohne Optionen läuft der Bus an COM1 (%2).\n")
        .arg(program,
#ifdef Q_OS_WIN
             QStringLiteral("COM1")
#else
             QStringLiteral("/dev/ttyS0")
#endif
        );
}
