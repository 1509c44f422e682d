#pragma once
// A waveform trace of the bus as a Value Change Dump (IEEE 1364), for
// PulseView and sigrok-cli:
//
//     sigrok-cli -I vcd -i bus.vcd -P i2c:scl=scl:sda=sda
//
// Six one-bit signals, times in steps of 100 ns of the steady clock from
// the first line operation on (an SCL phase of at least 4 µs keeps 40 steps;
// a finer scale makes sigrok expand a long session into more samples than
// it can decode):
//     dtr, rts   the outputs as driven (1 = asserted = line released)
//     cts, dcd   the inputs as sensed, changing at each status query
//     sda, scl   the bus levels, for a protocol decoder
// The bus levels are the wires' own when a probe for them is given (the
// simulated adapter); otherwise they are what the master learned of them
// (linelevels.h): a released line takes the level it is next sensed at in
// that clock phase, from the moment of its release.
//
// The bytes go to the sink as the run goes, which stores them when the trace
// ends (finish(), at the end of the run): a file sink replaces an old trace
// only then (setup/filesink.h). When a write fails on the way (a full
// disk), the recording stops there.

#include "capture/linelevels.h"
#include "port/lineobserver.h"
#include "capture/bytesink.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class VcdTrace : public LineObserver {
public:
    // The levels of SDA and SCL on the wires right now.
    using WireProbe = std::function<std::pair<bool, bool>()>;

    // A trace into sink; empty for a null sink.
    // Without a probe, the bus levels follow from the lines by wiring.
    static std::shared_ptr<VcdTrace> create(std::unique_ptr<ByteSink> sink, WireProbe probe = {},
                                            const AdapterWiring &wiring = {});
    ~VcdTrace() override;

    // The time step of the file.
    static constexpr std::chrono::nanoseconds kStep{100};

    // Called once when the recording stops because the sink cannot take the
    // bytes (the sink says why).
    void setFailureHandler(std::function<void()> handler) { m_onFailure = std::move(handler); }

    void lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time) override;
    void lineSensed(uint32_t status, std::chrono::nanoseconds time) override;
    void linesClosed() override;

    // Ends the trace and stores the file; line operations after it are not
    // recorded. The trace spans the whole run, over any reopening of the port.
    void finish();
    // The trace was not stored: a write or the final commit failed.
    bool failed() const { return m_failed; }

private:
    enum Signal { Sda = LineLevels::kSda, Scl = LineLevels::kScl, Dtr, Rts, Cts, Dcd, SignalCount };
    VcdTrace(std::unique_ptr<ByteSink> file, WireProbe probe, const AdapterWiring &wiring);

    void begin(std::chrono::nanoseconds time);
    void change(std::chrono::nanoseconds time, int signal, bool level);
    void noteWires(std::chrono::nanoseconds time, std::optional<Signal> first);
    void write(const QByteArray &text);
    void flush();

    std::unique_ptr<ByteSink> m_file;
    std::function<void()> m_onFailure;
    WireProbe m_probe;
    LineLevels m_levels;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
    std::chrono::nanoseconds m_origin{0};
    std::chrono::nanoseconds m_latest{-1};  // the latest time a change was written at
    qint64 m_written = -1;                  // the last time stamp written, in steps
    int m_sensed = -1;                      // last status bits written (cts, dcd)
    bool m_wires[2] = {true, true};         // probed levels last written
    int m_driven[2] = {1, 1};               // dtr, rts last written
    QByteArray m_buffer;
};
