// 24C02 EEPROM: contents read from word address 0, the test pattern written
// with acknowledge polling after each write, memory images written and
// verified.

#include "chips/eeprom24c02.h"

#include <algorithm>
#include <span>

namespace chips::eeprom24c02 {

Outcome readContents(I2CBus &bus, const Progress &progress)
{
    return readMemory(bus, kAddress, kSize, progress);
}

Outcome readMemory(I2CBus &bus, uint8_t address, int size, const Progress &progress)
{
    const uint8_t wordAddress[] = {kFirstWordAddress};
    if (Outcome written = writeTransfer(bus, address, wordAddress); !written.ok())
        return written;
    return readTransfer(bus, address, size, progress);
}

ImageOutcome writeImage(I2CBus &bus, uint8_t address, const Image &image, const Progress &progress)
{
    const int size = int(image.size());
    int total = 0;
    for (const auto &cell : image)
        total += cell ? 1 : 0;
    int done = 0;
    for (int page = 0; page < size; page += kPageSize) {
        const int pageEnd = std::min(page + kPageSize, size);
        // Contiguous runs of the image inside this page, one write each.
        for (int at = page; at < pageEnd;) {
            if (!image[size_t(at)]) {
                ++at;
                continue;
            }
            std::vector<uint8_t> data{uint8_t(at)};
            while (at < pageEnd && image[size_t(at)])
                data.push_back(*image[size_t(at++)]);
            ImageOutcome out;
            out.outcome = writeTransfer(bus, address, data);
            if (!out.outcome.ok()) {
                out.written = std::move(data);
                return out;
            }
            // The chip answers again once its write cycle is over.
            if (!pollAcknowledge(bus, address, kWriteCycleBound, kPollInterval)) {
                out.outcome.interrupted = stopRequested();
                out.stillBusy = !out.outcome.interrupted;
                out.written = std::move(data);
                return out;
            }
            done += int(data.size()) - 1;
            if (progress)
                progress(done, total);
        }
    }
    return {};
}

ImageOutcome verifyImage(I2CBus &bus, uint8_t address, const Image &image, const Progress &progress)
{
    ImageOutcome out;
    out.outcome = readMemory(bus, address, int(image.size()), progress);
    if (!out.outcome.ok())
        return out;
    for (size_t at = 0; at < image.size(); ++at) {
        if (image[at] && out.outcome.bytes[at] != *image[at]) {
            out.mismatch = int(at);
            break;
        }
    }
    return out;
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

} // namespace chips::eeprom24c02
