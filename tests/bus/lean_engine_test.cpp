// The lean engine: its line calls counted a byte on a port whose inputs
// follow at once, and its phases measured from the calls' own times on a
// manual clock.

#include "bus/i2cbus.h"
#include "support/clock.h"
#include "tests/common/recordinglines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using std::chrono::nanoseconds;

// The calls one step made.
template <typename Step>
QStringList callsOf(RecordingBus &rb, Step step)
{
    const qsizetype before = rb.lines().log().size();
    step(rb.bus());
    return rb.lines().log().mid(before);
}

TEST(LeanEngine, AByteReadCostsAtMost28CallsAndReleasesSdaOnce)
{
    RecordingBus rb;
    I2CBus &bus = rb.bus();
    bus.leanStart();
    bus.leanWrite(0xA1);
    QStringList expected{"SDA high"};
    for (int bit = 0; bit < 8; ++bit)
        expected << "SCL high" << "sense SDA=1 SCL=1" << "SCL low";
    expected << "SDA low" << "SCL high" << "SCL low";
    // The first byte after the address finds SDA released already.
    EXPECT_EQ(callsOf(rb, [](I2CBus &b) { b.leanRead(true); }), expected.mid(1));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(callsOf(rb, [](I2CBus &b) { b.leanRead(true); }), expected);
    // No acknowledge: SDA stays released through the ninth clock.
    const QStringList last = callsOf(rb, [](I2CBus &b) { b.leanRead(false); });
    EXPECT_EQ(last, expected.mid(0, 25) + QStringList({"SCL high", "SCL low"}));
    EXPECT_EQ(callsOf(rb, [](I2CBus &b) { b.leanStop(); }), (QStringList{"SDA low", "SCL high", "SDA high"}));
}

TEST(LeanEngine, AByteWrittenCostsAtMost28CallsAndDrivesSdaOnlyWhereABitChanges)
{
    RecordingBus rb;
    I2CBus &bus = rb.bus();
    bus.leanStart();
    // Right after a start SDA is low: 0xAA changes it at every bit and
    // releases it for the acknowledge, the most a byte can cost.
    EXPECT_EQ(callsOf(rb, [](I2CBus &b) { b.leanWrite(0xAA); }).size(), 28);
    int most = 0;
    for (int value = 0; value < 256; ++value) {
        const QStringList calls = callsOf(rb, [value](I2CBus &b) { b.leanWrite(uint8_t(value)); });
        most = std::max(most, int(calls.size()));
        EXPECT_EQ(calls.count("SCL high"), 9) << value;
        EXPECT_EQ(calls.count("SCL low"), 9) << value;
    }
    EXPECT_LE(most, 28);
    EXPECT_EQ(callsOf(rb, [](I2CBus &b) { b.leanWrite(0xFF); }),
              (QStringList{"SCL high", "SCL low", "SCL high", "SCL low", "SCL high", "SCL low", "SCL high", "SCL low",
                           "SCL high", "SCL low", "SCL high", "SCL low", "SCL high", "SCL low", "SCL high", "SCL low",
                           "SCL high", "sense SDA=1 SCL=1", "SCL low"}));
}

// Over whole transfers, every call changes its line; what the bus knows it
// forgets when the port is opened again, and drives both lines then.
TEST(LeanEngine, NoCallChangesNothingAndAReopenedPortIsDrivenAfresh)
{
    auto lines = std::make_shared<RecordingLines>();
    I2CBus bus(nullptr);
    bus.setTurnLength(BusTurnLength::zero());
    const QStringList fresh{"SCL low", "SDA high", "SCL high", "SDA low", "SCL low"};
    for (int run = 0; run < 2; ++run) {
        bus.setHandle(lines);
        lines->clearLog();
        bus.leanStart();
        EXPECT_EQ(lines->log(), fresh);
        bus.leanWrite(0xA0);
        bus.leanWrite(0x00);
        bus.leanStart();
        bus.leanWrite(0xA1);
        for (int i = 0; i < 15; ++i)
            bus.leanRead(true);
        bus.leanRead(false);
        bus.leanStop();
        bus.leanStart();
        bus.leanWrite(0x40);
        bus.leanWrite(0x5A);
        bus.leanStop();
        QString last[2];
        for (const QString &call : lines->log().mid(fresh.size())) {
            if (call.startsWith("sense"))
                continue;
            QString &level = last[call.startsWith("SCL")];
            EXPECT_NE(call, level);
            level = call;
        }
    }
}

