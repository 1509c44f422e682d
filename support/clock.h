#pragma once
// The one time base of everything timed: the bus pause, the acknowledge
// polling of a busy chip, when progress is worth showing, and the simulated
// chips. The program runs on the steady clock; a test hands the same
// ManualClock to all of them, so that a slow adapter, an EEPROM's write
// cycle and the progress delay pass without anyone waiting on real time.

#include <chrono>
#include <thread>

class Clock {
public:
    virtual ~Clock() = default;
    // Time since an arbitrary fixed origin; never goes backwards.
    virtual std::chrono::nanoseconds now() const = 0;
    // The caller spends this long (a line call through a USB converter, the
    // wait between two polls): the steady clock sleeps it out, a manual
    // clock just moves on by it.
    virtual void pass(std::chrono::nanoseconds duration) const = 0;
};

class SteadyClock final : public Clock {
public:
    static std::chrono::nanoseconds read()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    std::chrono::nanoseconds now() const override { return read(); }
    // Asleep: waking up adds some tens of microseconds, never less than
    // the duration.
    void pass(std::chrono::nanoseconds duration) const override
    {
        if (duration.count() > 0)
            std::this_thread::sleep_until(std::chrono::steady_clock::now() + duration);
    }
};

// The steady clock, for whoever is handed no clock of its own.
inline const Clock &steadyClock()
{
    static const SteadyClock clock;
    return clock;
}

// Stands still until advanced, or until someone spends time on it.
class ManualClock final : public Clock {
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
