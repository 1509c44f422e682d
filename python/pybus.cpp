#include "python/pybus.h"

#include "bus/buscheck.h"
#include "capture/transferlog.h"
#include "capture/vcdtrace.h"
#include "cli/outcometext.h"
#include "files/filesfolder.h"
#include "files/privateprofile.h"
#include "port/lineobserver.h"
#include "setup/adaptersetting.h"
#include "setup/bustext.h"
#include "setup/filesink.h"
#include "setup/portfaulttext.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dlfcn.h>
#include <utility>

namespace {
// Python's main thread, the only one its signal handlers run in.
unsigned long mainThread()
{
    static const unsigned long id = [] {
        py::gil_scoped_acquire gil;
        return py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
    }();
    return id;
}

// The folder of the programs beside which this module was built or
// installed: the build tree (the module in its python/ folder), else the
// prefix's bin/ (the module in lib/python3.../dist-packages); empty when
// neither holds brevatel-i2c.
QString programFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&programFolder), &info) || !info.dli_fname)
        return {};
    const QDir module = QFileInfo(QFile::decodeName(info.dli_fname)).absoluteDir();
    for (const char *relative : {"..", "../../../bin"}) {
        const QString folder = QDir::cleanPath(module.filePath(QLatin1String(relative)));
        if (QFileInfo(folder + QStringLiteral("/brevatel-i2c")).isExecutable())
            return folder;
    }
    return {};
}

// QUORAN.ini as both programs of this build or installation read it.
QString configFile()
{
    const QString programs = programFolder();
    return (programs.isEmpty() ? userConfigFolder() : filesFolder(programs)) + QStringLiteral("QUORAN.ini");
}
} // namespace

void raiseOSError(int error, const QString &message, const QString &filename)
{
    py::tuple args = filename.isEmpty() ? py::make_tuple(error, message.toStdString())
                                        : py::make_tuple(error, message.toStdString(), filename.toStdString());
    PyErr_SetObject(PyExc_OSError, args.ptr());
    throw py::error_already_set();
}

BusOptions parseBusArguments(const QStringList &arguments, const QString &what)
{
    const ParsedArguments parsed = parseArguments(arguments, busKnownOptions());
    QString error = parsed.error;
    BusOptions options;
    if (error.isEmpty() && !parsed.positional.isEmpty())
        error = QStringLiteral("keine Bus-Option: %1").arg(parsed.positional.first());
    if (error.isEmpty())
        options = busOptions(parsed, &error);
    if (!error.isEmpty())
        throw py::value_error((what + QStringLiteral(": ") + error).toStdString());
    return options;
}

// Watches the line calls of a transaction: every few of them (about a byte)
// the main thread takes Python's global lock back and lets Python handle
// the signals that came; one that raises (Ctrl-C) asks the chip layer to
// stop after the byte in progress. It also carries the trace and the
// transfer log begun from Python.
class SignalWatch : public LineObserver {
public:
    explicit SignalWatch(PyBus &bus) : m_bus(bus) {}

    void arm(bool on)
    {
        m_armed = on && PyThread_get_thread_ident() == mainThread();
        m_checked = std::chrono::steady_clock::now();
    }

    void lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time) override
    {
        for (const auto &o : m_observers)
            o->lineDriven(line, asserted, time);
        tick();
    }
    void lineSensed(uint32_t status, std::chrono::nanoseconds time) override
    {
        for (const auto &o : m_observers)
            o->lineSensed(status, time);
        tick();
    }
    void linesClosed() override
    {
        for (const auto &o : m_observers)
            o->linesClosed();
    }

    std::shared_ptr<VcdTrace> trace;
    FileSink *traceFile = nullptr; // the trace's file, owned by the trace
    std::shared_ptr<TransferLog> log;

    // Ends the trace and stores it; why it could not be written, with the
    // system's reason, or nothing.
    static QString finishTrace(VcdTrace *trace, FileSink *file)
    {
        if (!trace)
            return {};
        trace->finish();
        return trace->failed() ? file->file().messageWithReason() : QString();
    }

    void relist()
    {
        m_observers.clear();
        if (trace)
            m_observers.push_back(trace);
        if (log)
            m_observers.push_back(log);
    }

private:
    // A byte is some forty line calls. Taking the global lock back can wait
    // for another thread's turn to end (up to Python's switch interval, 5
    // ms), so it is taken only every so often: a Ctrl-C is still honoured
    // at once to a user, and a transfer beside a busy thread is not slowed
    // by a wait at every byte.
    static constexpr int kCallsBetweenClockReads = 32;
    static constexpr std::chrono::milliseconds kBetweenChecks{20};

    void tick()
    {
        if (!m_armed || ++m_calls < kCallsBetweenClockReads)
            return;
        m_calls = 0;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_checked < kBetweenChecks)
            return;
        m_checked = now;
        py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() != 0) {
            m_bus.keepPythonError();
            m_armed = false;
        }
    }

    PyBus &m_bus;
    std::vector<std::shared_ptr<LineObserver>> m_observers;
    bool m_armed = false;
    int m_calls = 0;
    std::chrono::steady_clock::time_point m_checked{};
};

