#include "tests/common/recordinglines.h"

#include "bus/adapter.h"

void RecordingLines::setOutput(ModemOutput line, bool asserted)
{
    const AdapterWiring wiring;
    const bool sda = wiring.drivesSda(line);
    (sda ? m_dtr : m_rts) = asserted;
    m_log << QStringLiteral("%1 %2").arg(sda ? "SDA" : "SCL", asserted ? "high" : "low");
}

uint32_t RecordingLines::status()
{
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
    m_log << QStringLiteral("sense SDA=%1 SCL=%2").arg(int(wiring.sda.levelIn(word))).arg(int(wiring.scl.levelIn(word)));
    return word;
}

void RecordingLines::close()
{
    ++m_closes;
    m_log << QStringLiteral("close");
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
