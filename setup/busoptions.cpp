#include "setup/busoptions.h"
#include "setup/filesink.h"

#include "bus/i2cbus.h"
#include "port/lineobserver.h"
#include "port/ports.h"
#include "capture/transferlog.h"
#include "capture/vcdtrace.h"
#include "files/filewriter.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"

#include <algorithm>
#include <cstdio>

namespace {
// The log file and standard error as the transfer log's sink. The file
// ("-": standard output) takes its name when the log ends; when it cannot
// be written on the way, the file's recording stops there, and -v goes on.
class LogOutput : public LineObserver {
public:
    using Sink = std::function<void(const QString &)>;
    using Failed = std::function<void(const FileError &)>;
    static std::shared_ptr<LogOutput> create(const QString &path, Sink verbose, Failed failed,
                                             const AdapterWiring &wiring, QString *error)
    {
        auto out = std::shared_ptr<LogOutput>(new LogOutput(std::move(verbose), std::move(failed), wiring));
        if (!path.isEmpty()) {
            out->m_file = std::make_unique<FileWriter>(path, FileWriter::Dash::StandardOutput);
            if (!out->m_file->open()) {
                *error = out->m_file->messageWithReason();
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

    // Ends the log and stores the file; the line for a terminal when it
    // could not be.
    QString finish()
    {
        m_log.linesClosed();
        if (!m_file || m_done)
            return {};
        m_done = true;
        m_file->commit();
        return m_file->messageWithReason();
    }

private:
    LogOutput(Sink verbose, Failed failed, const AdapterWiring &wiring)
        : m_verbose(std::move(verbose)), m_failed(std::move(failed)),
          m_log([this](const QString &line) { write(line); }, wiring)
    {
    }
    void write(const QString &line)
    {
        if (m_file && !m_file->failed() && !m_file->write(QByteArray(line.toUtf8() + '\n')) && m_failed)
            m_failed(m_file->error());
        if (m_verbose)
            m_verbose(line);
    }

    Sink m_verbose;
    Failed m_failed;
    std::unique_ptr<FileWriter> m_file;
    bool m_done = false;
    TransferLog m_log;
};
} // namespace

KnownOptions busKnownOptions()
{
    KnownOptions known;
    for (const BusOptionEntry &entry : busOptionTable()) {
        if (entry.name) {
            known.push_back({QLatin1String(entry.name), entry.alias ? QLatin1String(entry.alias) : QString(), entry.value,
                             entry.missingValue ? QString::fromUtf8(entry.missingValue) : QString()});
        }
    }
    return known;
}

BusOptions busOptions(const ParsedArguments &parsed, QString *error, bool *errorAfterFirst)
{
    BusOptions o;
    const KnownOptions known = busKnownOptions();
    auto refuse = [&](const GivenOption &given, const QString &message) {
        *error = message;
        if (errorAfterFirst)
            *errorAfterFirst = given.afterFirst;
        return o;
    };
    for (const GivenOption &given : parsed.options) {
        const auto option = std::find_if(known.begin(), known.end(), [&](const KnownOption &k) { return k.name == given.name; });
        if (option == known.end())
            continue;
        if (given.name == QLatin1String("v")) {
            o.verbose = true;
            continue;
        }
        if (given.name == QLatin1String("simulate")) {
            o.simulate = true;
            if (given.hasValue)
                o.simulationFile = given.value;
            if (given.hasValue && given.value.isEmpty())
                return refuse(given, option->missingValue);
        } else {
            if (given.value.isEmpty())
                return refuse(given, option->missingValue);
            if (given.name == QLatin1String("port")) {
                o.port = given.value;
            } else if (given.name == QLatin1String("trace")) {
                o.trace = given.value;
            } else if (given.name == QLatin1String("log")) {
                o.log = given.value;
            } else if (given.name == QLatin1String("wiring")) {
                o.wiring = given.value;
                QString why;
                if (!parseWiring(o.wiring, &why))
                    return refuse(given, QStringLiteral("--wiring: %1").arg(why));
            }
        }
        if (const QString conflict = conflictingBusOptions(o); !conflict.isEmpty())
            return refuse(given, conflict);
    }
    return o;
}

QString conflictingBusOptions(const BusOptions &options)
{
    if (options.simulate && !options.port.isEmpty())
        return QStringLiteral("--simulate und --port schließen einander aus");
    return {};
}

std::span<const BusOptionEntry> busOptionTable()
{
    // The help's lines are written out whole: the column the texts start in
    // is part of how they read.
    static const BusOptionEntry table[] = {
        {"simulate", nullptr, KnownOption::Value::Optional, "--simulate= braucht einen Dateinamen",
         "  --simulate         simulierter Adapter mit simulierten Bausteinen an COM1;\n"
         "                     keine echte Schnittstelle wird geöffnet\n"},
        {nullptr, nullptr, KnownOption::Value::None, nullptr,
         "  --simulate=DATEI   simulierter Adapter mit dem Bus, den DATEI beschreibt\n"},
        {"port", nullptr, KnownOption::Value::Required, "--port braucht ein Gerät, zum Beispiel /dev/ttyUSB0",
         "  --port GERÄT       GERÄT (etwa /dev/ttyUSB0) steht für COM1\n"},
        {"wiring", nullptr, KnownOption::Value::Required,
         "--wiring braucht eine Verdrahtung, zum Beispiel sda=dtr,scl=rts,invert=sda",
         "  --wiring LEITUNGEN die Verdrahtung des Adapters, sonst die in QUORAN.ini\n"
         "                     ([Adapter]) oder sda=dtr,scl=rts,sense-sda=cts,sense-scl=dcd;\n"
         "                     invert=LEITUNG+... kehrt Leitungen um (dtr, rts, cts, dcd,\n"
         "                     dsr, ri; sda und scl für beide ihrer Leitungen)\n"},
        {"trace", nullptr, KnownOption::Value::Required, "--trace braucht einen Dateinamen",
         "  --trace DATEI.vcd  jede Flanke auf dem Bus als Value Change Dump\n"
         "                     (PulseView, sigrok-cli)\n"},
        {"log", nullptr, KnownOption::Value::Required, "--log braucht einen Dateinamen",
         "  --log DATEI        jede Übertragung als Zeile in DATEI (-: Standardausgabe)\n"},
        {"v", "verbose", KnownOption::Value::None, nullptr,
         "  -v                 jede Übertragung als Zeile auf die Standardfehlerausgabe\n"},
    };
    return table;
}

QString busOptionsUsage()
{
    QString text;
    for (const BusOptionEntry &entry : busOptionTable())
        text += QString::fromUtf8(entry.usage);
    return text;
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
            if (trace->failed())
                problems << m_traceFile->file().messageWithReason();
        } else if (auto *log = dynamic_cast<LogOutput *>(observer.get())) {
            if (const QString problem = log->finish(); !problem.isEmpty())
                problems << problem;
        }
    }
    m_observers.clear();
    m_traceFile = nullptr;
    if (m_simulation) {
        problems << m_simulation->storeImages();
        m_simulation.reset();
    }
    if (m_replaced) {
        m_bus->setPorts(std::move(m_previous));
        m_replaced = false;
    }
    return problems;
}

QString setUpBus(I2CBus &bus, const BusOptions &options, BusSetup &setup, std::shared_ptr<SimulatedBus> simulation,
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
    auto failed = [s = &setup](const FileError &error) {
        if (s->m_failed)
            s->m_failed(error);
    };
    std::vector<std::shared_ptr<LineObserver>> observers;
    if (!options.trace.isEmpty()) {
        VcdTrace::WireProbe probe;
        if (simulation)
            probe = [bus = simulation.get()] { return std::pair(bus->sdaLevel(), bus->sclLevel()); };
        auto file = std::make_unique<FileSink>(options.trace);
        if (!file->open())
            return file->file().messageWithReason();
        setup.m_traceFile = file.get();
        auto trace = VcdTrace::create(std::move(file), probe, bus.adapter().wiring);
        trace->setFailureHandler([failed, file = setup.m_traceFile] { failed(file->file().error()); });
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
        auto log = LogOutput::create(options.log, options.verbose ? verbose : nullptr, failed, bus.adapter().wiring, &error);
        if (!log)
            return error;
        observers.push_back(log);
    }

    if (!ports && observers.empty())
        return {};
    setup.m_previous = bus.takePorts();
    setup.m_bus = &bus;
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
    bus.setPorts(std::move(ports));
    setup.m_observers = std::move(observers);
    return {};
}
