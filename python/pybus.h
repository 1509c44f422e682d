#pragma once
// One Brevatel bus as the Python module holds it: the bus the bus options
// choose, opened, with its trace and log; the lock that keeps two threads
// off it at once; and the one way the module's work reaches it, without
// Python's global lock, checking for Ctrl-C between bytes.
//
// Errors reach Python as OSError with the errno a Linux I2C adapter gives
// (raiseOSError): the address not acknowledged ENXIO, a data byte EIO, a
// dead bus or a failed line call EIO, the port's own open errors as they
// come.

#include "bus/i2cbus.h"
#include "chips/i2caddress.h"
#include "chips/smbus.h"
#include "chips/transfer.h"
#include "setup/busoptions.h"

#include <pybind11/pybind11.h>

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace py = pybind11;

class SimulatedBus;
class SignalWatch;

// Raises OSError(error, message[, filename]) in Python.
[[noreturn]] void raiseOSError(int error, const QString &message, const QString &filename = {});
// The bus options these arguments give, parsed as both programs parse
// them; ValueError with the German reason when they are refused. what names
// where they came from in that message.
BusOptions parseBusArguments(const QStringList &arguments, const QString &what);

class PyBus {
public:
    // Opens the bus the options choose; OSError when its port cannot be
    // opened or its trace or log cannot be created.
    explicit PyBus(const BusOptions &options);
    ~PyBus();
    PyBus(const PyBus &) = delete;
    PyBus &operator=(const PyBus &) = delete;

    // Closes the port and stores the trace and the log; OSError naming what
    // could not be stored. Closing twice does nothing.
    void close();
    bool isOpen() const { return m_open; }
    const BusOptions &options() const { return m_options; }
    // The simulated adapter, or null on a real port.
    const std::shared_ptr<SimulatedBus> &simulation() const { return m_simulation; }

    // Runs work(bus) as one transaction: without the global lock, this bus's
    // lock held, the bus check made before the first transaction (OSError
    // EIO when it fails, tried again next time), Ctrl-C noted between bytes
    // on the main thread (a stop request, then KeyboardInterrupt). OSError
    // EIO after a failed line call. Work must not touch Python objects; the
    // callbacks made by callback() may.
    template <class Work>
    auto run(Work &&work)
    {
        using Result = decltype(work(std::declval<I2CBus &>()));
        Result result{};
        Findings found;
        enter();
        {
            py::gil_scoped_release release;
            std::unique_lock lock(m_lock);
            const Transaction open(*this, found);
            if (open.usable)
                result = work(m_bus);
        }
        raise(found);
        return result;
    }

    // A chip layer progress for this Python callable (None: none), called
    // with the global lock held; an exception it raises stops the work
    // after the byte in progress and is raised when the work ends. Made
    // with the global lock held; callable must outlive the work.
    chips::Progress callback(const py::object &callable);

    // Raises what the outcome of work on the 7-bit address tells: nothing
    // when it went through; KeyboardInterrupt when it was stopped; OSError
    // ENXIO for an address, EIO for a data byte not acknowledged, EPROTO for
    // a block count above 32, EBADMSG for a wrong PEC.
    void check(const chips::Outcome &outcome, chips::I2cAddress address, const std::vector<uint8_t> &written = {}) const;
    void check(const chips::smbus::Reply &reply, chips::I2cAddress address,
               const std::vector<uint8_t> &written = {}) const;

    // A waveform trace of the bus from now on into path, ending (and
    // storing) the one begun before; empty: only that. OSError when the
    // file cannot be created.
    void trace(const QString &path);
    // Each transfer as one line of the transfer log to callable, with the
    // global lock held; None: no more.
    void transferLog(const py::object &callable);

    // Runs work(bus) as run does; when its outcome went through, the chip at
    // address is probed in the same transaction, since its data count only
    // while it still acknowledges its address (as for brevatel-i2c: a chip
    // that vanished reads as 0xFF). answers says whether it did.
    template <class Work>
    auto runRead(chips::I2cAddress address, bool &answers, Work &&work)
    {
        answers = true;
        return run([&](I2CBus &bus) {
            auto outcome = work(bus);
            if (outcome.ok())
                answers = chips::probe(bus, address.writeByte());
            return outcome;
        });
    }
    // OSError EIO (vanishedText) for a chip that did not answer after its read.
    static void checkAnswered(bool answers, chips::I2cAddress address);

    // Runs f with this bus's lock held and without the global lock: for
    // reading the simulated adapter.
    template <class F>
    auto locked(F &&f)
    {
        py::gil_scoped_release release;
        std::unique_lock lock(m_lock);
        return f();
    }

private:
    // What a transaction found, raised once it is over: a Python exception
    // (type, value, traceback) that a callback or Ctrl-C raised, else an
    // errno and its message.
    struct Findings {
        PyObject *pending[3] = {nullptr, nullptr, nullptr};
        int error = 0;
        QString message;
    };
    // The port open, the bus check passed, nothing pending: while it lives
    // the work may go on. Ends by noting a failed line call.
    struct Transaction {
        Transaction(PyBus &bus, Findings &found);
        ~Transaction();
        PyBus &bus;
        Findings &found;
        bool usable = false;
    };
    // With the global lock held: before the transaction a RuntimeError for
    // a callback that uses the bus its work holds; after it, what it found.
    void enter() const;
    static void raise(Findings &found);
    void fail(int error, const QString &message);
    // Takes the raised Python exception into the running transaction's
    // findings and asks the work to stop; with the global lock held.
    void keepPythonError();
    bool pythonErrorPending() const { return m_current && m_current->pending[0]; }

    BusOptions m_options;
    I2CBus m_bus;
    BusSetup m_setup;
    std::shared_ptr<SimulatedBus> m_simulation;
    std::shared_ptr<SignalWatch> m_watch;
    std::mutex m_lock;
    std::atomic<std::thread::id> m_holder{};
    bool m_open = false;
    bool m_checked = false;
    Findings *m_current = nullptr; // the running transaction's, while this bus's lock is held

    friend class SignalWatch;
};
