#pragma once
// PCF8574: an 8-bit IO expander, address bytes 0x40 to 0x4E. Its eight pins
// are quasi-bidirectional: a 0 written drives the pin low, a 1 leaves it on a
// weak pull-up that the outside may pull down. So a pin is read as an input
// only after a 1 was written to it, and a read sees each pin's level.
//
// What Brevatel sends it:
//   write the port:  START, address, data byte, STOP
//   read the port:   START, address, 0xFF, STOP (every pin released),
//                    START, address + 1, one byte without acknowledge, STOP
// A master-receiver ends its read without acknowledge: an acknowledged
// expander goes on sending, and with a pin reading 0 it would hold SDA low
// where the stop must rise.

#include "chips/transfer.h"

#include <array>
#include <cstdint>

namespace chips::pcf8574 {

constexpr int kPins = 8;
// Written before a read: every latch bit 1, so no pin is driven low.
constexpr uint8_t kAllPinsReleased = 0xFF;

// The port bit of pin n (0..7), 2 to the power n.
constexpr uint8_t pinBit(int pin)
{
    return pin >= 0 && pin < kPins ? uint8_t(1u << pin) : uint8_t(0);
}

// One pin as the IO page keeps it: output or input, and for an output the
// level to write (true = 1).
struct Pin {
    bool output = false;
    bool set = false;
};

// The byte that sets the outputs: a 1 for every output pin that is set;
// inputs and outputs not set give 0 bits.
uint8_t outputByte(const std::array<Pin, kPins> &pins);

// Does pin n read low in a value read from the port?
constexpr bool pinLow(uint8_t value, int pin)
{
    return (value & pinBit(pin)) == 0;
}

// Writes the port. A missing acknowledge of the address or the data byte
// ends the transfer with a stop; the outcome names it (Nack::Data, index 0).
Outcome writePort(I2CBus &bus, uint8_t address, uint8_t data);

// Releases every pin, then reads the port: bytes holds the one value read.
// Nack::Address or Nack::Data (the 0xFF) end after the first transfer;
// Nack::ReadAddress after the second's address. Each transfer ends with a
// stop.
Outcome readPort(I2CBus &bus, uint8_t address);

} // namespace chips::pcf8574
