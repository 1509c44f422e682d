#pragma once
// The bus decoder: one state machine that turns changes of the two bus
// levels into bus events and drives the chip side of SDA, after QEMU's
// bitbang_i2c. It knows no chip's insides and no modem line: it is handed the
// wired-AND levels and asks its host for the chip at an address.
//
// Rules it follows, as every I2C slave does:
// - SDA falling while SCL is high is a start (a repeated start inside a
//   transfer); SDA rising while SCL is high is a stop. Either may come at any
//   moment, also inside a byte; the clock edge just before it was then no
//   data bit.
// - Data bits are sampled at the rising edge of SCL, most significant first.
// - The chip side changes SDA only while SCL is low, at the falling edge: it
//   pulls SDA low for its acknowledge after the eighth clock and releases it
//   after the ninth; as a transmitter it puts each bit out at the falling edge
//   before that bit's clock and releases SDA for the master's acknowledge.
// - Bytes are decoded also when no chip answers (a read then sees the released
//   line, 0xFF), as a sniffer on the wires would.

#include "sim/busevent.h"
#include "sim/simchip.h"

#include <cstdint>

class BusDecoder {
public:
    class Host {
    public:
        virtual ~Host() = default;
        // The chip present at this write address byte, or none.
        virtual SimChip *chipAt(uint8_t addressByte) = 0;
        // Called for every event; must not touch the lines.
        virtual void busEvent(const BusEvent &event) = 0;
    };

    explicit BusDecoder(Host &host) : m_host(host) {}

    // Forget any transfer and release SDA (power-on); the levels are the
    // lines as they are now.
    void reset(bool sda, bool scl);
    // One line changed to this level (the other kept its level).
    void sdaChanged(bool sda);
    void sclChanged(bool scl);
    // The chip at this address is gone: stop driving for it at once.
    void chipRemoved(uint8_t addressByte);

    // The chip side's open-drain output: true while it pulls SDA low.
    bool pullsSdaLow() const { return m_pullLow; }
    // Inside a transfer (between a start and the next stop)?
    bool inTransfer() const { return m_phase != Phase::Idle; }

private:
    enum class Phase : uint8_t {
        Idle,    // no transfer: clocks are ignored until a start
        Address, // shifting in the address byte
        Write,   // master to chip
        Read,    // chip to master
    };

    void condition(bool start);
    void risingEdge();
    void fallingEdge();
    void endTransfer(TransferEnd how);
    SimChip *selectedChip();
    void record(BusEvent::Kind kind, uint8_t value, bool ack, uint8_t bits = 0);

    Host &m_host;
    Phase m_phase = Phase::Idle;
    bool m_sda = true;
    bool m_scl = true;
    bool m_pullLow = false;   // our output on SDA
    uint8_t m_edges = 0;      // rising SCL edges in this nine-clock slot, 0..9
    uint8_t m_shift = 0;      // bits sampled in this slot, newest in bit 0
    bool m_ackLow = false;    // SDA was low at the ninth rising edge
    uint8_t m_address = 0;    // address byte of this transfer, with R/W
    bool m_selected = false;  // a chip acknowledged m_address and takes part
    bool m_sending = false;   // that chip is transmitting m_outgoing
    uint8_t m_outgoing = 0;   // the byte the chip puts out in a read
};
