#pragma once
// The time the simulated chips see. Only timed behaviour asks it (the
// EEPROM's write cycle, the latency of a slow adapter's line calls). The
// program runs on the steady clock; tests hand the bus a ManualClock and
// advance it themselves, so no test waits on the wall clock.

#include <chrono>
#include <thread>

class SimClock {
public:
    virtual ~SimClock() = default;
    // Time since an arbitrary fixed origin; never goes backwards.
    virtual std::chrono::nanoseconds now() const = 0;
    // The caller spends this long, as a line call through a USB converter
    // blocks its caller: the steady clock waits it out, a manual clock just
    // moves on by it.
    virtual void pass(std::chrono::nanoseconds duration) const = 0;
};

class SteadySimClock final : public SimClock {
public:
    std::chrono::nanoseconds now() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    // Asleep, as the caller of a USB transfer is; waking up adds some tens
    // of microseconds, never less than the duration.
    void pass(std::chrono::nanoseconds duration) const override
    {
        if (duration.count() > 0)
            std::this_thread::sleep_until(std::chrono::steady_clock::now() + duration);
    }
};

// Stands still until advanced, or until someone spends time on it.
class ManualClock final : public SimClock {
public:
    std::chrono::nanoseconds now() const override { return m_now; }
    void advance(std::chrono::nanoseconds by)
    {
        if (by.count() > 0)
            m_now += by;
    }
    void pass(std::chrono::nanoseconds duration) const override
    {
        if (duration.count() > 0)
            m_now += duration;
    }

private:
    mutable std::chrono::nanoseconds m_now{0};
};
