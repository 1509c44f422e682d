#include "sim/busdecoder.h"

void BusDecoder::reset(bool sda, bool scl)
{
    m_phase = Phase::Idle;
    m_sda = sda;
    m_scl = scl;
    m_pullLow = false;
    m_edges = 0;
    m_shift = 0;
    m_selected = false;
    m_sending = false;
}

void BusDecoder::sdaChanged(bool sda)
{
    if (sda == m_sda)
        return;
    m_sda = sda;
    if (m_scl)
        condition(!sda);
}

void BusDecoder::sclChanged(bool scl)
{
    if (scl == m_scl)
        return;
    m_scl = scl;
    if (m_phase == Phase::Idle)
        return;
    if (scl)
        risingEdge();
    else
        fallingEdge();
}

void BusDecoder::chipRemoved(uint8_t addressByte)
{
    if (m_phase != Phase::Idle && m_selected && (m_address & 0xFE) == addressByte) {
        m_selected = false;
        m_sending = false;
        m_pullLow = false;
    }
}

SimChip *BusDecoder::selectedChip()
{
    return m_selected ? m_host.chipAt(m_address & 0xFE) : nullptr;
}

void BusDecoder::record(BusEvent::Kind kind, uint8_t value, bool ack, uint8_t bits)
{
    BusEvent event;
    event.kind = kind;
    event.value = value;
    event.ack = ack;
    event.bits = bits;
    event.address = m_address;
    m_host.busEvent(event);
}

// A start or stop. SCL is high, so the slot's last rising edge sampled no
// data bit but the setup of this condition.
void BusDecoder::condition(bool start)
{
    TransferEnd how = TransferEnd::Stop;
    if (m_phase != Phase::Idle) {
        const int whole = m_edges == 0 ? 0 : m_edges - 1;
        if (whole > 0) {
            const uint8_t bits = m_edges <= 8 ? uint8_t(m_shift >> 1) : m_shift;
            record(BusEvent::Kind::Partial, bits, false, uint8_t(whole > 8 ? 8 : whole));
            how = TransferEnd::StopInsideByte;
        }
        endTransfer(start ? TransferEnd::RepeatedStart : how);
    }
    const bool repeated = start && m_phase != Phase::Idle;
    m_pullLow = false;
    m_sending = false;
    m_selected = false;
    m_edges = 0;
    m_shift = 0;
    if (start) {
        m_phase = Phase::Address;
        m_address = 0;
        record(repeated ? BusEvent::Kind::Restart : BusEvent::Kind::Start, 0, false);
    } else {
        m_phase = Phase::Idle;
        record(BusEvent::Kind::Stop, 0, false);
    }
}

void BusDecoder::endTransfer(TransferEnd how)
{
    if (SimChip *chip = selectedChip())
        chip->finish(how);
}

void BusDecoder::risingEdge()
{
    if (m_edges >= 9)
        return; // cannot happen: the ninth falling edge opens a new slot
    ++m_edges;
    if (m_edges <= 8)
        m_shift = uint8_t((m_shift << 1) | (m_sda ? 1 : 0));
    else
        m_ackLow = !m_sda;
}

void BusDecoder::fallingEdge()
{
    if (m_edges == 0)
        return; // the falling edge right after a start: no bit yet

    if (m_edges < 8) {
        // Inside a byte: a transmitting chip puts out its next bit.
        if (m_phase == Phase::Read && m_sending)
            m_pullLow = ((m_outgoing << m_edges) & 0x80) == 0;
        return;
    }

    if (m_edges == 8) {
        // Eight data bits in: the acknowledge clock follows.
        switch (m_phase) {
        case Phase::Address: {
            m_address = m_shift;
            SimChip *chip = m_host.chipAt(m_address & 0xFE);
            m_selected = chip && chip->addressed((m_address & 1) != 0);
            m_pullLow = m_selected;
            break;
        }
        case Phase::Write: {
            SimChip *chip = selectedChip();
            m_pullLow = chip && chip->receive(m_shift);
            break;
        }
        case Phase::Read:
            m_pullLow = false; // the master answers
            break;
        case Phase::Idle:
            break;
        }
        return;
    }

    // The ninth falling edge: the byte and its acknowledge are complete.
    const uint8_t byte = m_shift;
    const bool ack = m_ackLow;
    m_edges = 0;
    m_shift = 0;
    m_pullLow = false;
    switch (m_phase) {
    case Phase::Address:
        record(BusEvent::Kind::Address, byte, ack);
        if (byte & 1) {
            m_phase = Phase::Read;
            if (SimChip *chip = selectedChip()) {
                m_outgoing = chip->transmit();
                m_sending = true;
                m_pullLow = (m_outgoing & 0x80) == 0;
            }
        } else {
            m_phase = Phase::Write;
        }
        break;
    case Phase::Write:
        record(BusEvent::Kind::Write, byte, ack);
        break;
    case Phase::Read: {
        record(BusEvent::Kind::Read, byte, ack);
        const bool wasSending = m_sending;
        m_sending = false;
        if (!wasSending)
            break;
        if (SimChip *chip = selectedChip()) {
            chip->transmitted(ack);
            if (ack) {
                m_outgoing = chip->transmit();
                m_sending = true;
                m_pullLow = (m_outgoing & 0x80) == 0;
            }
        }
        break;
    }
    case Phase::Idle:
        break;
    }
}
