#pragma once
// The time the simulated chips see. Only timed behaviour asks it (the
// EEPROM's write cycle), never the line path. The program runs on the steady
// clock; tests hand the bus a ManualClock and advance it themselves, so no
// test waits on the wall clock.

#include <chrono>

class SimClock {
public:
    virtual ~SimClock() = default;
    // Time since an arbitrary fixed origin; never goes backwards.
    virtual std::chrono::nanoseconds now() const = 0;
};

class SteadySimClock final : public SimClock {
public:
    std::chrono::nanoseconds now() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

// Stands still until advanced.
class ManualClock final : public SimClock {
public:
    std::chrono::nanoseconds now() const override { return m_now; }
    void advance(std::chrono::nanoseconds by)
    {
        if (by.count() > 0)
            m_now += by;
    }

private:
    std::chrono::nanoseconds m_now{0};
};
