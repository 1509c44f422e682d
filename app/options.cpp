#include "app/options.h"

#include <QCommandLineParser>

CommandLineResult parseCommandLine(const QStringList &args)
{
    CommandLineResult result;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    addBusOptions(parser);
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
    parser.addOption({QStringLiteral("version"), QString()});

    const QStringList prepared = prepareBusArguments(args, &result.error);
    if (!result.error.isEmpty())
        return result;
    if (!parser.parse(prepared)) {
        result.error = parserError(parser);
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.error = QStringLiteral("unbekannte Option: %1").arg(parser.positionalArguments().first());
        return result;
    }
    static_cast<BusOptions &>(result.options) = busOptions(parser, &result.error);
    result.options.help = parser.isSet(QStringLiteral("help"));
    result.options.version = parser.isSet(QStringLiteral("version"));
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
