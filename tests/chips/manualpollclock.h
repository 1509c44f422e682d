#pragma once
// Acknowledge polling on a test's manual clock: each pause between two polls
// advances the clock the simulated chips run on, so a write cycle ends after
// as many polls as it lasts, and no test waits on real time.

#include "chips/transfer.h"
#include "support/clock.h"

#include <memory>

class ManualPollClockScope {
public:
    explicit ManualPollClockScope(std::shared_ptr<ManualClock> clock) : m_previous(chips::setPollClock(clock)) {}
    ~ManualPollClockScope() { chips::setPollClock(m_previous); }
    ManualPollClockScope(const ManualPollClockScope &) = delete;
    ManualPollClockScope &operator=(const ManualPollClockScope &) = delete;

private:
    std::shared_ptr<const Clock> m_previous;
};
