#pragma once
// Serial EEPROMs of the 24C family (chips/eepromtypes.h): any range of their
// cells read, memory images written and verified.
//
// What Brevatel sends one:
//   read a range:     the write address byte with the block bits of the first
//                     cell, its word address (one or two bytes), STOP; then
//                     the read address byte and the bytes of the range with
//                     acknowledge, the last without, STOP. A read starts
//                     again like this wherever a word address cannot reach
//                     on, since not every chip's address counter carries
//                     into the block bits: at every 256-byte block of the
//                     types with one word-address byte, at every 64 KiB
//                     block of those with two (the 24LC1025's counter rolls
//                     over there), and at the end of the chip.
//   write an image:   each run of image bytes inside one page in one write
//                     (address byte with block bits, word address, bytes),
//                     STOP, then acknowledge polling at that address byte
//                     until the write cycle is over; gaps in the image are
//                     left as they are.
//   verify:           the range read, compared with the image.
// The chip layer sends bytes and reports; the caller names what happened.

#include "chips/eepromtypes.h"
#include "chips/transfer.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class I2CBus;

namespace chips::eeprom {

// Acknowledge polling waits this long at most for a write cycle to end, one
// poll a millisecond: beyond every type's longest write cycle, so a chip
// still silent then is gone or broken.
constexpr std::chrono::milliseconds kWriteCycleBound{20};
constexpr std::chrono::milliseconds kPollInterval{1};

// One chip on the bus: its type, its write address byte (block bits 0) and
// the page its writes are cut into.
struct Eeprom {
    const EepromType *type = &kDefaultEepromType;
    uint8_t address = 0xA0;
    int page = 0; // 0: the type's page

    int pageSize() const { return page > 0 ? page : type->page; }
    int size() const { return type->size; }
};

// The largest page a write of this type may be cut into: 256, or the chip.
constexpr int largestPage(const EepromType &type)
{
    return type.size < 256 ? type.size : 256;
}
// A page given for this type: a power of two from 1 to largestPage, since
// only those stay inside the chip's own pages; writes cut otherwise would
// cross a page and wrap.
constexpr bool pageFits(long long page, const EepromType &type)
{
    return page >= 1 && page <= largestPage(type) && (page & (page - 1)) == 0;
}

// The word address bytes of the cell `at`, high byte first.
std::vector<uint8_t> wordAddress(const EepromType &type, int at);

// The cells from one chip address on that one sequential read reaches
// before the chip's address counter cannot carry on.
int readRun(const EepromType &type, int at);

// A memory's bytes by chip address; a gap (nothing) is left as it is.
using Image = std::vector<std::optional<uint8_t>>;

// What reading, writing or verifying found.
struct MemoryOutcome {
    Outcome outcome;              // the transfer that failed; a read's bytes (all of the range) when it went through
    int stoppedAt = -1;           // the chip address of the first cell not read or written; -1: none
    std::vector<uint8_t> written; // with a failed write: what it sent after the address byte
    bool stillBusy = false;       // after `written` the chip did not answer again within kWriteCycleBound
    int mismatch = -1;            // verify: the first chip address that differs from the image
    int from = 0;                 // the chip address of outcome.bytes[0]
    bool ok() const { return outcome.ok() && !stillBusy && mismatch < 0; }
};

// Reads `length` cells from the chip address `offset` on (both inside the
// chip, length at least 1). `progress` hears of every 16 cells read. A stop
// request ends the read after the byte in progress, with a stop; the
// outcome is interrupted and holds no bytes then.
MemoryOutcome read(I2CBus &bus, const Eeprom &chip, int offset, int length, const Progress &progress = {});

// Writes every byte the image holds (its cells are chip addresses from 0;
// none beyond the chip), run by run, each run inside one page and one
// address block, waiting out each write cycle by acknowledge polling
// (pollClock()). The first refused byte, a chip that stays busy or a stop
// request ends the work; stoppedAt names the first cell of the run that
// was not written for sure. `progress` hears of the image bytes written
// after each write.
MemoryOutcome writeImage(I2CBus &bus, const Eeprom &chip, const Image &image, const Progress &progress = {});

// Reads the cells from the image's first to its last byte and compares
// every byte the image holds; mismatch names the first that differs. An
// image without a byte reads nothing.
MemoryOutcome verifyImage(I2CBus &bus, const Eeprom &chip, const Image &image, const Progress &progress = {});

} // namespace chips::eeprom
