#pragma once
// A fake port for tests: it records every line operation as one readable
// line and answers status queries from a script of sensed levels.

#include "bus/i2cbus.h"
#include "port/modemlines.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class Clock;

class RecordingLines : public ModemLines {
public:
    // One call as a clock saw it: its log entry, when it began and when it
    // returned.
    struct Call {
        QString what;
        std::chrono::nanoseconds start;
        std::chrono::nanoseconds end;
    };

    // Without a script, the status mirrors the outputs (a cable with nothing
    // on it): CTS follows DTR, DCD follows RTS.
    void setOutput(ModemOutput line, bool asserted) override;
    uint32_t status() override;
    void close() override;

    // Status words to answer, in order, before falling back to the mirror
    // (or to the responder).
    void queueStatus(std::initializer_list<uint32_t> words);
    // Answers every status query not covered by the queue.
    void setResponder(std::function<uint32_t(bool dtr, bool rts)> responder);

    // "SDA low", "SDA high", "SCL low", "SCL high", "sense SDA=1 SCL=0",
    // "close": one entry per call.
    const QStringList &log() const { return m_log; }
    QString transcript() const { return m_log.join(QLatin1Char('\n')); }
    // The same with each run of equal entries shown once: a wait for a line
    // reads again and again until its bound.
    QString runsOnce() const;
    void clearLog()
    {
        m_log.clear();
        m_calls.clear();
    }

    // From now on each call spends `cost` on this clock (a line call through
    // a converter) and is stamped in calls(), as the log holds it.
    void setClock(std::shared_ptr<const Clock> clock, std::chrono::nanoseconds cost = {});
    const std::vector<Call> &calls() const { return m_calls; }

    bool dtr() const { return m_dtr; }
    bool rts() const { return m_rts; }
    int closeCount() const { return m_closes; }

private:
    void note(const QString &entry, std::chrono::nanoseconds start);
    std::chrono::nanoseconds begin() const;

    QStringList m_log;
    std::vector<Call> m_calls;
    std::shared_ptr<const Clock> m_clock;
    std::chrono::nanoseconds m_cost{0};
    std::deque<uint32_t> m_script;
    std::function<uint32_t(bool, bool)> m_responder;
    bool m_dtr = false;
    bool m_rts = false;
    int m_closes = 0;
};

// A bus of its own on a fresh RecordingLines, at its program-start state,
// with pauses of no length.
class RecordingBus {
public:
    RecordingBus();
    ~RecordingBus();
    RecordingLines &lines() { return *m_lines; }
    I2CBus &bus() { return m_bus; }

private:
    std::shared_ptr<RecordingLines> m_lines;
    I2CBus m_bus{nullptr};
};
