#include "chips/transfer.h"

#include "bus/i2csiou.h"

namespace chips {

bool writeAcked(uint8_t b)
{
    I2C_WriteByte(b);
    return Ack_Received;
}

Outcome writeTransfer(uint8_t address, std::span<const uint8_t> data)
{
    I2C_Start(10);
    if (!writeAcked(address)) {
        I2C_Stop();
        return Outcome::failed(Nack::Address);
    }
    for (size_t i = 0; i < data.size(); ++i) {
        if (!writeAcked(data[i])) {
            I2C_Stop();
            return Outcome::failed(Nack::Data, int(i));
        }
    }
    I2C_Stop();
    return {};
}

Outcome readTransfer(uint8_t address, int n)
{
    return readTransferFrom(readAddress(address), n);
}

Outcome readTransferFrom(uint8_t readAddressByte, int n)
{
    I2C_Start(10);
    if (!writeAcked(readAddressByte)) {
        I2C_Stop();
        return Outcome::failed(Nack::ReadAddress);
    }
    Outcome out;
    out.bytes.reserve(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i)
        out.bytes.push_back(i + 1 < n ? I2C_ReadByte_Ack() : I2C_ReadByte_NoAck());
    I2C_Stop();
    return out;
}

}  // namespace chips
