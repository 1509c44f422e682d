#include "bus/transferlog.h"

#include "bus/transcript.h"

void TransferDecoder::event(const QString &text)
{
    m_events << text;
}

void TransferDecoder::level(int signal, bool high)
{
    if (signal == LineLevels::kSda) {
        if (high == m_sda)
            return;
        m_sda = high;
        if (m_scl)
            condition(!high);
    } else if (signal == LineLevels::kScl) {
        if (high == m_scl)
            return;
        m_scl = high;
        if (!m_inTransfer)
            return;
        if (high)
            risingEdge();
        else
            fallingEdge();
    }
}

// SCL is high, so the slot's last rising edge sampled no data bit but the
// setup of this condition.
void TransferDecoder::condition(bool start)
{
    if (m_inTransfer) {
        const int whole = m_edges == 0 ? 0 : m_edges - 1;
        if (whole > 0) {
            const int bits = whole > 8 ? 8 : whole;
            const uint8_t value = m_edges <= 8 ? uint8_t(m_shift >> 1) : m_shift;
            QString text = QStringLiteral("PARTIAL ");
            for (int i = bits - 1; i >= 0; --i)
                text += QLatin1Char((value >> i) & 1 ? '1' : '0');
            event(text);
        }
    }
    m_edges = 0;
    m_shift = 0;
    if (start) {
        event(m_inTransfer ? QStringLiteral("RESTART") : QStringLiteral("START"));
        m_inTransfer = true;
        m_address = true;
        m_reading = false;
    } else {
        if (!m_inTransfer)
            m_events.clear();
        event(QStringLiteral("STOP"));
        m_inTransfer = false;
        m_sink(m_events.join(QLatin1String(" / ")));
        m_events.clear();
    }
}

void TransferDecoder::risingEdge()
{
    if (m_edges >= 9)
        return;
    ++m_edges;
    if (m_edges <= 8)
        m_shift = uint8_t((m_shift << 1) | (m_sda ? 1 : 0));
    else
        m_ackLow = !m_sda;
}

void TransferDecoder::fallingEdge()
{
    if (m_edges < 9)
        return;
    const uint8_t byte = m_shift;
    m_edges = 0;
    m_shift = 0;
    if (m_address) {
        event(QStringLiteral("%1 %2 %3").arg(transcriptByte(byte), (byte & 1) ? QStringLiteral("R") : QStringLiteral("W"),
                                             transcriptAck(m_ackLow)));
        m_address = false;
        m_reading = (byte & 1) != 0;
    } else if (m_reading) {
        event(QStringLiteral("READ %1 %2").arg(transcriptByte(byte), transcriptAck(m_ackLow)));
    } else {
        event(QStringLiteral("%1 %2").arg(transcriptByte(byte), transcriptAck(m_ackLow)));
    }
}

void TransferDecoder::finish()
{
    if (!m_events.isEmpty())
        m_sink(m_events.join(QLatin1String(" / ")));
    m_events.clear();
    m_inTransfer = false;
}

TransferLog::TransferLog(Sink sink)
    : m_decoder(std::move(sink)),
      m_levels([this](std::chrono::nanoseconds, int signal, bool level) { m_decoder.level(signal, level); })
{
}

void TransferLog::lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time)
{
    m_levels.driven(line, asserted, time);
}

void TransferLog::lineSensed(uint32_t status, std::chrono::nanoseconds time)
{
    m_levels.sensed(status, time);
}

void TransferLog::linesClosed()
{
    m_levels.finish();
    m_decoder.finish();
}
