#include "capture/i2cdecoder.h"

void I2cDecoder::reset(bool sda, bool scl)
{
    m_phase = Phase::Idle;
    m_sda = sda;
    m_scl = scl;
    m_edges = 0;
    m_shift = 0;
    m_ackLow = false;
    m_address = 0;
}

void I2cDecoder::abandonTransfer()
{
    reset(m_sda, m_scl);
}

void I2cDecoder::sda(bool level, std::chrono::nanoseconds time)
{
    if (level == m_sda)
        return;
    m_sda = level;
    if (m_scl)
        condition(!level, time);
}

void I2cDecoder::scl(bool level, std::chrono::nanoseconds time)
{
    if (level == m_scl)
        return;
    m_scl = level;
    if (m_phase == Phase::Idle) {
        if (level)
            report(BusEvent::Kind::Stray, 0, false, 0, time);
        return;
    }
    if (level)
        risingEdge();
    else
        fallingEdge(time);
}

void I2cDecoder::report(BusEvent::Kind kind, uint8_t value, bool ack, uint8_t bits, std::chrono::nanoseconds time)
{
    BusEvent event;
    event.kind = kind;
    event.value = value;
    event.ack = ack;
    event.bits = bits;
    event.address = m_address;
    event.time = time;
    m_listener.busEvent(event);
}

BusEvent::Kind I2cDecoder::byteKind() const
{
    switch (m_phase) {
    case Phase::Write:
        return BusEvent::Kind::Write;
    case Phase::Read:
        return BusEvent::Kind::Read;
    case Phase::Address:
    case Phase::Idle:
        break;
    }
    return BusEvent::Kind::Address;
}

// A start or stop. SCL is high, so the slot's last rising edge sampled no
// data bit but the setup of this condition.
void I2cDecoder::condition(bool start, std::chrono::nanoseconds time)
{
    const bool inside = m_phase != Phase::Idle;
    if (inside) {
        const int whole = m_edges == 0 ? 0 : m_edges - 1;
        if (whole > 0) {
            const uint8_t bits = m_edges <= 8 ? uint8_t(m_shift >> 1) : m_shift;
            report(BusEvent::Kind::Partial, bits, false, uint8_t(whole > 8 ? 8 : whole), time);
        }
    }
    m_edges = 0;
    m_shift = 0;
    if (start) {
        m_phase = Phase::Address;
        m_address = 0;
        report(inside ? BusEvent::Kind::Restart : BusEvent::Kind::Start, 0, false, 0, time);
    } else {
        m_phase = Phase::Idle;
        report(BusEvent::Kind::Stop, 0, false, 0, time);
    }
}

void I2cDecoder::risingEdge()
{
    if (m_edges >= 9)
        return; // cannot happen: the ninth falling edge opens a new slot
    ++m_edges;
    if (m_edges <= 8)
        m_shift = uint8_t((m_shift << 1) | (m_sda ? 1 : 0));
    else
        m_ackLow = !m_sda;
}

void I2cDecoder::fallingEdge(std::chrono::nanoseconds time)
{
    if (m_edges < 8) {
        // Inside a byte (or right after a start: before its first bit).
        m_listener.clockFell({byteKind(), m_edges, 0, m_address});
        return;
    }
    if (m_edges == 8) {
        // Eight data bits in: the acknowledge clock follows.
        if (m_phase == Phase::Address)
            m_address = m_shift;
        m_listener.clockFell({byteKind(), 8, m_shift, m_address});
        return;
    }

    // The ninth falling edge: the byte and its acknowledge are complete.
    const uint8_t byte = m_shift;
    const BusEvent::Kind kind = byteKind();
    m_edges = 0;
    m_shift = 0;
    if (m_phase == Phase::Address)
        m_phase = (byte & 1) ? Phase::Read : Phase::Write;
    report(kind, byte, m_ackLow, 0, time);
    m_listener.clockFell({byteKind(), 0, 0, m_address});
}
