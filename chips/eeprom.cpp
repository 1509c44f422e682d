// 24C-family EEPROMs: ranges read block by block, images written page by
// page with acknowledge polling after each, and verified.

#include "chips/eeprom.h"

#include "bus/i2cbus.h"

#include <algorithm>

namespace chips::eeprom {

static_assert(kWriteCycleBound >= std::chrono::milliseconds(10), "the family's longest write cycle is 10 ms");
// The comparison is strict, so a cycle as long as the bound would stop the build; the table's
// longest, 10 ms for the 24C1024, leaves 10 ms of polling to spare.
static_assert(std::all_of(kEepromTypes.begin(), kEepromTypes.end(),
                          [](const EepromType &t) { return std::chrono::milliseconds(t.writeCycleMs) < kWriteCycleBound; }),
              "acknowledge polling outlasts every type's write cycle");

// Address bits beyond the word address are cut off here and travel in the address byte instead:
// cell 0x1A5 of a 24C04 gives A5, and addressByteFor turns 0xA0 into 0xA2.
std::vector<uint8_t> wordAddress(const EepromType &type, int at)
{
    if (type.wordAddressBytes == 1)
        return {uint8_t(at)};
    return {uint8_t(at >> 8), uint8_t(at)};
}

int readRun(const EepromType &type, int at)
{
    // The smallest limit wins: a 24C04 rolls over at 512 but its word address spans 256, so a run
    // from cell 300 is 212 cells long.
    const int block = std::min({type.rolloverBlock, type.wordAddressSpan(), type.size});
    return block - at % block;
}

MemoryOutcome read(I2CBus &bus, const Eeprom &chip, int offset, int length, const Progress &progress)
{
    MemoryOutcome out;
    out.from = offset;
    // A negative length would become a huge size_t; held at 0, it skips the loop and gives an
    // empty result.
    out.outcome.bytes.reserve(size_t(std::max(length, 0)));
    int done = 0;
    while (done < length) {
        const int at = offset + done;
        const int n = std::min(readRun(*chip.type, at), length - done);
        const uint8_t address = chip.type->addressByteFor(chip.address, at);
        const std::vector<uint8_t> word = wordAddress(*chip.type, at);
        Outcome run;
        const Message pointer = Message::writeTo(address, word);
        run = transfer(bus, std::span(&pointer, 1));
        if (run.ok()) {
            const Message cells = Message::readFrom(address, n);
            // Each run counts from 0, so the cells of earlier runs are added: 16 cells into the
            // run after the first 256 reports 272.
            Progress counted;
            if (progress)
                counted = [&](int d, int) { progress(done + d, length); };
            run = transfer(bus, std::span(&cells, 1), counted);
        }
        if (!run.ok()) {
            // An interrupted run counts the bytes it delivered, so this must come before they are
            // cleared; any other failure names the run's first cell. Replacing the outcome also
            // drops the bytes of earlier runs.
            out.stoppedAt = at + (run.interrupted ? int(run.bytes.size()) : 0);
            run.bytes.clear();
            out.outcome = std::move(run);
            return out;
        }
        out.outcome.bytes.insert(out.outcome.bytes.end(), run.bytes.begin(), run.bytes.end());
        done += n;
    }
    return out;
}

MemoryOutcome writeImage(I2CBus &bus, const Eeprom &chip, const Image &image, const Progress &progress)
{
    const int size = std::min(int(image.size()), chip.size());
    const int page = chip.pageSize();
    const int total = int(std::count_if(image.begin(), image.begin() + size, [](const auto &c) { return c.has_value(); }));
    int done = 0;
    for (int at = 0; at < size;) {
        if (!image[size_t(at)]) {
            ++at;
            continue;
        }
        // A run of image bytes that stays inside its page: a page never
        // crosses an address block, since both are powers of two.
        const int first = at;
        // With 8-byte pages a run from cell 13 ends before cell 16 (13 - 5 + 8).
        const int pageEnd = std::min(first - first % page + page, size);
        const uint8_t address = chip.type->addressByteFor(chip.address, first);
        std::vector<uint8_t> data = wordAddress(*chip.type, first);
        while (at < pageEnd && image[size_t(at)])
            data.push_back(*image[size_t(at++)]);
        MemoryOutcome out;
        out.outcome = transfer(bus, std::vector{Message::writeTo(address, data)});
        if (!out.outcome.ok()) {
            // A refused data byte was not written, nor what followed it.
            const int refused = out.outcome.nack == Nack::Data ? out.outcome.dataIndex - chip.type->wordAddressBytes : 0;
            // dataIndex counts the word address too: with one such byte, index 3 is the run's
            // third data byte, first + 2. A refused word address comes out negative and is raised
            // to the run's first cell.
            out.stoppedAt = first + std::max(refused, 0);
            out.written = std::move(data);
            return out;
        }
        // The chip answers again once its write cycle is over.
        if (!pollAcknowledge(bus, address, kWriteCycleBound, kPollInterval)) {
            // Polling fails both on a stop request and when the bound runs out; only the latter
            // marks the chip busy. Neither confirms the run, so stoppedAt goes back to its start.
            out.outcome.interrupted = stopRequested();
            out.stillBusy = !out.outcome.interrupted;
            out.stoppedAt = first;
            out.written = std::move(data);
            return out;
        }
        done += at - first;
        if (progress)
            progress(done, total);
    }
    return {};
}

MemoryOutcome verifyImage(I2CBus &bus, const Eeprom &chip, const Image &image, const Progress &progress)
{
    const auto held = [](const std::optional<uint8_t> &c) { return c.has_value(); };
    const auto firstHeld = std::find_if(image.begin(), image.end(), held);
    if (firstHeld == image.end())
        return {};
    const int first = int(firstHeld - image.begin());
    // The distance to rend is the index plus one: in a 10-cell image last held at cell 6 it is 7,
    // hence the final minus 1.
    const int last = int(image.rend() - std::find_if(image.rbegin(), image.rend(), held)) - 1;
    MemoryOutcome out = read(bus, chip, first, last - first + 1, progress);
    if (!out.ok())
        return out;
    for (int at = first; at <= last; ++at) {
        // Gaps were read along with the rest but are not compared; bytes[0] belongs to cell first,
        // hence the shift.
        if (image[size_t(at)] && out.outcome.bytes[size_t(at - first)] != *image[size_t(at)]) {
            out.mismatch = at;
            break;
        }
    }
    return out;
}

} // namespace chips::eeprom
