#include "bus/buscheck.h"

#include <algorithm>

namespace {

class SoundPauses {
public:
    explicit SoundPauses(I2CBus &bus) : m_factor(bus.Delay_Factor), m_saved(bus.Delay_Factor)
    {
        m_factor = std::max(m_factor, bus.adapter().timing.transferFactor);
    }
    ~SoundPauses() { m_factor = m_saved; }
    SoundPauses(const SoundPauses &) = delete;
    SoundPauses &operator=(const SoundPauses &) = delete;

private:
    int32_t &m_factor;
    int32_t m_saved;
};

// How one line of the loop-back followed its output.
struct LineFollow {
    bool low = false;     // read low while driven low
    bool high = false;    // read high once released
    bool changed = false; // its input changed at some read
};

} // namespace

LineCheck cableCheck(I2CBus &bus)
{
    const SoundPauses pauses(bus);
    bus.clearWaitFault();
    // The test reads the inputs itself; the sampler is what it finds.
    Sampler sampler = bus.sampler();
    sampler.method = SampleMethod::SingleRead;
    bus.setSampler(sampler);

    std::chrono::nanoseconds lag{0};
    auto follows = [&](BusLine line, bool high, LineFollow &f) {
        const LineWait wait = bus.awaitLine(line, high);
        if (wait.shown && wait.reads > 1) {
            lag = std::max(lag, wait.took);
            f.changed = true;
        }
        return wait.shown;
    };
    auto test = [&](BusLine line) {
        LineFollow f;
        line == BusLine::Sda ? bus.SDA_Low() : bus.SCL_Low();
        f.low = follows(line, false, f);
        line == BusLine::Sda ? bus.SDA_High() : bus.SCL_High();
        f.high = follows(line, true, f);
        // Read low, then high; or high while driven low and low once released.
        f.changed = f.changed || f.low == f.high;
        return f;
    };
    const LineFollow sda = test(BusLine::Sda);
    const LineFollow scl = test(BusLine::Scl);
    bus.SDA_Low();
    bus.SCL_Low();

    LineCheck result;
    result.lag = lag;
    auto failure = [](const LineFollow &f) {
        if (f.low && f.high)
            return LineCheck::Failure::None;
        if (f.low)
            return LineCheck::Failure::StaysLow;
        if (f.high)
            return LineCheck::Failure::StaysHigh;
        return LineCheck::Failure::NotFollowing;
    };
    if (failure(sda) != LineCheck::Failure::None && failure(scl) != LineCheck::Failure::None && !sda.changed
        && !scl.changed) {
        result.failure = LineCheck::Failure::NoInputChanges;
        result.sdaHigh = sda.high;
        result.sclHigh = scl.high;
    } else if (failure(sda) != LineCheck::Failure::None) {
        result.failure = failure(sda);
        result.line = BusLine::Sda;
    } else if (failure(scl) != LineCheck::Failure::None) {
        result.failure = failure(scl);
        result.line = BusLine::Scl;
    }
    if (lag.count() > 0) {
        sampler.method = SampleMethod::AfterClockEdge;
        bus.setSampler(sampler);
    }
    return result;
}

void releaseBus(I2CBus &bus)
{
    const SoundPauses pauses(bus);
    for (int i = 0; i < 9; ++i)
        bus.Send_One();
    bus.I2C_Stop();
}

LineCheck checkBus(I2CBus &bus)
{
    const SoundPauses pauses(bus);
    const LineCheck cable = cableCheck(bus);
    if (!cable.ok())
        return cable;
    releaseBus(bus);
    // I2C_Stop left both lines released: a line that reads low now is held.
    std::optional<BusLine> held;
    if (bus.sampler().method == SampleMethod::SingleRead) {
        if (!bus.Read_SDA())
            held = BusLine::Sda;
        else if (!bus.Read_SCL())
            held = BusLine::Scl;
    } else {
        held = bus.heldLine();
    }
    if (!held)
        return cable;
    LineCheck idle = cable;
    idle.failure = LineCheck::Failure::NotIdle;
    idle.line = *held;
    return idle;
}

// The member beside the check it runs: the bus itself knows nothing of it.
bool I2CBus::Check_Cable()
{
    return cableCheck(*this).ok() && !faulted();
}
