#include "app/options.h"

KnownOptions windowOptions()
{
    KnownOptions known = busKnownOptions();
    known.push_back({QStringLiteral("h"), QStringLiteral("help")});
    known.push_back({QStringLiteral("version")});
    return known;
}

CommandLineResult parseCommandLine(const QStringList &args)
{
    CommandLineResult result;
    const ParsedArguments parsed = parseArguments(args.mid(1), windowOptions());
    if (!parsed.error.isEmpty()) {
        result.error = parsed.error;
        return result;
    }
    if (!parsed.positional.isEmpty()) {
        result.error = QStringLiteral("unbekannte Option: %1").arg(parsed.positional.first());
        return result;
    }
    static_cast<BusOptions &>(result.options) = busOptions(parsed, &result.error);
    result.options.help = parsed.isSet(QStringLiteral("h"));
    result.options.version = parsed.isSet(QStringLiteral("version"));
    return result;
}

QString usageText(const QString &program)
{
    return QStringLiteral("Aufruf: %1 [--simulate[=DATEI] | --port GERÄT] [--wiring LEITUNGEN] [--trace DATEI.vcd] [--log DATEI] [-v]\n"
                          "\n")
               .arg(program) +
           busOptionsUsage() +
           QStringLiteral("  --version          Name, Version und Lizenz des Programms\n"
                          "  --help             diese Hilfe\n"
                          "\n"
                          "Ohne Optionen läuft der Bus an COM1 (%1).\n")
               .arg(
#ifdef Q_OS_WIN
                   QStringLiteral("COM1")
#else
                   QStringLiteral("/dev/ttyS0")
#endif
               );
}
