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
// The command line and the page's larger types go through chips/eeprom.h,
// which sends a 24C02 the same read.
#include "chips/eeprom.h"
#include "chips/transfer.h"

#include <array>
#include <cstdint>

namespace chips::eeprom24c02 {

constexpr uint8_t kAddress = 0xA0;  // write address byte; the read address is 0xA1
constexpr int kSize = 256;          // bytes read, from word address 0
constexpr uint8_t kFirstWordAddress = 0;
// Acknowledge polling as for the whole family: at most 20 ms, once a
// millisecond.
using eeprom::kPollInterval;
using eeprom::kWriteCycleBound;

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

// The cells the test pattern sets, as an image of the whole chip: what its
// two writes leave in a 24C02, for writing it into any type of the family
// with that type's own addressing.
eeprom::Image testPatternImage();

} // namespace chips::eeprom24c02
