#include "chips/pcf8576.h"

#include "bus/i2csiou.h"

#include <algorithm>

namespace chips::pcf8576 {

std::array<uint8_t, kDisplayBytes> displayBytes(std::span<const SegmentPair> characters, uint8_t symbols1,
                                                uint8_t symbols2)
{
    std::array<uint8_t, kDisplayBytes> bytes{};
    const size_t n = std::min(characters.size(), size_t(kPositions));
    size_t at = 2 * (kPositions - n);
    for (size_t i = 0; i < n; ++i) {
        bytes[at++] = characters[i].first;
        bytes[at++] = characters[i].second;
    }
    bytes[at++] = symbols1;
    bytes[at] = symbols2;
    return bytes;
}

Outcome sendFrame(uint8_t address, std::span<const uint8_t> commands, std::span<const uint8_t> display)
{
    Outcome out = beginWrite(address, commands);
    if (!out.ok())
        return out;
    for (uint8_t b : display)
        I2C_WriteByte(b);
    I2C_Stop();
    return out;
}

} // namespace chips::pcf8576
