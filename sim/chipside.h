#pragma once
// The chips' side of SDA: takes the decoder's events and clock slots
// (capture/i2cdecoder.h), routes them to the chip at the transfer's address and
// drives SDA from the chip's answers, as every I2C slave does:
// - it changes SDA only while SCL is low, at the falling edge: it pulls SDA
//   low for its acknowledge after the eighth clock and releases it after the
//   ninth; as a transmitter it puts each bit out at the falling edge before
//   that bit's clock and releases SDA for the master's acknowledge;
// - a start or stop, which may come at any moment, ends the chip's part in
//   the transfer and releases SDA, so the chip is ready for the next start.
// The chips never see a level, only calls at byte boundaries (simchip.h).

#include "capture/i2cdecoder.h"
#include "sim/simchip.h"

#include <array>
#include <cstdint>

class ChipSide {
public:
    // The chips by write address byte / 2: present ones only, null elsewhere.
    using Route = std::array<SimChip *, 128>;
    explicit ChipSide(const Route &route) : m_route(route) {}

    // Forget any transfer and release SDA (power-on).
    void reset();
    void busEvent(const BusEvent &event);
    void clockFell(const I2cDecoder::NextClock &next);
    // The chip at this address is gone: stop driving for it at once.
    void chipRemoved(uint8_t addressByte);

    // The chips' open-drain output: true while one pulls SDA low.
    bool pullsSdaLow() const { return m_pullLow; }

private:
    SimChip *selectedChip() const;
    void startSending(SimChip &chip);

    const Route &m_route;
    bool m_pullLow = false;   // our output on SDA
    uint8_t m_address = 0;    // address byte of this transfer, with R/W
    bool m_selected = false;  // a chip acknowledged m_address and takes part
    bool m_sending = false;   // that chip is transmitting m_outgoing
    bool m_cut = false;       // a byte of this transfer was cut short
    uint8_t m_outgoing = 0;   // the byte the chip puts out in a read
};
