#pragma once
// Acknowledge polling on a test's manual clock: each pause between two polls
// advances the clock the simulated chips run on, so a write cycle ends after
// as many polls as it lasts, and no test waits on real time.

#include "chips/transfer.h"
#include "sim/simclock.h"

#include <memory>

class ManualPollClockScope {
public:
    explicit ManualPollClockScope(std::shared_ptr<ManualClock> clock)
        : m_previous(chips::setPollClock({
              [clock] { return clock->now(); },
              [clock](std::chrono::nanoseconds d) { clock->advance(d); },
          }))
    {
    }
    ~ManualPollClockScope() { chips::setPollClock(m_previous); }
    ManualPollClockScope(const ManualPollClockScope &) = delete;
    ManualPollClockScope &operator=(const ManualPollClockScope &) = delete;

private:
    chips::PollClock m_previous;
};
