#include "chips/transfer.h"

#include "bus/i2csiou.h"

#include <algorithm>

namespace chips {

bool writeAcked(uint8_t b)
{
    I2C_WriteByte(b);
    return ackReceived();
}

Outcome beginWrite(uint8_t address, std::span<const uint8_t> data)
{
    I2C_Start(10);
    if (!writeAcked(address)) {
        I2C_Stop();
        return Outcome::failed(Nack::Address);
    }
    for (size_t i = 0; i < data.size(); ++i) {
        if (!writeAcked(data[i])) {
            I2C_Stop();
            return Outcome::failed(Nack::Data, int(i));
        }
    }
    return {};
}

Outcome writeTransfer(uint8_t address, std::span<const uint8_t> data)
{
    Outcome out = beginWrite(address, data);
    if (out.ok())
        I2C_Stop();
    return out;
}

Outcome readTransfer(uint8_t address, int n)
{
    return readTransferFrom(readAddress(address), n, {});
}

Outcome readTransfer(uint8_t address, int n, const Progress &progress, int every)
{
    return readTransferFrom(readAddress(address), n, progress, every);
}

Outcome readTransferFrom(uint8_t readAddressByte, int n, const Progress &progress, int every)
{
    I2C_Start(10);
    if (!writeAcked(readAddressByte)) {
        I2C_Stop();
        return Outcome::failed(Nack::ReadAddress);
    }
    Outcome out;
    out.bytes.reserve(size_t(n > 0 ? n : 0));
    every = std::max(every, 1);
    for (int i = 0; i < n; ++i) {
        out.bytes.push_back(i + 1 < n ? I2C_ReadByte_Ack() : I2C_ReadByte_NoAck());
        if (progress && ((i + 1) % every == 0 || i + 1 == n))
            progress(i + 1, n);
    }
    I2C_Stop();
    // Bytes read from a port that failed on the way are a fixed answer, not
    // the chip's: the transfer ends as one nobody answered.
    if (defaultBus().faulted())
        return Outcome::failed(Nack::ReadAddress);
    return out;
}

namespace {
std::shared_ptr<const Clock> &installedPollClock()
{
    static std::shared_ptr<const Clock> clock;
    return clock;
}
} // namespace

const Clock &pollClock()
{
    const std::shared_ptr<const Clock> &clock = installedPollClock();
    return clock ? *clock : steadyClock();
}

std::shared_ptr<const Clock> setPollClock(std::shared_ptr<const Clock> clock)
{
    std::shared_ptr<const Clock> previous = std::move(installedPollClock());
    installedPollClock() = std::move(clock);
    return previous;
}

bool pollAcknowledge(uint8_t address, std::chrono::nanoseconds bound, std::chrono::nanoseconds interval)
{
    const Clock &clock = pollClock();
    const std::chrono::nanoseconds deadline = clock.now() + bound;
    for (;;) {
        I2C_Start(10);
        const bool acked = writeAcked(address);
        I2C_Stop();
        if (acked)
            return true;
        const std::chrono::nanoseconds now = clock.now();
        if (now >= deadline)
            return false;
        clock.pass(std::min(interval, deadline - now));
    }
}

}  // namespace chips
