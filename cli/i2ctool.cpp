#include "cli/i2ctool.h"

#include "bus/buscheck.h"
#include "bus/i2cbus.h"
#include "port/ports.h"
#include "chips/transfer.h"
#include "cli/command.h"
#include "cli/outcometext.h"
#include "files/privateprofile.h"
#include "setup/adaptersetting.h"
#include "setup/busoptions.h"
#include "setup/portfaulttext.h"
#include "setup/version.h"
#include "support/errors.h"

#include <QCommandLineParser>
#include <QHash>
#include <QTextStream>

namespace {

// Every command, in the order of the help.
std::vector<const Command *> allCommands()
{
    std::vector<const Command *> commands;
    for (auto group : {busCommands(), registerCommands(), eepromCommands(), chipCommands()}) {
        for (const Command &c : group)
            commands.push_back(&c);
    }
    return commands;
}

QString generalUsage()
{
    QString text = QStringLiteral("Aufruf: %1 [BUS-OPTIONEN] BEFEHL [OPTIONEN] [ARGUMENTE]\n\n"
                                  "Der Bus von der Befehlszeile, Adressen mit 7 Bit wie bei den\n"
                                  "Linux-I2C-Werkzeugen (die IO-Erweiterung am Adressbyte 0x40 ist 0x20).\n\n"
                                  "Befehle:\n")
                       .arg(kProgram);
    for (const Command *c : allCommands())
        text += QStringLiteral("  %1\n      %2\n").arg(c->synopsis(), QString::fromUtf8(c->summary));
    text += QStringLiteral("\nBus-Optionen:\n") + busOptionsUsage() +
            QStringLiteral("  --com N            die Schnittstelle COMN steht für COM1 (COM1 ist %1)\n")
                .arg(SystemPortMap::defaultDevice(1)) +
            QStringLiteral("  --version          Name, Version und Lizenz des Programms\n"
                           "  --help             diese Hilfe; BEFEHL --help die des Befehls\n\n"
                           "Ohne Bus-Option läuft der Bus an COM1 (%1), einer echten Schnittstelle.\n"
                           "Vor dem ersten Byte prüft jeder Befehl Kabel und Bus. Schreibende\n"
                           "Befehle fragen am Terminal nach; -y schreibt ohne Frage, ohne Terminal\n"
                           "ist -y nötig. Ende mit 0: erledigt, 1: Bus oder Baustein gescheitert,\n"
                           "2: Aufruf abgelehnt, 130: mit Strg-C abgebrochen.\n")
                .arg(SystemPortMap::defaultDevice(1));
    return text;
}

QString commandUsage(const Command &c)
{
    QString text = QStringLiteral("Aufruf: %1 [BUS-OPTIONEN] %2\n\n%3\n")
                       .arg(kProgram, c.synopsis(), QString::fromUtf8(c.summary));
    if (!c.options.empty())
        text += QLatin1Char('\n');
    for (const OptionSpec &o : c.options) {
        QString name = optionText(QLatin1String(o.name));
        if (o.valueName)
            name += QLatin1Char(' ') + QLatin1String(o.valueName);
        text += QStringLiteral("  %1 %2\n").arg(name.leftJustified(19), QString::fromUtf8(o.help));
    }
    return text;
}

// --com N: the port the window calls COMn (/dev/ttyS(N-1) on Linux) stands
// for the bus port, as --port DEVICE does with its device.
void addComOption(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("com"), QString(), QStringLiteral("N")});
}

bool comPort(const QCommandLineParser &parser, BusOptions &bus, QString *error)
{
    if (!parser.isSet(QStringLiteral("com")))
        return true;
    bool ok = false;
    const int n = parser.value(QStringLiteral("com")).toInt(&ok);
    if (!ok || n < 1 || n > 255) {
        *error = QStringLiteral("--com braucht eine Schnittstellennummer ab 1: %1").arg(parser.value(QStringLiteral("com")));
        return false;
    }
    if (!bus.port.isEmpty() || bus.simulate) {
        *error = QStringLiteral("--com und %1 schließen einander aus")
                     .arg(bus.simulate ? QStringLiteral("--simulate") : QStringLiteral("--port"));
        return false;
    }
    bus.port = SystemPortMap::defaultDevice(n);
    return true;
}

