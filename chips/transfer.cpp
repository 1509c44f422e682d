#include "chips/transfer.h"

#include "bus/i2cbus.h"

#include <algorithm>

namespace chips {

namespace {
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "requestStop is called from signal handlers");
} // namespace

void requestStop()
{
    g_stopRequested.store(true, std::memory_order_relaxed);
}

bool stopRequested()
{
    return g_stopRequested.load(std::memory_order_relaxed);
}

void clearStopRequest()
{
    g_stopRequested.store(false, std::memory_order_relaxed);
}

void startCondition(I2CBus &bus)
{
    if (bus.leanTransfers())
        bus.leanStart();
    else
        bus.I2C_Start(10);
}

void stopCondition(I2CBus &bus)
{
    if (bus.leanTransfers())
        bus.leanStop();
    else
        bus.I2C_Stop();
}

bool writeAcked(I2CBus &bus, uint8_t b)
{
    if (bus.leanTransfers())
        return bus.leanWrite(b);
    bus.I2C_WriteByte(b);
    return bus.Ack_Received;
}

uint8_t readByte(I2CBus &bus, bool acknowledge)
{
    if (bus.leanTransfers())
        return bus.leanRead(acknowledge);
    return acknowledge ? bus.I2C_ReadByte_Ack() : bus.I2C_ReadByte_NoAck();
}

LeanTransfers::LeanTransfers(I2CBus &bus) : m_bus(bus), m_saved(bus.leanTransfers())
{
    m_bus.setLeanTransfers(true);
}

LeanTransfers::~LeanTransfers()
{
    m_bus.setLeanTransfers(m_saved);
}

Message Message::writeTo(uint8_t address, std::span<const uint8_t> data)
{
    return Message{false, address, std::vector<uint8_t>(data.begin(), data.end()), 0};
}

Message Message::readFrom(uint8_t address, int n)
{
    return readFromByte(readAddress(address), n);
}

Message Message::readFromByte(uint8_t readAddressByte, int n)
{
    return Message{true, readAddressByte, {}, n};
}

namespace {

Outcome runTransfer(I2CBus &bus, std::span<const Message> messages, const Progress &progress, int every,
                    bool dataCount);

} // namespace

Outcome transfer(I2CBus &bus, std::span<const Message> messages, const Progress &progress, int every)
{
    return runTransfer(bus, messages, progress, every, true);
}