PyBus::PyBus(const BusOptions &options) : m_options(options), m_watch(std::make_shared<SignalWatch>(*this))
{
    mainThread();
    if (options.simulate) {
        Simulation made = createSimulation(options.simulationFile);
        m_simulation = std::dynamic_pointer_cast<SimulatedBus>(made.lines);
        if (!m_simulation)
            raiseOSError(EINVAL, made.error, options.simulationFile);
        // A script on the simulated adapter is mostly checked against what
        // its chips saw; a long run turns this off (Simulation.recording).
        m_simulation->setRecording(true);
    }
    // The wiring by the rule of both programs: the option, else the one the
    // window stored, else the default.
    const WiringChoice wiring = chooseWiring(options.wiring, TIniFile(configFile()));
    if (!wiring.problem.isEmpty() && PyErr_WarnEx(PyExc_RuntimeWarning, wiring.problem.toUtf8().constData(), 1) < 0)
        throw py::error_already_set();
    m_bus.setWiring(wiring.wiring);
    // Scripts do bulk work, as brevatel-i2c does: on the lean engine.
    m_bus.setLeanTransfers(true);
    const QString problem = setUpBus(m_bus, options, m_setup, m_simulation);
    if (!problem.isEmpty())
        raiseOSError(EIO, problem);
    m_bus.Open_COM(1);
    if (!m_bus.handle()) {
        const OpenFault fault = m_bus.fault().open;
        m_setup.finish();
        raiseOSError(fault.error ? fault.error : EIO, openFaultMessage(options, fault),
                     fault.device.isEmpty() ? options.port : fault.device);
    }
    m_bus.setLineObserver(m_watch);
    m_open = true;
}

PyBus::~PyBus()
{
    if (!m_open)
        return;
    try {
        close();
    } catch (py::error_already_set &e) {
        e.discard_as_unraisable("brevatel.SMBus.close");
    }
}

void PyBus::close()
{
    if (!m_open)
        return;
    m_open = false;
    QStringList problems;
    locked([&] {
        m_bus.Close_COM();
        m_bus.setLineObserver(nullptr);
        problems << SignalWatch::finishTrace(m_watch->trace.get(), m_watch->traceFile);
        m_watch->trace.reset();
        m_watch->traceFile = nullptr;
        m_watch->log.reset();
        m_watch->relist();
        problems << m_setup.finish();
        return 0;
    });
    problems.removeAll(QString());
    if (!problems.isEmpty())
        raiseOSError(EIO, problems.join(QLatin1Char('\n')));
}

PyBus::Transaction::Transaction(PyBus &bus, Findings &found) : bus(bus), found(found)
{
    bus.m_holder = std::this_thread::get_id();
    bus.m_current = &found;
    if (!bus.m_open) {
        found.error = EBADF;
        found.message = QStringLiteral("der Bus ist geschlossen");
        return;
    }
    chips::clearStopRequest();
    bus.m_watch->arm(true);
    if (!bus.m_checked) {
        const LineCheck check = checkBus(bus.m_bus);
        if (found.pending[0])
            return;
        if (!check.ok() || bus.m_bus.faulted()) {
            bus.fail(EIO, lineCheckText(check, bus.m_bus.adapter().wiring, bus.m_bus.portDriver()));
            return;
        }
        bus.m_checked = true;
    }
    usable = true;
}

PyBus::Transaction::~Transaction()
{
    bus.m_watch->arm(false);
    // The bus's own fault, which makes every level read no data.
    if (bus.m_bus.faulted())
        bus.fail(EIO, QString());
    bus.m_current = nullptr;
    bus.m_holder = std::thread::id();
}

void PyBus::fail(int error, const QString &message)
{
    // After a fault of the bus every level read was no data: its reason is
    // the only true message. A wait for a lagging input past its bound is
    // the timeout of a Linux adapter whose clock is held.
    const BusError &fault = m_bus.fault();
    m_current->error = error;
    m_current->message = message;
    if (fault.line || fault.wait) {
        m_current->error = fault.line ? EIO : ETIMEDOUT;
        m_current->message = lineFaultMessage(m_options, m_bus);
    }
}

