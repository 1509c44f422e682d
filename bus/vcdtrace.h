#pragma once
// A waveform trace of the bus as a Value Change Dump (IEEE 1364), for
// PulseView and sigrok-cli:
//
//     sigrok-cli -I vcd -i bus.vcd -P i2c:scl=scl:sda=sda
//
// Six one-bit signals, times in nanoseconds of the steady clock from the
// first line operation on:
//     dtr, rts   the outputs as driven (1 = asserted = line released)
//     cts, dcd   the inputs as sensed, changing at each status query
//     sda, scl   the bus levels, for a protocol decoder
// The bus levels are the wires' own when a probe for them is given (the
// simulated adapter); otherwise they are what the master learned of them
// (linelevels.h): a released line takes the level it is next sensed at in
// that clock phase, from the moment of its release.
//
// The file is written to a temporary file beside it and takes its name only
// when the trace ends (finish(), at the end of the run), so an old trace is
// never half overwritten.

#include "bus/linelevels.h"
#include "bus/lineobserver.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QSaveFile;

class VcdTrace : public LineObserver {
public:
    // The levels of SDA and SCL on the wires right now.
    using WireProbe = std::function<std::pair<bool, bool>()>;

    // Empty, with *error set ("Datei %s kann nicht erstellt werden"), when
    // the file cannot be created.
    static std::shared_ptr<VcdTrace> create(const QString &path, QString *error, WireProbe probe = {});
    ~VcdTrace() override;

    void lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time) override;
    void lineSensed(uint32_t status, std::chrono::nanoseconds time) override;
    void linesClosed() override;

    // Ends the trace and stores the file; line operations after it are not
    // recorded. The trace spans the whole run, over any reopening of the port.
    void finish();
    // Whether the trace was ended and stored; with the reason when not.
    bool finished() const { return m_finished; }
    QString failure() const { return m_failure; }

private:
    enum Signal { Sda = LineLevels::kSda, Scl = LineLevels::kScl, Dtr, Rts, Cts, Dcd, SignalCount };
    VcdTrace(std::unique_ptr<QSaveFile> file, WireProbe probe);

    void begin(std::chrono::nanoseconds time);
    void change(std::chrono::nanoseconds time, int signal, bool level);
    void noteWires(std::chrono::nanoseconds time, std::optional<Signal> first);
    void write(const QByteArray &text);

    std::unique_ptr<QSaveFile> m_file;
    WireProbe m_probe;
    LineLevels m_levels;
    bool m_started = false;
    bool m_finished = false;
    QString m_failure;
    std::chrono::nanoseconds m_origin{0};
    std::chrono::nanoseconds m_written{-1}; // the last time stamp written
    int m_sensed = -1;                      // last status bits written (cts, dcd)
    bool m_wires[2] = {true, true};         // probed levels last written
    int m_driven[2] = {1, 1};               // dtr, rts last written
    QByteArray m_buffer;
};
