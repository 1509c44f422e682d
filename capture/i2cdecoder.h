#pragma once
// The I2C line decoder: one state machine that turns changes of the two bus
// levels into bus events (busevent.h). The simulated chips' side of the bus
// and the master's transfer log both read the wires through it, so both
// follow the same rules:
// - SDA falling while SCL is high is a start (a repeated start inside a
//   transfer); SDA rising while SCL is high is a stop. Either may come at any
//   moment, also inside a byte; the clock edge just before it was then no
//   data bit but the setup of the condition, and the bits before that are
//   reported as PARTIAL.
// - Data bits are sampled at the rising edge of SCL, most significant first;
//   the ninth clock is the acknowledge (SDA low = ACK). A byte is complete,
//   and reported, at the falling edge that ends its ninth clock.
// - The first byte after a start is the address; its bit 0 makes the bytes
//   after it reads, otherwise writes, up to the next start or stop.
// - A clock pulse on an idle bus belongs to no transfer: it is reported as a
//   stray clock and changes nothing.
//
// The decoder knows no chip and drives nothing. A device that takes part in
// the bus (a simulated chip) learns from clockFell() when it may change SDA
// and what the next clock carries, and drives the line itself.
//
// Each event carries the time handed in with the level that caused it. The
// line path costs a few comparisons and a virtual call per event and per
// falling clock edge; nothing allocates and no text is built.

#include "capture/busevent.h"

#include <chrono>
#include <cstdint>

class I2cDecoder {
public:
    // What the next clock of a transfer carries, told at the falling edge of
    // SCL before it: the moment a device on the bus may change SDA.
    struct NextClock {
        BusEvent::Kind byte; // Address, Write or Read: the byte the clock belongs to
        uint8_t bit;         // 0..7: a data bit (0 the most significant); 8: the acknowledge
        uint8_t value;       // at the acknowledge: the eight bits just clocked in
        uint8_t address;     // the transfer's address byte; 0 while it is still coming in
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void busEvent(const BusEvent &event) = 0;
        // Called after the event that the same edge completed, if any.
        virtual void clockFell(const NextClock &next) { (void)next; }
    };

    explicit I2cDecoder(Listener &listener) : m_listener(listener) {}

    // Idle, with the lines at these levels now; no event.
    void reset(bool sda, bool scl);
    // Forgets an open transfer without an event, the levels kept: the lines
    // went away in the middle of it, and a later start begins afresh.
    void abandonTransfer();

    // One line changed to this level at this time (the other kept its
    // level); a level equal to the present one is no change.
    void sda(bool level, std::chrono::nanoseconds time);
    void scl(bool level, std::chrono::nanoseconds time);

    // Inside a transfer (between a start and the next stop)?
    bool inTransfer() const { return m_phase != Phase::Idle; }

private:
    enum class Phase : uint8_t {
        Idle,    // no transfer: clocks are stray until a start
        Address, // shifting in the address byte
        Write,   // master to chip
        Read,    // chip to master
    };

    void condition(bool start, std::chrono::nanoseconds time);
    void risingEdge();
    void fallingEdge(std::chrono::nanoseconds time);
    void report(BusEvent::Kind kind, uint8_t value, bool ack, uint8_t bits, std::chrono::nanoseconds time);
    BusEvent::Kind byteKind() const;

    Listener &m_listener;
    Phase m_phase = Phase::Idle;
    bool m_sda = true;
    bool m_scl = true;
    uint8_t m_edges = 0;   // rising SCL edges in this nine-clock slot, 0..9
    uint8_t m_shift = 0;   // bits sampled in this slot, newest in bit 0
    bool m_ackLow = false; // SDA was low at the ninth rising edge
    uint8_t m_address = 0; // address byte of this transfer, with R/W
};