// The options every place of the command line takes: the bus's and help.
void addCommonOptions(QCommandLineParser &parser)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    addBusOptions(parser);
    addComOption(parser);
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
}

// Only the command's own options besides the common ones: anything else is
// an unknown option to the parser and refused.
void addCommandOptions(QCommandLineParser &parser, const Command &command)
{
    addCommonOptions(parser);
    for (const OptionSpec &o : command.options) {
        if (o.valueName)
            parser.addOption({QLatin1String(o.name), QString(), QLatin1String(o.valueName)});
        else
            parser.addOption({QLatin1String(o.name), QString()});
    }
}

// An option given twice, before or after the command: its name as typed, or
// empty. Two names of one option (-h and --help) count as one option.
QString givenTwice(const QStringList &names)
{
    const QHash<QString, QString> aliases{{QStringLiteral("help"), QStringLiteral("h")},
                                          {QStringLiteral("verbose"), QStringLiteral("v")}};
    QHash<QString, int> seen;
    for (const QString &name : names) {
        if (++seen[aliases.value(name, name)] == 2)
            return optionText(name);
    }
    return {};
}

// Bus options may stand before or after the command.
BusOptions mergeBusOptions(BusOptions a, const BusOptions &b)
{
    a.simulate = a.simulate || b.simulate;
    for (auto [to, from] : {std::pair{&a.simulationFile, &b.simulationFile}, std::pair{&a.port, &b.port},
                            std::pair{&a.trace, &b.trace}, std::pair{&a.log, &b.log},
                            std::pair{&a.wiring, &b.wiring}}) {
        if (!from->isEmpty())
            *to = *from;
    }
    a.verbose = a.verbose || b.verbose;
    return a;
}

// Without any bus option the bus runs on a real port: its messages say which.
QString defaultPortNote(const BusOptions &bus)
{
    if (bus.simulate || !bus.port.isEmpty())
        return {};
    return QStringLiteral(" (ohne Bus-Option: COM1, %1)").arg(SystemPortMap::defaultDevice(1));
}

QString portName(const BusOptions &bus)
{
    return bus.simulate ? QStringLiteral("COM1") : !bus.port.isEmpty() ? bus.port : SystemPortMap::defaultDevice(1);
}

// The first failed line call of the open port, in words; empty when none.
QString lineFaultMessage(const I2CBus &i2c, const BusOptions &bus)
{
    const LineFault fault = i2c.fault().line;
    return fault ? portFaultText(portName(bus), lineFaultReason(fault)) + defaultPortNote(bus) : QString();
}

// Why the port could not be opened, in the system's words.
QString openFaultMessage(const I2CBus &i2c, const BusOptions &bus)
{
    OpenFault fault = i2c.fault().open;
    fault.device.clear(); // the message names the port itself
    const QString reason = openFaultReason(fault);
    const QString cannot = QStringLiteral("%1 kann nicht geöffnet werden").arg(portName(bus));
    return (reason.isEmpty() ? cannot : cannot + QStringLiteral(": ") + reason) + defaultPortNote(bus);
}

// The command on the open bus, with the bus check at hand for its first
// transaction and the port's line faults for its messages and its output.
int runOnBus(Run &run, const BusOptions &bus)
{
    run.portFault = [&run, &bus] { return lineFaultMessage(run.bus, bus); };
    run.busCheck = [&run, &bus] {
        const LineCheck check = checkBus(run.bus);
        return check.ok() ? kExitDone : run.fail(lineCheckText(check) + defaultPortNote(bus));
    };
    const int code = run.command.run(run);
    if (code == kExitDone)
        return run.publish();
    return code;
}

} // namespace

