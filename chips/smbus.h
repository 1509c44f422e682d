#pragma once
// The SMBus protocols on the I2C bus, as a Linux I2C adapter without SMBus
// hardware emulates them: a command and its data written, then, for the
// reads, a repeated start and the read (a block's count byte first). With
// packet error checking a PEC byte follows: the CRC-8 of every byte of the
// transaction, the address bytes included, sent after a write and read and
// checked after a read.

#include "chips/transfer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace chips::smbus {

// SMBus's CRC-8 (x^8 + x^2 + x + 1, no reflection), continued from crc.
uint8_t crc8(std::span<const uint8_t> bytes, uint8_t crc = 0);

// What a transaction reads after its write.
struct Read {
    enum class Kind : uint8_t { None, Fixed, Block };
    Kind kind = Kind::None;
    int length = 0; // Fixed: the bytes read

    static Read none() { return {}; }
    static Read fixed(int n) { return {Kind::Fixed, n}; }
    static Read block() { return {Kind::Block, 0}; }
};

struct Reply {
    Outcome outcome;         // bytes: what was read, without count and PEC
    bool pecMismatch = false; // the PEC read differs from the one computed; bytes then empty
    bool ok() const { return outcome.ok() && !pecMismatch; }
};

// One transaction with the write address byte `address`: a write of
// `written` (nothing at all for a read without command, the address alone
// for an empty write without read, SMBus's quick command), then the read.
// With pec, a write-only transaction (other than the quick command) sends the
// PEC last; a read reads one more byte and checks it.
Reply transaction(I2CBus &bus, uint8_t address, std::span<const uint8_t> written, Read read, bool pec);

} // namespace chips::smbus
