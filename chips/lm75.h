#pragma once
// LM75: a digital temperature sensor behind a register pointer (the first
// byte written after the address). Brevatel reads the temperature and the
// two thresholds with a repeated start (address, pointer, read address, two
// bytes MSB first), writes the thresholds as two bytes and the configuration
// as one. Temperatures are 9-bit two's complement in half degrees, left
// aligned in the two bytes: 19 80 is +25.5, FF 80 is -0.5, E7 00 is -25.

#include "chips/transfer.h"

#include <array>
#include <cstdint>

namespace chips::lm75 {

// Register pointers.
constexpr uint8_t kTemperature = 0x00;    // read only
constexpr uint8_t kConfiguration = 0x01;  // one byte
constexpr uint8_t kHysteresis = 0x02;     // where the alarm clears
constexpr uint8_t kOverTemperature = 0x03; // where the alarm sets

// Configuration bits; bits 7 to 5 are 0.
constexpr uint8_t kShutdown = 0x01;
constexpr uint8_t kInterruptMode = 0x02;   // O.S. as interrupt instead of comparator
constexpr uint8_t kOsActiveHigh = 0x04;    // O.S. polarity
constexpr int kFaultQueueShift = 3;        // bits 4 and 3
constexpr uint8_t kFaultQueueMask = 0x18;

// The range the sensor measures.
constexpr int kLowestDegrees = -55;
constexpr int kHighestDegrees = 125;

// The two register bytes as degrees: the word MSB first as a 16-bit two's
// complement value whose top nine bits count half degrees; the low seven
// bits of the LSB carry nothing.
constexpr double toDegrees(uint8_t msb, uint8_t lsb)
{
    const int16_t word = int16_t(uint16_t(msb << 8 | lsb));
    return (word >> 7) / 2.0;
}

// A whole-degree threshold as its two register bytes (LSB 0x00); the value
// is taken modulo 256 as the MSB's two's complement (-10 is F6 00).
constexpr std::array<uint8_t, 2> thresholdBytes(int degrees)
{
    return {uint8_t(degrees & 0xFF), 0x00};
}

// Fault queue index 0 to 3: 1, 2, 4 or 6 faults in a row set O.S.
constexpr uint8_t configurationByte(bool shutdown, bool interruptMode, bool osActiveHigh, int faultQueue)
{
    return uint8_t((shutdown ? kShutdown : 0) | (interruptMode ? kInterruptMode : 0)
                   | (osActiveHigh ? kOsActiveHigh : 0)
                   | ((faultQueue << kFaultQueueShift) & kFaultQueueMask));
}

// Register read with a repeated start from address and address + 1
// (address below 255): the two bytes MSB first. An unacknowledged address
// (Nack::Address), pointer (Nack::Data, index 0) or read address
// (Nack::ReadAddress) ends the transfer with a stop and reads nothing.
Outcome readRegister(I2CBus &bus, uint8_t address, uint8_t pointer);

// Write transfers: address, pointer, then the register's bytes. A missing
// acknowledge ends the transfer with a stop; Data index 0 is the pointer.
Outcome writeConfiguration(I2CBus &bus, uint8_t address, uint8_t configuration);
Outcome writeThreshold(I2CBus &bus, uint8_t address, uint8_t pointer, std::array<uint8_t, 2> bytes);

} // namespace chips::lm75
