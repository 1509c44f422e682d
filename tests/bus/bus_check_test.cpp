// The bus check before a program's first transaction: which line failed and
// how, from the levels the adapter senses.

#include "bus/buscheck.h"
#include "support/clock.h"
#include "tests/common/recordinglines.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Failure = LineCheck::Failure;

TEST(BusCheck, NamesTheFirstLineThatFailed)
{
    // What the sense lines show: CTS for SDA, DCD for SCL, given the driven
    // outputs (DTR, RTS) and whether the cable test is over.
    const struct {
        const char *what;
        std::function<uint32_t(bool dtr, bool rts, bool released)> sensed;
        Failure failure;
        BusLine line;
    } cases[] = {
        {"a working bus", [](bool dtr, bool rts, bool) {
             return (dtr ? ModemStatus::Cts : 0) | (rts ? ModemStatus::Dcd : 0);
         }, Failure::None, BusLine::Sda},
        {"no supply: nothing rises", [](bool, bool, bool) { return 0u; }, Failure::NoInputChanges, BusLine::Sda},
        {"SDA's loop-back open: CTS always on", [](bool, bool rts, bool) {
             return ModemStatus::Cts | (rts ? ModemStatus::Dcd : 0);
         }, Failure::StaysHigh, BusLine::Sda},
        {"SCL shorted to ground", [](bool dtr, bool, bool) { return dtr ? ModemStatus::Cts : 0; }, Failure::StaysLow,
         BusLine::Scl},
        {"SDA's sense inverted", [](bool dtr, bool rts, bool) {
             return (dtr ? 0 : ModemStatus::Cts) | (rts ? ModemStatus::Dcd : 0);
         }, Failure::NotFollowing, BusLine::Sda},
        {"a chip holds SDA once the test is over", [](bool dtr, bool rts, bool released) {
             return (dtr && !released ? ModemStatus::Cts : 0) | (rts ? ModemStatus::Dcd : 0);
         }, Failure::NotIdle, BusLine::Sda},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBus bus;
        bus.bus().setPauseClock(std::make_shared<ManualClock>());
        int calls = 0;
        // The cable test senses four times; every later query is the idle read.
        bus.lines().setResponder([&](bool dtr, bool rts) { return c.sensed(dtr, rts, ++calls > 4); });
        const LineCheck check = checkBus(bus.bus());
        EXPECT_EQ(check.failure, c.failure);
        if (!check.ok()) {
            EXPECT_EQ(check.line, c.line);
        }
    }
}

// A line that does not show the released level is read again until the
// bound; then nothing more is sent.
TEST(BusCheck, AFailedCableTestSendsNothingMore)
{
    RecordingBus bus;
    auto clock = std::make_shared<ManualClock>();
    bus.bus().setPauseClock(clock);
    bus.lines().setResponder([](bool, bool) { return 0u; });
    ASSERT_FALSE(checkBus(bus.bus()).ok());
    EXPECT_GE(clock->now(), 2 * bus.bus().sampler().waitBound);
    EXPECT_GT(bus.lines().log().size(), 100);
    // The cable test's own line sequence, then nothing: no recovery clocks.
    EXPECT_EQ(bus.lines().runsOnce(), QStringLiteral("SDA low\nsense SDA=0 SCL=0\nSDA high\nsense SDA=0 SCL=0\n"
                                                       "SCL low\nsense SDA=0 SCL=0\nSCL high\nsense SDA=0 SCL=0\n"
                                                       "SDA low\nSCL low"));
}

} // namespace