namespace {

// dataCount: the bytes read are data to the caller, so they count only on a
// bus that reads released after the stop; a probe's byte is no data.
Outcome runTransfer(I2CBus &bus, std::span<const Message> messages, const Progress &progress, int every,
                    bool dataCount)
{
    int total = 0;
    for (const Message &m : messages)
        total += m.read ? std::max(m.length, 0) : 0;
    every = std::max(every, 1);
    auto failed = [&bus](Nack at, int message, int index = -1) {
        stopCondition(bus);
        Outcome out = Outcome::failed(at, index);
        out.message = message;
        return out;
    };
    auto interrupted = [&bus](Outcome out) {
        stopCondition(bus);
        out.interrupted = true;
        return out;
    };

    Outcome out;
    out.bytes.reserve(size_t(total));
    for (size_t n = 0; n < messages.size(); ++n) {
        const Message &m = messages[n];
        if (stopRequested()) {
            // Nothing was started yet: nothing to end on the bus.
            if (n == 0) {
                out.interrupted = true;
                return out;
            }
            return interrupted(std::move(out));
        }
        // The first message begins with a start, every later one with a repeated start.
        startCondition(bus);
        if (!writeAcked(bus, m.addressByte))
            return failed(m.read ? Nack::ReadAddress : Nack::Address, int(n));
        if (!m.read) {
            for (size_t i = 0; i < m.data.size(); ++i) {
                if (stopRequested())
                    return interrupted(std::move(out));
                if (!writeAcked(bus, m.data[i]))
                    return failed(Nack::Data, int(n), int(i));
            }
            continue;
        }
        int length = m.length;
        if (m.countFirst) {
            // The count decides whether it is acknowledged, so its eight bits
            // are clocked first, as I2C_ReadByte_Ack clocks them (with
            // either engine: the line and bit operations mix with the lean ones).
            uint8_t count = 0;
            for (uint8_t mask = 0x80; mask != 0; mask >>= 1)
                count = uint8_t(count | (bus.Read_Bit() ? mask : 0));
            const bool refused = count > kBlockMax;
            length += refused ? 0 : count;
            if (refused || length == 0 || stopRequested())
                bus.Send_One();
            else
                bus.Send_Zero();
            if (refused) {
                bus.I2C_Stop();
                Outcome none;
                none.countRefused = true;
                none.message = int(n);
                return none;
            }
            out.bytes.push_back(count);
            if (length == 0)
                continue;
            if (stopRequested())
                return interrupted(std::move(out));
        }
        for (int i = 0; i < length; ++i) {
            // A stop asked for makes this byte the read's last.
            const bool last = i + 1 == length || stopRequested();
            out.bytes.push_back(readByte(bus, !last));
            const int done = int(out.bytes.size());
            if (progress && (done % every == 0 || done == total))
                progress(done, total);
            if (last && i + 1 < length)
                return interrupted(std::move(out));
        }
    }
    stopCondition(bus);
    // Bytes read from a port that failed on the way are a fixed answer, not
    // the chip's: the transfer ends as if its read address went unanswered.
    if (bus.faulted()) {
        for (size_t n = 0; n < messages.size(); ++n) {
            if (messages[n].read) {
                Outcome none = Outcome::failed(Nack::ReadAddress);
                none.message = int(n);
                return none;
            }
        }
    }
    if (dataCount && total > 0) {
        if (const std::optional<BusLine> held = bus.heldLine()) {
            Outcome dead;
            dead.heldLine = held;
            return dead;
        }
    }
    return out;
}

} // namespace

bool probe(I2CBus &bus, uint8_t addressByte)
{
    const Message message = addressByte % 2 == 0 ? Message::writeTo(addressByte) : Message::readFromByte(addressByte, 1);
    return runTransfer(bus, std::span(&message, 1), {}, 16, false).nack == Nack::None;
}

Outcome registerRead(I2CBus &bus, uint8_t address, uint8_t pointer, int n)
{
    const uint8_t pointerByte[] = {pointer};
    const Message messages[] = {Message::writeTo(address, pointerByte), Message::readFromByte(uint8_t(address + 1), n)};
    return transfer(bus, messages);
}

Outcome beginWrite(I2CBus &bus, uint8_t address, std::span<const uint8_t> data)
{
    startCondition(bus);
    if (!writeAcked(bus, address)) {
        stopCondition(bus);
        return Outcome::failed(Nack::Address);
    }
    for (size_t i = 0; i < data.size(); ++i) {
        if (!writeAcked(bus, data[i])) {
            stopCondition(bus);
            return Outcome::failed(Nack::Data, int(i));
        }
    }
    return {};
}

Outcome writeTransfer(I2CBus &bus, uint8_t address, std::span<const uint8_t> data)
{
    const Message message = Message::writeTo(address, data);
    return transfer(bus, std::span(&message, 1));
}

Outcome readTransfer(I2CBus &bus, uint8_t address, int n, const Progress &progress, int every)
{
    return readTransferFrom(bus, readAddress(address), n, progress, every);
}

Outcome readTransferFrom(I2CBus &bus, uint8_t readAddressByte, int n, const Progress &progress, int every)
{
    const Message message = Message::readFromByte(readAddressByte, n);
    return transfer(bus, std::span(&message, 1), progress, every);
}

bool pollAcknowledge(I2CBus &bus, uint8_t address, std::chrono::nanoseconds bound, std::chrono::nanoseconds interval)
{
    const Clock &clock = bus.pollClock();
    const std::chrono::nanoseconds deadline = clock.now() + bound;
    for (;;) {
        if (probe(bus, address))
            return true;
        const std::chrono::nanoseconds now = clock.now();
        if (now >= deadline || stopRequested())
            return false;
        clock.pass(std::min(interval, deadline - now));
    }
}

}  // namespace chips
