#pragma once
// One decoded bus event, as a sniffer on the two lines sees it. Kept as a
// small plain value so that producing one costs no allocation on the line
// path; the text form is built only when a transcript is asked for.

#include <QString>
#include <chrono>
#include <cstdint>

struct BusEvent {
    enum class Kind : uint8_t {
        Start,   // START: SDA fell while SCL was high, bus was idle
        Restart, // RESTART: the same inside a transfer (repeated start)
        Address, // "0x90 W ACK": the address byte, its direction, the answer
        Write,   // "0x40 ACK": a byte the master wrote, the chip's answer
        Read,    // "READ 0x19 ACK": a byte the master read, the master's answer
        Partial, // "PARTIAL 101": a byte cut short by a start or stop, its bits so far
        Stop,    // STOP: SDA rose while SCL was high
        Stray,   // "STRAY": a clock pulse on an idle bus, outside any transfer
    };
    Kind kind = Kind::Start;
    uint8_t value = 0;   // Address, Write, Read: the byte; Partial: the bits, right-aligned
    uint8_t bits = 0;    // Partial: how many bits had been clocked (1..8)
    bool ack = false;    // Address, Write, Read: SDA was low in the ninth clock
    uint8_t address = 0; // the address byte of the transfer this event belongs to
    // When the line operation happened that made the event: the SCL fall that
    // ended the byte's ninth clock, the SDA edge of a condition, the SCL rise
    // of a stray clock.
    std::chrono::nanoseconds time{0};

    // The one-line text form shown above.
    QString toString() const;
};
