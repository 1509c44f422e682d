#pragma once
// Watching the four lines: a ModemLines that passes every call on to the
// port behind it and tells its observers what was driven and what was
// sensed, each with a time from the steady clock. The trace and the
// transfer log sit here, so they see exactly the line operations the driver
// makes, on a real adapter as on the simulated one.

#include "port/modemlines.h"
#include "port/ports.h"

#include <chrono>
#include <memory>
#include <vector>

class LineObserver {
public:
    virtual ~LineObserver() = default;
    // An output was set (asserted = the bus line released); called after the
    // port has carried it out.
    virtual void lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time) = 0;
    // A status query answered these ModemStatus bits.
    virtual void lineSensed(uint32_t status, std::chrono::nanoseconds time) = 0;
    // The port was closed (also called when the lines go): settle what is
    // pending. The port may be opened again, as the port chooser's trial
    // open of COM1 is followed by the bus's own; the observer's owner ends
    // the run.
    virtual void linesClosed() {}
    // The transfers between these two marks are one scan (ScanSpan of
    // bus/i2cbus.h), which a watcher may show as one: probes that nobody
    // answers are then the scan's normal answer, no failure. The marks make
    // no line operation; they come in pairs and do not nest.
    virtual void scanBegins() {}
    virtual void scanEnds() {}
};

class ObservedLines : public ModemLines {
public:
    ObservedLines(std::shared_ptr<ModemLines> inner, std::vector<std::shared_ptr<LineObserver>> observers);
    ~ObservedLines() override;

    void setOutput(ModemOutput line, bool asserted) override;
    uint32_t status() override;
    LineFault lineFault() const override { return m_inner ? m_inner->lineFault() : LineFault{}; }
    QString driverName() const override { return m_inner ? m_inner->driverName() : QString(); }
    void close() override;

    ModemLines *inner() const { return m_inner.get(); }

private:
    // Steady-clock time, at least 2 ns after the previous operation's, so
    // every operation has a moment of its own and an effect of it (a chip
    // answering an edge) fits in between.
    std::chrono::nanoseconds stamp();

    std::shared_ptr<ModemLines> m_inner;
    std::vector<std::shared_ptr<LineObserver>> m_observers;
    std::chrono::nanoseconds m_last{-2};
    bool m_closed = false;
};

// Hands out the ports of another map, the bus port COM1 with the observers
// watching it.
class ObservedPortMap : public PortMap {
public:
    ObservedPortMap(std::unique_ptr<PortMap> inner, std::vector<std::shared_ptr<LineObserver>> observers);
    bool exists(int n) const override;
    QList<int> existing(int highest) const override;
    std::shared_ptr<ModemLines> open(int n) override;
    OpenFault lastOpenFault() const override { return m_inner->lastOpenFault(); }

private:
    std::unique_ptr<PortMap> m_inner;
    std::vector<std::shared_ptr<LineObserver>> m_observers;
};
