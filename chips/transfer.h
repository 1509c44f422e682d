#pragma once
// What a chip transaction tells its caller, the one message-based transfer
// every free-form transaction goes through, and the few transfer shapes the
// chip files build their transactions from.
//
// The chip layer sends bytes and reports what happened; it knows no texts,
// widgets or dialogs. A page or the command line turns an outcome into words.

#include "bus/i2cbus.h"
#include "chips/i2caddress.h"
#include "support/clock.h"

class I2CBus;

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    int message = -1;            // with a nack in transfer(): the index of the message it ended
    bool interrupted = false;    // a stop was requested (requestStop) and the transfer ended early
    bool countRefused = false;   // a count-first read's count was above kBlockMax: the read ended there
    // A transfer that read data: the line that read low on the released bus
    // after its stop. On a bus whose SDA is stuck low every address seems
    // acknowledged and every byte reads 0; such data do not count (bytes is
    // empty).
    std::optional<BusLine> heldLine = std::nullopt;

    bool ok() const { return nack == Nack::None && !interrupted && !countRefused && !heldLine; }
    static Outcome failed(Nack at, int index = -1) { return Outcome{{}, at, index}; }
};

// The read address that belongs to a write address byte.
constexpr uint8_t readAddress(uint8_t address) { return I2cAddress::ofByte(address).readByte(); }

// --- The pieces of every transfer -------------------------------------------
// By the engine the bus's owner chose (I2CBus::leanTransfers): the given
// operations as designed (I2C_Start(10), I2C_WriteByte, I2C_ReadByte_Ack,
// I2C_ReadByte_NoAck, I2C_Stop), or the lean engine with the same I2C events.

// A start, or a repeated start inside a transfer.
void startCondition(I2CBus &bus);
void stopCondition(I2CBus &bus);
// A byte written, answering whether it was acknowledged.
bool writeAcked(I2CBus &bus, uint8_t b);
// A byte read, acknowledged or (the last of a read) not.
uint8_t readByte(I2CBus &bus, bool acknowledge);

// Bulk work on a bus whose owner chose the line and bit operations: the lean
// engine for as long as this lives, the owner's choice again afterwards.
class LeanTransfers {
public:
    explicit LeanTransfers(I2CBus &bus);
    ~LeanTransfers();
    LeanTransfers(const LeanTransfers &) = delete;
    LeanTransfers &operator=(const LeanTransfers &) = delete;

private:
    I2CBus &m_bus;
    bool m_saved;
};

// Told after every few bytes of a long transfer how many of how many are done;
// the last call reports done == total. May be empty.
using Progress = std::function<void(int done, int total)>;

// --- The message transfer ---------------------------------------------------

// The most bytes a count-first read (an SMBus block) may announce.
constexpr int kBlockMax = 32;

// One message of a combined transfer: a write of its data or a read of
// `length` bytes, each with its own address byte.
struct Message {
    bool read = false;
    uint8_t addressByte = 0;   // as it goes on the bus, the read bit included
    std::vector<uint8_t> data; // a write's bytes
    int length = 0;            // a read's number of bytes; with countFirst, those after the block
    // An SMBus block read: the first byte read counts the bytes that follow
    // it (at most kBlockMax), then `length` more (a PEC) come after them.
    bool countFirst = false;

    // A write from the write address byte `address`.
    static Message writeTo(uint8_t address, std::span<const uint8_t> data = {});
    // A read of n bytes from the read address of `address`.
    static Message readFrom(uint8_t address, int n);
    // A read with the read address byte given as it goes on the bus.
    static Message readFromByte(uint8_t readAddressByte, int n);
};

// The messages in one transfer: I2C_Start(10) before the first, a repeated
// start (I2C_Start(10) again) before each later one, one I2C_Stop at the end.
// A read acknowledges each byte but its last, so the chip lets go of SDA
// before what follows. The first byte not acknowledged (an address, or a
// write's data byte) ends the transfer with a stop; the outcome names it
// (Nack::Address for a write's address, Nack::ReadAddress for a read's,
// Nack::Data with its index among that write's data) and Outcome::message
// says in which message. bytes holds what every read message read, in bus
// order (a count-first read's count byte too), and nothing when a byte went
// unacknowledged. A count above kBlockMax is not acknowledged and ends the
// transfer with a stop (countRefused). A transfer that read data then reads
// the released bus once more (I2CBus::heldLine): a line that reads low fails
// it, its bytes dropped. `progress` hears of
// every `every` bytes read, counted over all read messages. A stop request
// ends the transfer after the byte in progress (a read ends with its next
// byte unacknowledged), with a stop, and the outcome is interrupted.
Outcome transfer(I2CBus &bus, std::span<const Message> messages, const Progress &progress = {}, int every = 16);

// A probe of one address byte: start, the byte, stop. A chip that
// acknowledges its read address (an odd byte) starts sending at once; one
// byte read without acknowledge ends that read before the stop, as every
// master-receiver must, so the chip does not hold SDA through it. True when
// the byte was acknowledged.
bool probe(I2CBus &bus, uint8_t addressByte);

// A register read with a repeated start: the write address and the
// register pointer, then n bytes from the read address. The nack as in
// transfer(), with Nack::Data index 0 for the pointer.
Outcome registerRead(I2CBus &bus, uint8_t address, uint8_t pointer, int n);

// --- Stopping from outside --------------------------------------------------

// A request to stop the running work (Ctrl-C), honoured after the byte in
// progress by every transfer here. Safe to call in a signal handler.
void requestStop();
bool stopRequested();
// Forgets the request; the next work runs to its end again.
void clearStopRequest();

// I2C_Start(10) (a repeated start inside a transfer), the address byte, then
// the data, leaving the transfer open for what follows. The first byte that
// is not acknowledged ends the transfer with a stop, and the outcome names it
// (Nack::Address, or Nack::Data with its index in data).
Outcome beginWrite(I2CBus &bus, uint8_t address, std::span<const uint8_t> data = {});

// One write transfer framed by I2C_Start(10) and I2C_Stop: the address, then
// the data (transfer() of one write message). The first byte that is not
// acknowledged ends the transfer with a stop, and the outcome names it.
Outcome writeTransfer(I2CBus &bus, uint8_t address, std::span<const uint8_t> data);

// One read transfer from the read address of `address` (transfer() of one
// read message): n bytes, each acknowledged but the last, then a stop,
// reporting to `progress` every `every` bytes and at the end. An
// unacknowledged read address ends the transfer with a stop and reads
// nothing.
Outcome readTransfer(I2CBus &bus, uint8_t address, int n, const Progress &progress = {}, int every = 16);

// readTransfer with the read address byte given as it goes on the bus, for
// callers that count it as the write address byte plus 1.
Outcome readTransferFrom(I2CBus &bus, uint8_t readAddressByte, int n, const Progress &progress = {}, int every = 16);

// --- Waiting for a busy chip ------------------------------------------------

// Acknowledge polling: start, address, stop, again and again until the chip
// acknowledges its address, one attempt every `interval` by the bus's pollClock(), the
// last one no later than `bound` after the first. A chip busy with an
// internal cycle (an EEPROM writing its cells) answers nothing until it is
// done. True once the address was acknowledged; false also when a stop was
// requested between two attempts.
bool pollAcknowledge(I2CBus &bus, uint8_t address, std::chrono::nanoseconds bound, std::chrono::nanoseconds interval);

}  // namespace chips