void PyBus::keepPythonError()
{
    if (pythonErrorPending())
        PyErr_Clear();
    else
        PyErr_Fetch(&m_current->pending[0], &m_current->pending[1], &m_current->pending[2]);
    chips::requestStop();
}

void PyBus::enter() const
{
    if (m_holder.load() == std::this_thread::get_id()) {
        PyErr_SetString(PyExc_RuntimeError, "der Bus ist mitten in einer Übertragung: ein Rückruf kann ihn nicht benutzen");
        throw py::error_already_set();
    }
}

void PyBus::raise(Findings &found)
{
    if (found.pending[0]) {
        PyErr_Restore(found.pending[0], found.pending[1], found.pending[2]);
        throw py::error_already_set();
    }
    if (found.error)
        raiseOSError(found.error, found.message);
}

chips::Progress PyBus::callback(const py::object &callable)
{
    if (callable.is_none())
        return {};
    // Borrowed: the caller's object lives through the work, and a copy of
    // the progress must not count references without the global lock.
    return [this, f = callable.ptr()](int done, int total) {
        py::gil_scoped_acquire gil;
        if (pythonErrorPending())
            return;
        PyObject *result = PyObject_CallFunction(f, "ii", done, total);
        if (!result)
            keepPythonError();
        Py_XDECREF(result);
    };
}

void PyBus::check(const chips::Outcome &outcome, chips::I2cAddress address, const std::vector<uint8_t> &written) const
{
    if (outcome.interrupted) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
    }
    if (outcome.heldLine)
        raiseOSError(EIO, heldLineText(*outcome.heldLine));
    if (outcome.countRefused)
        raiseOSError(EPROTO, QStringLiteral("%1: Blocklänge über %2").arg(addressText(address)).arg(chips::kBlockMax));
    switch (outcome.nack) {
    case chips::Nack::None:
        return;
    case chips::Nack::Address:
    case chips::Nack::ReadAddress:
        raiseOSError(ENXIO, nackText(address, outcome, written));
    case chips::Nack::Data:
        raiseOSError(EIO, nackText(address, outcome, written));
    }
}

void PyBus::check(const chips::smbus::Reply &reply, chips::I2cAddress address,
                  const std::vector<uint8_t> &written) const
{
    check(reply.outcome, address, written);
    if (reply.pecMismatch)
        raiseOSError(EBADMSG, QStringLiteral("%1: Prüfsumme (PEC) falsch").arg(addressText(address)));
}

void PyBus::checkAnswered(bool answers, chips::I2cAddress address)
{
    if (!answers)
        raiseOSError(EIO, vanishedText(address));
}

void PyBus::trace(const QString &path)
{
    std::shared_ptr<VcdTrace> trace;
    FileSink *traceFile = nullptr;
    if (!path.isEmpty()) {
        VcdTrace::WireProbe probe;
        if (m_simulation)
            probe = [bus = m_simulation.get()] { return std::pair(bus->sdaLevel(), bus->sclLevel()); };
        auto file = std::make_unique<FileSink>(path);
        if (!file->open())
            raiseOSError(EIO, file->file().messageWithReason(), path);
        traceFile = file.get();
        trace = VcdTrace::create(std::move(file), probe, m_bus.adapter().wiring);
    }
    const QString failure = locked([&] {
        // The new trace in; the one before ends and is stored.
        const std::shared_ptr<VcdTrace> previous = std::exchange(m_watch->trace, trace);
        FileSink *previousFile = std::exchange(m_watch->traceFile, traceFile);
        m_watch->relist();
        return SignalWatch::finishTrace(previous.get(), previousFile);
    });
    if (!failure.isEmpty())
        raiseOSError(EIO, failure);
}

void PyBus::transferLog(const py::object &callable)
{
    std::shared_ptr<TransferLog> log;
    if (!callable.is_none()) {
        // Kept alive by the log; released with the global lock held.
        auto keep = std::shared_ptr<py::object>(new py::object(callable), [](py::object *o) {
            py::gil_scoped_acquire gil;
            delete o;
        });
        auto sink = [this, keep](const QString &line) {
            py::gil_scoped_acquire gil;
            if (pythonErrorPending())
                return;
            PyObject *result = PyObject_CallFunction(keep->ptr(), "s", line.toUtf8().constData());
            // A line settled at the close has no transaction to stop.
            if (!result && m_current)
                keepPythonError();
            else if (!result)
                PyErr_WriteUnraisable(keep->ptr());
            Py_XDECREF(result);
        };
        log = std::make_shared<TransferLog>(sink, m_bus.adapter().wiring);
    }
    locked([&] {
        std::swap(m_watch->log, log);
        m_watch->relist();
        if (log)
            log->linesClosed();
        return 0;
    });
    // The old log's last transfer is written as it goes.
    log.reset();
}
