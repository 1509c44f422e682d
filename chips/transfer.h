#pragma once
// What a chip transaction tells its caller, and the few transfer shapes the
// chip files build their transactions from.
//
// The chip layer sends bytes and reports what happened; it knows no texts,
// widgets or dialogs. A page or the command line turns an outcome into words.

#include <cstdint>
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

// One write transfer framed by I2C_Start(10) and I2C_Stop: the address, then
// the data. The first byte that is not acknowledged ends the transfer with a
// stop, and the outcome names it.
Outcome writeTransfer(uint8_t address, std::span<const uint8_t> data);

// One read transfer from the read address of `address`: n bytes, each
// acknowledged but the last, then a stop. An unacknowledged read address ends
// the transfer with a stop and reads nothing.
Outcome readTransfer(uint8_t address, int n);

// readTransfer with the read address byte given as it goes on the bus, for
// callers that count it as the write address byte plus 1.
Outcome readTransferFrom(uint8_t readAddressByte, int n);

}  // namespace chips
