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
#include "setup/bustext.h"
#include "setup/portfaulttext.h"
#include "setup/version.h"
#include "support/errors.h"

#include <QHash>
#include <QTextStream>
#include <algorithm>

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
const KnownOption kComOption{QStringLiteral("com"), QString(), KnownOption::Value::Required,
                             QStringLiteral("--com braucht eine Schnittstellennummer ab 1")};

// The options every place of the command line takes: the bus's and help.
KnownOptions commonOptions()
{
    KnownOptions known = busKnownOptions();
    known.push_back(kComOption);
    known.push_back({QStringLiteral("h"), QStringLiteral("help")});
    return known;
}

KnownOptions optionsAfter(const Command &command)
{
    KnownOptions known = commonOptions();
    for (const OptionSpec &o : command.options)
        known.push_back({QLatin1String(o.name), QString(), o.valueName ? KnownOption::Value::Required : KnownOption::Value::None});
    return known;
}

const Command *findCommand(const QString &name)
{
    for (const Command *c : allCommands()) {
        if (name == QLatin1String(c->name))
            return c;
    }
    return nullptr;
}

// --com N into bus.port; the refusal of a bad number or of --com beside
// --simulate or --port, and whether that one stood after the command.
QString comPort(const ParsedArguments &parsed, BusOptions &bus, bool *afterFirst)
{
    const GivenOption *com = nullptr;
    const GivenOption *other = nullptr; // the first --simulate or --port
    for (const GivenOption &o : parsed.options) {
        if (o.name == QLatin1String("com"))
            com = &o;
        else if (!other && (o.name == QLatin1String("simulate") || o.name == QLatin1String("port")))
            other = &o;
    }
    if (!com)
        return {};
    bool ok = false;
    const int n = com->value.toInt(&ok);
    if (!ok || n < 1 || n > 255) {
        *afterFirst = com->afterFirst;
        return QStringLiteral("--com braucht eine Schnittstellennummer ab 1: %1").arg(com->value);
    }
    if (other) {
        *afterFirst = com->afterFirst || other->afterFirst;
        return QStringLiteral("--com und %1 schließen einander aus").arg(optionText(other->name));
    }
    bus.port = SystemPortMap::defaultDevice(n);
    return {};
}

// An option given twice, before or after the command: its name as typed, or
// empty. Two names of one option (-h and --help) count as one option.
QString givenTwice(const std::vector<GivenOption> &options, bool *afterFirst)
{
    QHash<QString, int> seen;
    for (const GivenOption &o : options) {
        if (++seen[o.name] == 2) {
            *afterFirst = o.afterFirst;
            return o.typed;
        }
    }
    return {};
}

// -h or --help before the command (the general help) or after it (the
// command's).
bool helpAsked(const ParsedArguments &parsed, bool afterCommand)
{
    return std::any_of(parsed.options.begin(), parsed.options.end(), [afterCommand](const GivenOption &o) {
        return o.name == QLatin1String("h") && o.afterFirst == afterCommand;
    });
}

// The command on the open bus, with the bus check at hand for its first
// transaction and the port's line faults for its messages and its output.
int runOnBus(Run &run, const BusOptions &bus)
{
    run.portFault = [&run, &bus] { return lineFaultMessage(bus, run.bus); };
    run.busCheck = [&run, &bus] {
        const LineCheck check = checkBus(run.bus);
        return check.ok() ? kExitDone
                          : run.fail(lineCheckText(check, run.bus.adapter().wiring, run.bus.portDriver())
                                     + defaultPortNote(bus));
    };
    const int code = run.command.run(run);
    if (code == kExitDone)
        return run.publish();
    return code;
}

} // namespace

// Before the command the common options and --version; after it the common
// ones and the command's own: anything else is refused as unknown there.
KnownOptions i2cToolOptions()
{
    KnownOptions known = commonOptions();
    known.push_back({QStringLiteral("version")});
    return known;
}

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

    // One pass over the arguments: the bus options wherever they stand, and
    // after the command's name its own options.
    const ParsedArguments parsed = parseArguments(rawArgs.mid(1), i2cToolOptions(), [](const QString &name) {
        const Command *command = findCommand(name);
        return command ? std::optional(optionsAfter(*command)) : std::nullopt;
    });
    // A fault before the command is refused with the general usage, one
    // after it with the command's, once the command is known.
    if (!parsed.error.isEmpty() && !parsed.errorAfterFirst)
        return refuse(parsed.error);
    bool twiceAfter = false;
    const QString twice = givenTwice(parsed.options, &twiceAfter);
    if (!twice.isEmpty() && !twiceAfter)
        return refuse(QStringLiteral("%1 ist zweimal angegeben").arg(twice));
    if (parsed.isSet(QStringLiteral("version"))) {
        out << versionText(kProgram);
        return kExitDone;
    }
    // The bus options' faults before the command first, as they are met.
    QString busError;
    bool busErrorAfter = false;
    BusOptions bus = busOptions(parsed, &busError, &busErrorAfter);
    bool comErrorAfter = false;
    const QString comError = comPort(parsed, bus, &comErrorAfter);
    if (!busError.isEmpty() && !busErrorAfter)
        return refuse(busError);
    if (!comError.isEmpty() && !comErrorAfter)
        return refuse(comError);
    const QString error = busError.isEmpty() ? comError : busError;
    if (helpAsked(parsed, false) || parsed.positional.isEmpty()) {
        if (!helpAsked(parsed, false))
            return refuse(QStringLiteral("kein Befehl angegeben"));
        out << generalUsage();
        return kExitDone;
    }
    const Command *command = findCommand(parsed.positional.first());
    if (!command)
        return refuse(QStringLiteral("unbekannter Befehl: %1").arg(parsed.positional.first()));

    // The run's own bus, as a program of its own has at its start. Its
    // transfers are bulk work: they go through the lean engine.
    I2CBus i2c;
    i2c.setLeanTransfers(true);
    if (io.adjustBus)
        io.adjustBus(i2c);
    Run run{*command, io, parsed, i2c, {}, {}, false, false, {}, false, {}};
    if (!parsed.error.isEmpty())
        return run.usage(parsed.error);
    if (!twice.isEmpty())
        return run.usage(QStringLiteral("%1 ist zweimal angegeben").arg(twice));
    if (helpAsked(parsed, true)) {
        out << commandUsage(*command);
        return kExitDone;
    }
    if (!error.isEmpty())
        return run.usage(error);
    run.args = parsed.positional.mid(1);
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
        code = run.fail(openFaultMessage(bus, i2c.fault().open));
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
