// 24C02 EEPROM: contents read from word address 0, the test pattern written
// with acknowledge polling after each write.

#include "chips/eeprom24c02.h"

#include "bus/i2cbus.h"

#include <span>

namespace chips::eeprom24c02 {

Outcome readContents(I2CBus &bus, const Progress &progress)
{
    static_assert(kDefaultEepromType.size == kSize && std::string_view(kDefaultEepromType.name) == "24C02");
    const eeprom::Eeprom chip{&kDefaultEepromType, kAddress};
    return eeprom::read(bus, chip, kFirstWordAddress, kSize, progress).outcome;
}

Outcome writeTestPattern(I2CBus &bus)
{
    const std::span<const uint8_t> writes[] = {kPatternFirst, kPatternSecond};
    int bytesBefore = 0;
    for (std::span<const uint8_t> write : writes) {
        Outcome sent = writeTransfer(bus, kAddress, write);
        if (!sent.ok()) {
            if (sent.nack == Nack::Data)
                sent.dataIndex += bytesBefore;
            return sent;
        }
        bytesBefore += int(write.size());
        // The write cycle has begun with the stop; the next transfer would
        // not be acknowledged before it ends.
        if (!pollAcknowledge(bus, kAddress, kWriteCycleBound, kPollInterval))
            return Outcome::failed(Nack::Address);
    }
    return {};
}

eeprom::Image testPatternImage()
{
    eeprom::Image image(kSize);
    for (std::span<const uint8_t> write : {std::span<const uint8_t>(kPatternFirst), std::span<const uint8_t>(kPatternSecond)}) {
        int cell = write.front();
        for (uint8_t b : write.subspan(1))
            image[size_t(cell++)] = b;
    }
    return image;
}

} // namespace chips::eeprom24c02
