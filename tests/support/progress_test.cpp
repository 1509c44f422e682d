// Progress as data: whole percentages rising to 100, and a view that only
// appears for work that runs longer than the delay, timed on a test clock.

#include "support/progress.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

std::vector<int> percentsOf(int total, const std::vector<int> &steps)
{
    std::vector<int> seen;
    ProgressSteps progress([&](int p) { seen.push_back(p); }, total);
    for (int s : steps)
        progress.done(s);
    return seen;
}

TEST(ProgressSteps, EachWholePercentOnceRisingToHundred)
{
    std::vector<int> all;
    for (int s = 1; s <= 256; ++s)
        all.push_back(s);
    std::vector<int> expected;
    for (int p = 1; p <= 100; ++p)
        expected.push_back(p);
    EXPECT_EQ(percentsOf(256, all), expected) << "the scan's 256 probes";

    EXPECT_EQ(percentsOf(3, {1, 2, 3}), (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(percentsOf(3, {1, 1, 0, 2, 2, 3, 3}), (std::vector<int>{33, 66, 100})) << "no repeats, no fall";
    EXPECT_EQ(percentsOf(1000, {0, 5, 9, 10, 999, 1000}), (std::vector<int>{1, 99, 100}));
    EXPECT_EQ(percentsOf(4, {7}), (std::vector<int>{100})) << "beyond the total";
    ProgressSteps nobody({}, 10);
    nobody.done(10); // an empty report is allowed
}

TEST(ProgressSteps, CountsOfATransferAsPercentages)
{
    std::vector<int> seen;
    const auto counts = countsAsPercent([&](int p) { seen.push_back(p); });
    for (int done : {0, 16, 32, 32, 48, 240, 256, 256})
        counts(done, 256);
    EXPECT_EQ(seen, (std::vector<int>{6, 12, 18, 93, 100}));
    EXPECT_FALSE(countsAsPercent({})) << "nobody to tell: the transfer need not count";
}

// A view that writes down what it is told.
struct RecordingView : ProgressView {
    void begin() override { calls << QStringLiteral("begin"); }
    void show(int percent) override { calls << QString::number(percent); }
    void end() override { calls << QStringLiteral("end"); }
    QStringList calls;
};

class ProgressClockScope {
public:
    ProgressClockScope()
    {
        m_clock->advance(1s);
        setProgressClock(m_clock);
    }
    ~ProgressClockScope() { setProgressClock(nullptr); }
    // Moves the clock on.
    ProgressClockScope &operator+=(std::chrono::nanoseconds by)
    {
        m_clock->advance(by);
        return *this;
    }

private:
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
};

TEST(DelayedProgress, FastWorkShowsNothing)
{
    ProgressClockScope clock;
    RecordingView view;
    {
        DelayedProgress progress(view);
        for (int p = 1; p <= 100; ++p) {
            clock += 2ms; // 200 ms in all
            progress.report(p);
        }
        EXPECT_FALSE(progress.shown());
    }
    EXPECT_EQ(view.calls, QStringList());
}

TEST(DelayedProgress, LongWorkShowsFromTheDelayOnAndEndsOnce)
{
    ProgressClockScope clock;
    RecordingView view;
    {
        DelayedProgress progress(view);
        ProgressSteps steps(progress.reporter(), 10);
        for (int s = 1; s <= 10; ++s) {
            clock += 100ms;
            steps.done(s);
        }
        EXPECT_TRUE(progress.shown());
    }
    // 300 ms have passed at the third step.
    EXPECT_EQ(view.calls, QStringList({"begin", "30", "40", "50", "60", "70", "80", "90", "100", "end"}));
}

TEST(DelayedProgress, TheDelayCountsFromTheStartOfTheWork)
{
    ProgressClockScope clock;
    RecordingView view;
    {
        DelayedProgress progress(view, 50ms);
        clock += 49ms;
        progress.report(10);
        clock += 1ms;
        progress.report(20);
    }
    EXPECT_EQ(view.calls, QStringList({"begin", "20", "end"}));
}

TEST(LongWorkProgress, ViewFromTheFactoryEndedWhenTheWorkIs)
{
    ProgressClockScope clock;
    RecordingView view;
    QStringList captions;
    const ProgressViews views = [&](const QString &caption) {
        captions << caption;
        struct Forward : ProgressView {
            explicit Forward(RecordingView &v) : to(v) {}
            void begin() override { to.begin(); }
            void show(int p) override { to.show(p); }
            void end() override { to.end(); }
            RecordingView &to;
        };
        return std::make_unique<Forward>(view);
    };
    {
        LongWorkProgress work(views, QStringLiteral("Lese EEPROM"));
        ProgressSteps steps(work.reporter(), 2);
        clock += 1s;
        steps.done(1);
        steps.done(2);
    }
    EXPECT_EQ(captions, QStringList({"Lese EEPROM"}));
    EXPECT_EQ(view.calls, QStringList({"begin", "50", "100", "end"}));

    LongWorkProgress none({}, QStringLiteral("nichts"));
    EXPECT_FALSE(none.reporter()) << "no factory: nobody to tell";
}

} // namespace
