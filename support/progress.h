#pragma once
// How far a long piece of bus work is, as plain data, and the rule for when
// a person is shown it.
//
// The bus work itself (the scan, reading the EEPROM) only reports whole
// percentages through a ProgressReport: rising, each at most once, the last
// 100. Whether anything appears is decided by DelayedProgress: nothing for
// work that ends within kProgressDelay (a port on the mainboard, the
// simulated adapter), else a ProgressView from then on. The work still runs
// to its end on the user-interface thread; a view only repaints, it never
// processes input, so nothing can start a second transfer in the middle.

#include "support/clock.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

// Told each whole percentage reached; an empty function tells nobody.
using ProgressReport = std::function<void(int percent)>;

// Turns steps done out of a total into whole percentages for a report:
// each percentage from 1 once, rising, 100 exactly when all steps are done.
class ProgressSteps {
public:
    ProgressSteps(ProgressReport report, int total);
    void done(int steps);

private:
    ProgressReport m_report;
    int m_total;
    int m_last = 0; // 0 % is never worth telling
};

// The form "done of total" (as the chip layer counts bytes) passed on to a
// report as whole percentages from 1, each once, rising. Empty for an empty
// report.
std::function<void(int done, int total)> countsAsPercent(ProgressReport report);

// What a person sees of long work.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    // The work has run long enough to be worth showing.
    virtual void begin() = 0;
    virtual void show(int percent) = 0;
    // The work is over; called only after begin().
    virtual void end() = 0;
};

// Work shorter than this shows nothing at all.
inline constexpr std::chrono::milliseconds kProgressDelay{300};

// The clock progress is timed on; null (the default) is the steady clock.
// Tests put in the simulated bus's manual clock, so that a slow simulated
// adapter shows progress without taking real time.
void setProgressClock(std::shared_ptr<const Clock> clock);
std::chrono::nanoseconds progressNow();

// Passes reports on to a view once the work has run longer than the delay;
// ends the view when it goes, if it began it.
class DelayedProgress {
public:
    explicit DelayedProgress(ProgressView &view, std::chrono::nanoseconds delay = kProgressDelay);
    ~DelayedProgress();
    DelayedProgress(const DelayedProgress &) = delete;
    DelayedProgress &operator=(const DelayedProgress &) = delete;

    void report(int percent);
    // report() as a ProgressReport; valid while this object lives.
    ProgressReport reporter();
    bool shown() const { return m_shown; }

private:
    ProgressView &m_view;
    std::chrono::nanoseconds m_start;
    std::chrono::nanoseconds m_delay;
    bool m_shown = false;
};

// Makes the view for a piece of work, named by its caption ("Suche
// Bausteine"); the window hands one to whatever runs long bus work.
using ProgressViews = std::function<std::unique_ptr<ProgressView>(const QString &caption)>;

// One piece of long work: a view from the factory behind a DelayedProgress,
// for as long as this object lives. Without a factory it shows nothing and
// its reporter is empty.
class LongWorkProgress {
public:
    LongWorkProgress(const ProgressViews &views, const QString &caption);
    ~LongWorkProgress();
    LongWorkProgress(const LongWorkProgress &) = delete;
    LongWorkProgress &operator=(const LongWorkProgress &) = delete;

    ProgressReport reporter();

private:
    std::unique_ptr<ProgressView> m_view;
    std::unique_ptr<DelayedProgress> m_progress; // ends the view before it goes
};
