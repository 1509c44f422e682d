#include "chips/transfer.h"

#include "bus/i2csiou.h"

#include <algorithm>
#include <thread>

namespace chips {

bool writeAcked(uint8_t b)
{
    I2C_WriteByte(b);
    return Ack_Received;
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
    return out;
}

namespace {
PollClock &installedPollClock()
{
    static PollClock clock = steadyPollClock();
    return clock;
}
} // namespace

PollClock steadyPollClock()
{
    return {
        [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        },
        [](std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); },
    };
}

const PollClock &pollClock()
{
    return installedPollClock();
}

PollClock setPollClock(PollClock clock)
{
    PollClock previous = std::move(installedPollClock());
    installedPollClock() = clock.now && clock.pause ? std::move(clock) : steadyPollClock();
    return previous;
}

bool pollAcknowledge(uint8_t address, std::chrono::nanoseconds bound, std::chrono::nanoseconds interval)
{
    const PollClock &clock = pollClock();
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
        clock.pause(std::min(interval, deadline - now));
    }
}

}  // namespace chips