// --- Phases from the calls' times ---------------------------------------------

struct Edge {
    bool scl;
    bool high;
    nanoseconds start, end;
};

// The edges in a recording, and the stretch between one edge's return and
// the next one's start.
std::vector<Edge> edgesOf(const std::vector<RecordingLines::Call> &calls)
{
    std::vector<Edge> edges;
    for (const auto &c : calls) {
        if (c.what.startsWith("sense"))
            continue;
        edges.push_back({c.what.startsWith("SCL"), c.what.endsWith("high"), c.start, c.end});
    }
    return edges;
}

TEST(LeanEngine, EveryPhaseMeetsItsMinimumFromTheCallsTimes)
{
    // Calls that take time of their own, as on a slow port: a phase counts
    // from the return of one call to the start of the next.
    for (const nanoseconds cost : {nanoseconds(0), nanoseconds(700), nanoseconds(3000)}) {
        SCOPED_TRACE(cost.count());
        auto clock = std::make_shared<ManualClock>();
        auto lines = std::make_shared<RecordingLines>();
        lines->setClock(clock, cost);
        I2CBus bus(nullptr);
        bus.setPauseClock(clock);
        bus.setHandle(lines);
        // The bus idle, as after the bus check.
        bus.I2C_Stop();
        lines->clearLog();
        for (int run = 0; run < 2; ++run) {
            bus.leanStart();
            bus.leanWrite(0xA0);
            bus.leanWrite(0x35);
            bus.leanStart();
            bus.leanWrite(0xA1);
            for (int i = 0; i < 8; ++i)
                bus.leanRead(i < 7);
            bus.leanStop();
        }
        const BusTiming t;
        const std::vector<Edge> edges = edgesOf(lines->calls());
        bool sda = true, scl = true;
        std::optional<nanoseconds> sclRose, sclFell, sdaChanged, stopped, startFell;
        std::vector<nanoseconds> periods;
        for (const Edge &e : edges) {
            if (e.scl && e.high) {
                ASSERT_TRUE(sclFell && sdaChanged);
                EXPECT_GE(e.start - *sclFell, t.sclLow);
                EXPECT_GE(e.start - *sdaChanged, t.dataSetup);
                if (sclRose) {
                    EXPECT_GE(e.start - *sclRose, nanoseconds(1'000'000'000 / t.maxSclHz));
                    periods.push_back(e.start - *sclRose);
                }
                sclRose = e.end;
            } else if (e.scl) {
                if (sclRose) { // not for the idle bus's start
                    EXPECT_GE(e.start - *sclRose, t.sclHigh);
                }
                if (startFell) {
                    EXPECT_GE(e.start - *startFell, t.startHold);
                }
                startFell.reset();
                sclFell = e.end;
            } else {
                if (scl && !e.high) { // a start
                    if (stopped) {
                        EXPECT_GE(e.start - *stopped, t.busFree);
                    }
                    if (sclRose) {
                        EXPECT_GE(e.start - *sclRose, t.repeatedStartSetup);
                    }
                    startFell = e.end;
                } else if (scl && e.high) { // a stop
                    ASSERT_TRUE(sclRose);
                    EXPECT_GE(e.start - *sclRose, t.stopSetup);
                    stopped = e.end;
                }
                sdaChanged = e.end;
            }
            (e.scl ? scl : sda) = e.high;
        }
        // Timed to the deadline, not by a pause after every call: a byte's
        // clock is exactly the shortest period.
        ASSERT_GT(periods.size(), 100u);
        std::sort(periods.begin(), periods.end());
        EXPECT_EQ(periods[periods.size() / 2], std::max(nanoseconds(10'000), t.sclHigh + cost + t.sclLow));
    }
}

} // namespace
