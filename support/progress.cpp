#include "support/progress.h"

#include <algorithm>
#include <cstdint>

namespace {
std::shared_ptr<const Clock> &clockHook()
{
    static std::shared_ptr<const Clock> clock;
    return clock;
}
} // namespace

ProgressSteps::ProgressSteps(ProgressReport report, int total)
    : m_report(std::move(report)), m_total(std::max(1, total))
{
}

void ProgressSteps::done(int steps)
{
    const int percent = int(int64_t(std::clamp(steps, 0, m_total)) * 100 / m_total);
    if (percent <= m_last)
        return;
    m_last = percent;
    if (m_report)
        m_report(percent);
}

std::function<void(int done, int total)> countsAsPercent(ProgressReport report)
{
    if (!report)
        return {};
    return [report = std::move(report), last = 0](int done, int total) mutable {
        if (total <= 0)
            return;
        const int percent = int(int64_t(std::clamp(done, 0, total)) * 100 / total);
        if (percent <= last)
            return;
        last = percent;
        report(percent);
    };
}

void setProgressClock(std::shared_ptr<const Clock> clock)
{
    clockHook() = std::move(clock);
}

std::chrono::nanoseconds progressNow()
{
    if (const Clock *clock = clockHook().get())
        return clock->now();
    return SteadyClock::read();
}

DelayedProgress::DelayedProgress(ProgressView &view, std::chrono::nanoseconds delay)
    : m_view(view), m_start(progressNow()), m_delay(delay)
{
}

DelayedProgress::~DelayedProgress()
{
    if (m_shown)
        m_view.end();
}

void DelayedProgress::report(int percent)
{
    if (!m_shown) {
        if (progressNow() - m_start < m_delay)
            return;
        m_shown = true;
        m_view.begin();
    }
    m_view.show(percent);
}

ProgressReport DelayedProgress::reporter()
{
    return [this](int percent) { report(percent); };
}

LongWorkProgress::LongWorkProgress(const ProgressViews &views, const QString &caption)
{
    if (views)
        m_view = views(caption);
    if (m_view)
        m_progress = std::make_unique<DelayedProgress>(*m_view);
}

LongWorkProgress::~LongWorkProgress()
{
    m_progress.reset();
}

ProgressReport LongWorkProgress::reporter()
{
    return m_progress ? m_progress->reporter() : ProgressReport();
}
