#pragma once
// What a chip transaction tells its caller, and the few transfer shapes the
// chip files build their transactions from.
//
// The chip layer sends bytes and reports what happened; it knows no texts,
// widgets or dialogs. A page or the command line turns an outcome into words.

#include "support/clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace chips {

// Which byte of a transaction went unacknowledged.
enum class Nack {
    None,         // every byte that was sent was acknowledged
    Address,      // the write address byte
    ReadAddress,  // the read address byte (address + 1)
    Data,         // a byte written after an address; Outcome::dataIndex says which
};

struct Outcome {
    std::vector<uint8_t> bytes;  // the bytes read, in bus order
    Nack nack = Nack::None;
    int dataIndex = -1;          // with Nack::Data: index of that byte among the written data bytes

    bool ok() const { return nack == Nack::None; }
    static Outcome failed(Nack at, int index = -1) { return Outcome{{}, at, index}; }
};

// The read address that belongs to a write address byte.
constexpr uint8_t readAddress(uint8_t address) { return uint8_t(address | 1); }

// I2C_WriteByte, answering whether the byte was acknowledged.
bool writeAcked(uint8_t b);

// I2C_Start(10) (a repeated start inside a transfer), the address byte, then
// the data, leaving the transfer open for what follows. The first byte that
// is not acknowledged ends the transfer with a stop, and the outcome names it
// (Nack::Address, or Nack::Data with its index in data).
Outcome beginWrite(uint8_t address, std::span<const uint8_t> data = {});

// One write transfer framed by I2C_Start(10) and I2C_Stop: the address, then
// the data. The first byte that is not acknowledged ends the transfer with a
// stop, and the outcome names it.
Outcome writeTransfer(uint8_t address, std::span<const uint8_t> data);

// One read transfer from the read address of `address`: n bytes, each
// acknowledged but the last, then a stop. An unacknowledged read address ends
// the transfer with a stop and reads nothing.
Outcome readTransfer(uint8_t address, int n);

// Told after every few bytes of a long transfer how many of how many are done;
// the last call reports done == total. May be empty.
using Progress = std::function<void(int done, int total)>;

// readTransfer, reporting to `progress` every `every` bytes and at the end.
Outcome readTransfer(uint8_t address, int n, const Progress &progress, int every = 16);

// readTransfer with the read address byte given as it goes on the bus, for
// callers that count it as the write address byte plus 1.
Outcome readTransferFrom(uint8_t readAddressByte, int n, const Progress &progress = {}, int every = 16);

// --- Waiting for a busy chip ------------------------------------------------

// The clock acknowledge polling runs on: what time it is, and letting time
// pass between two attempts. The program sleeps on the steady clock; tests
// put in the manual clock their simulated chips run on.
const Clock &pollClock();
// Installs a clock for every poll from now on (null: the steady clock) and
// returns the one before.
std::shared_ptr<const Clock> setPollClock(std::shared_ptr<const Clock> clock);

// Acknowledge polling: start, address, stop, again and again until the chip
// acknowledges its address, one attempt every `interval` by pollClock(), the
// last one no later than `bound` after the first. A chip busy with an
// internal cycle (an EEPROM writing its cells) answers nothing until it is
// done. True once the address was acknowledged.
bool pollAcknowledge(uint8_t address, std::chrono::nanoseconds bound, std::chrono::nanoseconds interval);

}  // namespace chips
