// 24C02 EEPROM: contents read from word address 0, the test pattern written
// with acknowledge polling after each write.

#include "chips/eeprom24c02.h"

#include <span>

namespace chips::eeprom24c02 {

Outcome readContents(const Progress &progress)
{
    const uint8_t wordAddress[] = {kFirstWordAddress};
    if (Outcome written = writeTransfer(kAddress, wordAddress); !written.ok())
        return written;
    return readTransfer(kAddress, kSize, progress);
}

Outcome writeTestPattern()
{
    const std::span<const uint8_t> writes[] = {kPatternFirst, kPatternSecond};
    int bytesBefore = 0;
    for (std::span<const uint8_t> write : writes) {
        Outcome sent = writeTransfer(kAddress, write);
        if (!sent.ok()) {
            if (sent.nack == Nack::Data)
                sent.dataIndex += bytesBefore;
            return sent;
        }
        bytesBefore += int(write.size());
        // The write cycle has begun with the stop; the next transfer would
        // not be acknowledged before it ends.
        if (!pollAcknowledge(kAddress, kWriteCycleBound, kPollInterval))
            return Outcome::failed(Nack::Address);
    }
    return {};
}

} // namespace chips::eeprom24c02
