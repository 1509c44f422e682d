#pragma once
// 24C02: a serial EEPROM of 256 bytes, always at the address bytes 0xA0
// (write) and 0xA1 (read), with one word-address byte. A write puts the word
// address into the chip's address counter and the data bytes after it into
// an 8-byte page; the stop that ends the write starts the internal write
// cycle (up to 5 ms), during which the chip acknowledges nothing, not even
// its own address. A read sends the byte at the counter and advances it.
//
// What Brevatel sends it:
//   read the contents:  START, 0xA0, word address 0, STOP,
//                       START, 0xA1, 255 bytes with acknowledge, 1 without, STOP
//   the test pattern:   START, 0xA0, 0, 1, 1, 1, 1, STOP   (1 at 0 to 3)
//                       acknowledge polling until the write cycle is over
//                       START, 0xA0, 4, 4, 4, 4, STOP      (4 at 4 to 6)
//                       acknowledge polling again
// Acknowledge polling is START, 0xA0, STOP, once a millisecond, until the chip
// acknowledges, for at most 20 ms.
//
// The command line reads, writes and verifies whole memory images of chips
// of this kind, also of other sizes and at other addresses:
//   read a memory:   the word address 0 written, then all bytes in one read
//   write an image:  each run of image bytes inside one 8-byte page in one
//                    write (word address, bytes), acknowledge polling after
//                    each; gaps in the image are left as they are
//   verify:          the memory read, compared with the image
#include "chips/transfer.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace chips::eeprom24c02 {

constexpr uint8_t kAddress = 0xA0;  // write address byte; the read address is 0xA1
constexpr int kSize = 256;          // bytes read, from word address 0
constexpr uint8_t kFirstWordAddress = 0;
// Data sheets of the 24C02 kind give 5 to 10 ms as the longest write cycle;
// the bound leaves room beyond that. One poll a millisecond.
constexpr std::chrono::milliseconds kWriteCycleBound{20};
constexpr std::chrono::milliseconds kPollInterval{1};

// The test pattern: two writes, each a word address and its data bytes.
inline constexpr std::array<uint8_t, 5> kPatternFirst = {0, 1, 1, 1, 1};
inline constexpr std::array<uint8_t, 4> kPatternSecond = {4, 4, 4, 4};

// Reads the 256 bytes from word address 0 into bytes. Nack::Address (0xA0)
// or Nack::Data (the word address) end the first transfer; Nack::ReadAddress
// (0xA1, no chip or a chip still busy) ends the second before any byte is
// read, so bytes stays empty and no idle-bus 0xFF is taken for contents.
// `progress` hears of every 16 bytes read.
Outcome readContents(I2CBus &bus, const Progress &progress = {});

// Writes the test pattern, waiting out each write cycle by acknowledge
// polling (the bus's pollClock()). Nack::Address: 0xA0 not acknowledged, or the chip
// did not answer again within kWriteCycleBound. Nack::Data: a byte after the
// address was refused; dataIndex counts the bytes of both writes after their
// addresses (0 is the first word address, 5 the second). The first refused
// byte ends the transaction with a stop.
Outcome writeTestPattern(I2CBus &bus);

// --- Memory images ----------------------------------------------------------

// The cells a write fills at most before the address counter wraps round
// inside the page.
constexpr int kPageSize = 8;

// A memory's bytes by word address; a gap (nothing) is left as it is.
using Image = std::vector<std::optional<uint8_t>>;

// Reads `size` bytes (1 to 256) from word address 0 of the EEPROM at the
// write address byte `address`, as readContents() does; `progress` hears
// of every 16 bytes read.
Outcome readMemory(I2CBus &bus, uint8_t address, int size, const Progress &progress = {});

// What writing or verifying an image found.
struct ImageOutcome {
    Outcome outcome;              // the transfer that failed, or the verify's read
    std::vector<uint8_t> written; // with a failed write: what it sent after the address (word address first)
    bool stillBusy = false;       // after `written` the chip did not answer again within kWriteCycleBound
    int mismatch = -1;            // verify: the first word address that differs from the image
    bool ok() const { return outcome.ok() && !stillBusy && mismatch < 0; }
};

// Writes every byte the image holds (its size is the memory's), run by run,
// each run inside one page, waiting out each write cycle by acknowledge
// polling (the bus's pollClock()). The first refused byte or a chip that stays busy
// ends the work. `progress` hears of the image bytes written after each
// write.
ImageOutcome writeImage(I2CBus &bus, uint8_t address, const Image &image, const Progress &progress = {});

// Reads the memory (as large as the image) and compares every byte the image
// holds; mismatch names the first that differs.
ImageOutcome verifyImage(I2CBus &bus, uint8_t address, const Image &image, const Progress &progress = {});

} // namespace chips::eeprom24c02
