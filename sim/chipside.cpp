#include "sim/chipside.h"

void ChipSide::reset()
{
    m_pullLow = false;
    m_address = 0;
    m_selected = false;
    m_sending = false;
    m_cut = false;
}

SimChip *ChipSide::selectedChip() const
{
    return m_selected ? m_route[m_address >> 1] : nullptr;
}

void ChipSide::chipRemoved(uint8_t addressByte)
{
    if (m_selected && (m_address & 0xFE) == addressByte) {
        m_selected = false;
        m_sending = false;
        m_pullLow = false;
    }
}

// The byte goes out from the falling edge that ends the acknowledge clock
// before it: clockFell() for its bit 0 follows at once.
void ChipSide::startSending(SimChip &chip)
{
    m_outgoing = chip.transmit();
    m_sending = true;
}

void ChipSide::busEvent(const BusEvent &event)
{
    switch (event.kind) {
    case BusEvent::Kind::Partial:
        m_cut = true;
        return;
    case BusEvent::Kind::Start:
    case BusEvent::Kind::Restart:
    case BusEvent::Kind::Stop:
        if (SimChip *chip = selectedChip()) {
            chip->finish(event.kind != BusEvent::Kind::Stop ? TransferEnd::RepeatedStart
                         : m_cut                             ? TransferEnd::StopInsideByte
                                                             : TransferEnd::Stop);
        }
        reset();
        return;
    case BusEvent::Kind::Address:
        m_pullLow = false;
        if (event.value & 1) {
            if (SimChip *chip = selectedChip())
                startSending(*chip);
        }
        return;
    case BusEvent::Kind::Write:
        m_pullLow = false;
        return;
    case BusEvent::Kind::Read: {
        m_pullLow = false;
        const bool wasSending = m_sending;
        m_sending = false;
        if (!wasSending)
            return;
        if (SimChip *chip = selectedChip()) {
            chip->transmitted(event.ack);
            if (event.ack)
                startSending(*chip);
        }
        return;
    }
    case BusEvent::Kind::Stray:
        return;
    }
}

void ChipSide::clockFell(const I2cDecoder::NextClock &next)
{
    if (next.bit < 8) {
        m_pullLow = next.byte == BusEvent::Kind::Read && m_sending && ((m_outgoing << next.bit) & 0x80) == 0;
        return;
    }
    // The acknowledge clock follows.
    switch (next.byte) {
    case BusEvent::Kind::Address: {
        m_address = next.value;
        SimChip *chip = m_route[m_address >> 1];
        m_selected = chip && chip->addressed(m_address);
        m_pullLow = m_selected;
        break;
    }
    case BusEvent::Kind::Write: {
        SimChip *chip = selectedChip();
        m_pullLow = chip && chip->receive(next.value);
        break;
    }
    default:
        m_pullLow = false; // the master answers a read
        break;
    }
}
