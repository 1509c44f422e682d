#include "setup/busoptions.h"

#include "bus/lineobserver.h"
#include "bus/ports.h"
#include "bus/transferlog.h"
#include "bus/vcdtrace.h"
#include "files/filewriter.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"

#include <cstdio>

namespace {
const QString kSimulationFile = QStringLiteral("simulation-description");
const QString kPortMessage = QStringLiteral("--port braucht ein Gerät, zum Beispiel /dev/ttyUSB0");

QString fileMessage(const QString &option)
{
    return QStringLiteral("--%1 braucht einen Dateinamen").arg(option);
}

// The log file and standard error as the transfer log's sink. The file
// ("-": standard output) takes its name when the log ends; when it cannot
// be written on the way, the file's recording stops there, and -v goes on.
class LogOutput : public LineObserver {
public:
    using Sink = std::function<void(const QString &)>;
    static std::shared_ptr<LogOutput> create(const QString &path, Sink verbose, Sink failed, QString *error)
    {
        auto out = std::shared_ptr<LogOutput>(new LogOutput(std::move(verbose), std::move(failed)));
        if (!path.isEmpty()) {
            out->m_file = std::make_unique<FileWriter>(path, FileWriter::Dash::StandardOutput);
            if (!out->m_file->open()) {
                *error = out->m_file->message();
                return nullptr;
            }
        }
        return out;
    }

    void lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time) override
    {
        m_log.lineDriven(line, asserted, time);
    }
    void lineSensed(uint32_t status, std::chrono::nanoseconds time) override
    {
        m_log.lineSensed(status, time);
    }
    void linesClosed() override { m_log.linesClosed(); }

    // Ends the log and stores the file; the reason when it could not be.
    QString finish()
    {
        m_log.linesClosed();
        if (!m_file || m_done)
            return {};
        m_done = true;
        m_file->commit();
        return m_file->message();
    }

private:
    LogOutput(Sink verbose, Sink failed)
        : m_verbose(std::move(verbose)), m_failed(std::move(failed)),
          m_log([this](const QString &line) { write(line); })
    {
    }
    void write(const QString &line)
    {
        if (m_file && !m_file->failed() && !m_file->write(QByteArray(line.toUtf8() + '\n')) && m_failed)
            m_failed(m_file->message());
        if (m_verbose)
            m_verbose(line);
    }

    Sink m_verbose;
    Sink m_failed;
    std::unique_ptr<FileWriter> m_file;
    bool m_done = false;
    TransferLog m_log;
};
} // namespace

void addBusOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("simulate"), QString()});
    QCommandLineOption file(kSimulationFile, QString(), QStringLiteral("FILE"));
    file.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(file);
    parser.addOption({QStringLiteral("port"), QString(), QStringLiteral("DEVICE")});
    parser.addOption({QStringLiteral("trace"), QString(), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("log"), QString(), QStringLiteral("FILE")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("verbose")}, QString()});
}

QStringList prepareBusArguments(const QStringList &args, QString *error)
{
    QStringList out;
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("--simulate="))) {
            const QString file = arg.mid(int(qstrlen("--simulate=")));
            if (file.isEmpty() && error->isEmpty())
                *error = QStringLiteral("--simulate= braucht einen Dateinamen");
            out << QStringLiteral("--simulate") << QStringLiteral("--%1=%2").arg(kSimulationFile, file);
        } else {
            out << arg;
        }
    }
    return out;
}

BusOptions busOptions(const QCommandLineParser &parser, QString *error)
{
    BusOptions o;
    o.simulate = parser.isSet(QStringLiteral("simulate"));
    o.simulationFile = parser.value(kSimulationFile);
    o.verbose = parser.isSet(QStringLiteral("v"));
    const struct {
        const char *name;
        QString *value;
    } valued[] = {{"port", &o.port}, {"trace", &o.trace}, {"log", &o.log}};
    for (const auto &v : valued) {
        const QString name = QLatin1String(v.name);
        if (!parser.isSet(name))
            continue;
        *v.value = parser.value(name);
        if (v.value->isEmpty() && error->isEmpty())
            *error = name == QLatin1String("port") ? kPortMessage : fileMessage(name);
    }
    if (error->isEmpty())
        *error = conflictingBusOptions(o);
    return o;
}

QString conflictingBusOptions(const BusOptions &options)
{
    if (options.simulate && !options.port.isEmpty())
        return QStringLiteral("--simulate und --port schließen einander aus");
    return {};
}

