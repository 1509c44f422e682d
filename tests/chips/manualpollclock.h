#pragma once
// Acknowledge polling on a test's manual clock: each pause between two polls
// advances the clock the simulated chips run on, so a write cycle ends after
// as many polls as it lasts, and no test waits on real time.

#include "bus/i2cbus.h"
#include "support/clock.h"

#include <memory>

// The bus polls on clock while this lives; bus outlives it.
class ManualPollClockScope {
public:
    ManualPollClockScope(I2CBus &bus, std::shared_ptr<ManualClock> clock) : m_bus(bus) { bus.setPollClock(std::move(clock)); }
    ~ManualPollClockScope() { m_bus.setPollClock(nullptr); }
    ManualPollClockScope(const ManualPollClockScope &) = delete;
    ManualPollClockScope &operator=(const ManualPollClockScope &) = delete;

private:
    I2CBus &m_bus;
};