int runI2cTool(const QStringList &rawArgs, ToolIo &io)
{
    QTextStream &out = *io.out;
    QTextStream &err = *io.err;
    auto refuse = [&](const QString &message) {
        err << kProgram << ": " << message << '\n'
            << "Aufruf: " << kProgram << " [BUS-OPTIONEN] BEFEHL ... (--help zeigt alle)\n";
        err.flush();
        return kExitRefused;
    };

    QString error;
    const QStringList args = prepareBusArguments(rawArgs, &error);
    if (!error.isEmpty())
        return refuse(error);

    // The options before the command; everything from the command on is its own.
    QCommandLineParser global;
    global.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    addCommonOptions(global);
    global.addOption({QStringLiteral("version"), QString()});
    if (!global.parse(args))
        return refuse(parserError(global));
    if (const QString twice = givenTwice(global.optionNames()); !twice.isEmpty())
        return refuse(QStringLiteral("%1 ist zweimal angegeben").arg(twice));
    if (global.isSet(QStringLiteral("version"))) {
        out << versionText(kProgram);
        return kExitDone;
    }
    BusOptions bus = busOptions(global, &error);
    if (!error.isEmpty())
        return refuse(error);
    if (!comPort(global, bus, &error))
        return refuse(error);
    const QStringList rest = global.positionalArguments();
    if (global.isSet(QStringLiteral("help")) || rest.isEmpty()) {
        if (rest.isEmpty() && !global.isSet(QStringLiteral("help")))
            return refuse(QStringLiteral("kein Befehl angegeben"));
        out << generalUsage();
        return kExitDone;
    }

    const Command *command = nullptr;
    for (const Command *c : allCommands()) {
        if (rest.first() == QLatin1String(c->name))
            command = c;
    }
    if (!command)
        return refuse(QStringLiteral("unbekannter Befehl: %1").arg(rest.first()));

    QCommandLineParser parser;
    addCommandOptions(parser, *command);
    // The run's own bus, as a program of its own has at its start.
    I2CBus i2c;
    if (io.adjustBus)
        io.adjustBus(i2c);
    Run run{*command, io, parser, i2c, {}, {}, false, false, {}, false, {}};
    if (!parser.parse(QStringList{kProgram} + rest.mid(1)))
        return run.usage(parserError(parser));
    if (const QString twice = givenTwice(global.optionNames() + parser.optionNames()); !twice.isEmpty())
        return run.usage(QStringLiteral("%1 ist zweimal angegeben").arg(twice));
    if (parser.isSet(QStringLiteral("help"))) {
        out << commandUsage(*command);
        return kExitDone;
    }
    bus = mergeBusOptions(bus, busOptions(parser, &error));
    if (error.isEmpty())
        comPort(parser, bus, &error);
    if (error.isEmpty())
        error = conflictingBusOptions(bus);
    if (!error.isEmpty())
        return run.usage(error);
    run.args = parser.positionalArguments();
    run.yes = run.isSet("y");
    run.all = run.isSet("a");
    if (run.args.size() < command->minArgs || (command->maxArgs >= 0 && run.args.size() > command->maxArgs))
        return run.usage(run.args.size() < command->minArgs ? QStringLiteral("zu wenige Argumente")
                                                            : QStringLiteral("zu viele Argumente"));
    // The address is the same fact for every command that takes one.
    if (command->addressArgument >= 0) {
        int code = 0;
        const auto address = run.parseAddress(run.args[command->addressArgument], &code);
        if (!address)
            return code;
        run.address = *address;
    }

    // The options of both places are known by now; the trace and the log
    // decode the lines by the wiring.
    const WiringChoice wiring = chooseWiring(bus.wiring, TIniFile(io.configFile));
    if (!wiring.problem.isEmpty()) {
        err << kProgram << ": " << wiring.problem << '\n';
        err.flush();
    }
    i2c.setWiring(wiring.wiring);
    BusSetup setup;
    auto verbose = [&err](const QString &line) {
        err << line << '\n';
        err.flush();
    };
    if (const QString problem = setUpBus(i2c, bus, setup, io.simulation, verbose); !problem.isEmpty())
        return run.fail(problem);
    // A trace or log that cannot be written on the way (a full disk) ends
    // the work as Ctrl-C does, after the byte in progress; the message
    // follows at the end, with exit code 1.
    setup.setFailureHandler([&run](const FileError &) {
        run.recordingFailed = true;
        chips::requestStop();
    });

    i2c.Open_COM(1);
    int code;
    if (!i2c.handle()) {
        code = run.fail(openFaultMessage(i2c, bus));
    } else {
        code = runOnBus(run, bus);
        i2c.Close_COM();
    }
    out.flush();
    for (const QString &problem : setup.finish()) {
        run.fail(problem);
        if (code == kExitDone || run.recordingFailed)
            code = kExitFailed;
    }
    if (run.recordingFailed)
        chips::clearStopRequest();
    return code;
}
