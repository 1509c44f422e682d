#include "tests/common/recordinglines.h"

#include "bus/adapter.h"
#include "support/clock.h"

std::chrono::nanoseconds RecordingLines::begin() const
{
    return m_clock ? m_clock->now() : std::chrono::nanoseconds(0);
}

void RecordingLines::note(const QString &entry, std::chrono::nanoseconds start)
{
    m_log << entry;
    if (m_clock) {
        m_clock->pass(m_cost);
        m_calls.push_back({entry, start, m_clock->now()});
    }
}

void RecordingLines::setClock(std::shared_ptr<const Clock> clock, std::chrono::nanoseconds cost)
{
    m_clock = std::move(clock);
    m_cost = cost;
}

void RecordingLines::setOutput(ModemOutput line, bool asserted)
{
    const std::chrono::nanoseconds start = begin();
    const AdapterWiring wiring;
    const bool sda = wiring.drivesSda(line);
    (sda ? m_dtr : m_rts) = asserted;
    note(QStringLiteral("%1 %2").arg(sda ? "SDA" : "SCL", asserted ? "high" : "low"), start);
}

uint32_t RecordingLines::status()
{
    const std::chrono::nanoseconds start = begin();
    uint32_t word;
    if (!m_script.empty()) {
        word = m_script.front();
        m_script.pop_front();
    } else if (m_responder) {
        word = m_responder(m_dtr, m_rts);
    } else {
        word = AdapterWiring{}.statusFor(m_dtr, m_rts);
    }
    const AdapterWiring wiring;
    note(QStringLiteral("sense SDA=%1 SCL=%2").arg(int(wiring.sda.levelIn(word))).arg(int(wiring.scl.levelIn(word))), start);
    return word;
}

void RecordingLines::close()
{
    ++m_closes;
    note(QStringLiteral("close"), begin());
}

void RecordingLines::queueStatus(std::initializer_list<uint32_t> words)
{
    m_script.insert(m_script.end(), words);
}

void RecordingLines::setResponder(std::function<uint32_t(bool, bool)> responder)
{
    m_responder = std::move(responder);
}

RecordingBus::RecordingBus() : m_lines(std::make_shared<RecordingLines>())
{
    m_bus.setTurnLength(BusTurnLength::zero());
    m_bus.setHandle(m_lines);
}

RecordingBus::~RecordingBus() = default;

QString RecordingLines::runsOnce() const
{
    QStringList out;
    for (const QString &entry : m_log) {
        if (out.isEmpty() || out.last() != entry)
            out << entry;
    }
    return out.join(QLatin1Char('\n'));
}