QString optionText(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString parserError(const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("unbekannte Option: %1").arg(optionText(unknown.first()));
    // The only other refusal: a value option at the end without its value.
    const QString text = parser.errorText();
    for (const char *name : {"port", "trace", "log"}) {
        if (text.contains(QStringLiteral("'--%1'").arg(QLatin1String(name))) ||
            text.contains(QStringLiteral("'%1'").arg(QLatin1String(name))))
            return QLatin1String(name) == QLatin1String("port") ? kPortMessage : fileMessage(QLatin1String(name));
    }
    return text;
}

QString busOptionsUsage()
{
    return QStringLiteral(
        "  --simulate         simulierter Adapter mit simulierten Bausteinen an COM1;\n"
        "                     keine echte Schnittstelle wird geöffnet\n"
        "  --simulate=DATEI   simulierter Adapter mit dem Bus, den DATEI beschreibt\n"
        "  --port GERÄT       GERÄT (etwa /dev/ttyUSB0) steht für COM1\n"
        "  --trace DATEI.vcd  jede Flanke auf dem Bus als Value Change Dump\n"
        "                     (PulseView, sigrok-cli)\n"
        "  --log DATEI        jede Übertragung als Zeile in DATEI (-: Standardausgabe)\n"
        "  -v                 jede Übertragung als Zeile auf die Standardfehlerausgabe\n");
}

BusSetup::~BusSetup()
{
    finish();
}

QStringList BusSetup::finish()
{
    QStringList problems;
    for (const auto &observer : m_observers) {
        if (auto *trace = dynamic_cast<VcdTrace *>(observer.get())) {
            trace->finish();
            if (!trace->failure().isEmpty())
                problems << trace->failure();
        } else if (auto *log = dynamic_cast<LogOutput *>(observer.get())) {
            if (const QString problem = log->finish(); !problem.isEmpty())
                problems << problem;
        }
    }
    m_observers.clear();
    if (m_simulation) {
        problems << m_simulation->storeImages();
        m_simulation.reset();
    }
    if (m_replaced) {
        setPortMap(std::move(m_previous));
        m_replaced = false;
    }
    return problems;
}

QString setUpBus(const BusOptions &options, BusSetup &setup, std::shared_ptr<SimulatedBus> simulation,
                 std::function<void(const QString &)> verbose)
{
    std::unique_ptr<PortMap> ports;
    if (options.simulate) {
        if (!simulation) {
            Simulation made = createSimulation(options.simulationFile);
            if (!made.lines)
                return made.error;
            simulation = std::dynamic_pointer_cast<SimulatedBus>(made.lines);
            if (!simulation)
                return QStringLiteral("kein simulierter Bus");
        }
        ports = std::make_unique<SinglePortMap>(simulation);
        setup.m_simulation = simulation;
    } else if (!options.port.isEmpty()) {
        auto system = std::make_unique<SystemPortMap>();
        system->setDevice(1, options.port);
        ports = std::move(system);
    }

    // A trace or log whose file fails on the way says so at once, through
    // what setup's owner asked for.
    auto failed = [s = &setup](const QString &message) {
        if (s->m_failed)
            s->m_failed(message);
    };
    std::vector<std::shared_ptr<LineObserver>> observers;
    if (!options.trace.isEmpty()) {
        VcdTrace::WireProbe probe;
        if (simulation)
            probe = [bus = simulation.get()] { return std::pair(bus->sdaLevel(), bus->sclLevel()); };
        QString error;
        auto trace = VcdTrace::create(options.trace, &error, probe);
        if (!trace)
            return error;
        trace->setFailureHandler(failed);
        observers.push_back(trace);
    }
    if (!options.log.isEmpty() || options.verbose) {
        QString error;
        if (options.verbose && !verbose) {
            verbose = [](const QString &line) {
                std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
                std::fflush(stderr);
            };
        }
        auto log = LogOutput::create(options.log, options.verbose ? verbose : nullptr, failed, &error);
        if (!log)
            return error;
        observers.push_back(log);
    }

    if (!ports && observers.empty())
        return {};
    setup.m_previous = takePortMap();
    setup.m_replaced = true;
    if (!ports) {
        // The map that was in use, watched while it stays in setup's keeping.
        struct Borrowed : PortMap {
            PortMap *inner;
            bool exists(int n) const override { return inner->exists(n); }
            QList<int> existing(int highest) const override { return inner->existing(highest); }
            std::shared_ptr<ModemLines> open(int n) override { return inner->open(n); }
            OpenFault lastOpenFault() const override { return inner->lastOpenFault(); }
        };
        auto borrowed = std::make_unique<Borrowed>();
        borrowed->inner = setup.m_previous.get();
        ports = std::move(borrowed);
    }
    if (!observers.empty())
        ports = std::make_unique<ObservedPortMap>(std::move(ports), observers);
    setPortMap(std::move(ports));
    setup.m_observers = std::move(observers);
    return {};
}
