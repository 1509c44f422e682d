// PCF8574 IO expander: one byte written sets the latches, one byte read
// returns the pin levels.

#include "chips/pcf8574.h"

namespace chips::pcf8574 {

uint8_t outputByte(const std::array<Pin, kPins> &pins)
{
    uint8_t byte = 0;
    for (int n = 0; n < kPins; ++n) {
        if (pins[size_t(n)].output && pins[size_t(n)].set)
            byte |= pinBit(n);
    }
    return byte;
}

Outcome writePort(I2CBus &bus, uint8_t address, uint8_t data)
{
    const uint8_t bytes[] = {data};
    return writeTransfer(bus, address, bytes);
}

Outcome readPort(I2CBus &bus, uint8_t address)
{
    const uint8_t release[] = {kAllPinsReleased};
    if (Outcome written = writeTransfer(bus, address, release); !written.ok())
        return written;
    return readTransfer(bus, address, 1);
}

} // namespace chips::pcf8574
