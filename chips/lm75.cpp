#include "chips/lm75.h"

#include "bus/i2csiou.h"

namespace chips::lm75 {

Outcome readRegister(uint8_t address, uint8_t pointer)
{
    const std::array<uint8_t, 1> pointerByte{pointer};
    if (Outcome out = beginWrite(address, pointerByte); !out.ok())
        return out;
    // Repeated start: the pointer stays latched for the read.
    I2C_Start(10);
    if (!writeAcked(uint8_t(address + 1))) {
        I2C_Stop();
        return Outcome::failed(Nack::ReadAddress);
    }
    Outcome out;
    out.bytes.push_back(I2C_ReadByte_Ack());
    out.bytes.push_back(I2C_ReadByte_NoAck());
    I2C_Stop();
    return out;
}

Outcome writeConfiguration(uint8_t address, uint8_t configuration)
{
    const std::array<uint8_t, 2> data{kConfiguration, configuration};
    return writeTransfer(address, data);
}

Outcome writeThreshold(uint8_t address, uint8_t pointer, std::array<uint8_t, 2> bytes)
{
    const std::array<uint8_t, 3> data{pointer, bytes[0], bytes[1]};
    return writeTransfer(address, data);
}

} // namespace chips::lm75
