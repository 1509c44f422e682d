#include "chips/lm75.h"

namespace chips::lm75 {

Outcome readRegister(I2CBus &bus, uint8_t address, uint8_t pointer)
{
    // Repeated start: the pointer stays latched for the read.
    return registerRead(bus, address, pointer, 2);
}

Outcome writeConfiguration(I2CBus &bus, uint8_t address, uint8_t configuration)
{
    const std::array<uint8_t, 2> data{kConfiguration, configuration};
    return writeTransfer(bus, address, data);
}

Outcome writeThreshold(I2CBus &bus, uint8_t address, uint8_t pointer, std::array<uint8_t, 2> bytes)
{
    const std::array<uint8_t, 3> data{pointer, bytes[0], bytes[1]};
    return writeTransfer(bus, address, data);
}

} // namespace chips::lm75
