// The six line operations, the port handle and the pause.

#include "bus/i2cbus.h"
#include "port/ports.h"
#include "support/clock.h"
#include "tests/common/recordinglines.h"

#include <gtest/gtest.h>

namespace {

TEST(LineAccess, ReadsLookOnlyAtTheirOwnStatusBit)
{
    using namespace ModemStatus;
    // Cts stands for SDA and Dcd for SCL. The last row sets all bits except Cts, so SDA must read
    // false however many other bits are on.
    const struct {
        uint32_t status;
        bool sda;
        bool scl;
    } cases[] = {
        {0, false, false},           {Cts, true, false},          {Dcd, false, true},
        {Cts | Dcd, true, true},     {Dsr | Ring, false, false},  {Dsr | Ring | Cts, true, false},
        {0xFFFFFFFF & ~Cts, false, true},
    };
    for (const auto &c : cases) {
        RecordingBus bus;
        // Two equal entries, one for each of the two reads below.
        bus.lines().queueStatus({c.status, c.status});
        EXPECT_EQ(bus.bus().Read_SDA(), c.sda) << std::hex << c.status;
        EXPECT_EQ(bus.bus().Read_SCL(), c.scl) << std::hex << c.status;
    }
}

// The bus gets neither a port map nor a handle. Both reads must give false after the lines are
// driven high as well as after they are driven low, so the result cannot come from a remembered
// output.
TEST(LineAccess, WithoutAPortEveryOperationReturnsAndReadsTheSameLevel)
{
    I2CBus bus(nullptr);
    bus.setTurnLength(BusTurnLength::zero());
    bus.SDA_High();
    bus.SCL_High();
    EXPECT_FALSE(bus.Read_SDA());
    EXPECT_FALSE(bus.Read_SCL());
    bus.SDA_Low();
    bus.SCL_Low();
    EXPECT_FALSE(bus.Read_SDA());
    EXPECT_FALSE(bus.Read_SCL());
    bus.I2C_WriteByte(0x40);
    EXPECT_TRUE(bus.Ack_Received) << "a port never opened reads SDA low, like a chip that answers";
    EXPECT_FALSE(bus.Check_Cable()) << "which is why the cable test must fail";
    bus.Close_COM();
}

// Counts the opens and hands out recording lines.
class CountingPortMap : public PortMap {
public:
    bool exists(int n) const override { return n == 1 || n == 2; }
    // Accepts whatever number it is given and notes it first, so turning away 0, 3, -1 and 100 is
    // left to the bus, and a number that slipped through would show in opened.
    std::shared_ptr<ModemLines> open(int n) override
    {
        opened.push_back(n);
        return std::make_shared<RecordingLines>();
    }
    std::vector<int> opened;
};

TEST(LineAccess, OpenComTakesOnlyPortsOneAndTwo)
{
    auto map = std::make_unique<CountingPortMap>();
    // Taken before the move, which empties map. The bus owns the object from then on, so this
    // pointer is good only while the bus lives.
    CountingPortMap *ports = map.get();
    I2CBus bus(std::move(map));

    const auto marker = std::make_shared<RecordingLines>();
    for (const int n : {0, 3, -1, 100}) {
        // Put back in each round, so a number that replaced or cleared the handle is reported
        // under its own value and does not spoil the next one.
        bus.setHandle(marker);
        bus.Open_COM(n);
        EXPECT_EQ(bus.handle(), marker) << n;
    }
    EXPECT_TRUE(ports->opened.empty());

    bus.Open_COM(1);
    bus.Open_COM(2);
    EXPECT_EQ(ports->opened, (std::vector<int>{1, 2}));
    EXPECT_NE(bus.handle(), marker);
}

TEST(LineAccess, CloseReleasesThePortOnceAndKeepsTheHandle)
{
    RecordingBus bus;
    const auto handle = bus.bus().handle();
    bus.bus().Close_COM();
    EXPECT_EQ(bus.lines().closeCount(), 1);
    EXPECT_EQ(bus.bus().handle(), handle);
}

TEST(LineAccess, SinglePortMapHoldsItsPortForOneUser)
{
    auto lines = std::make_shared<RecordingLines>();
    SinglePortMap map(lines);
    EXPECT_TRUE(map.exists(1));
    EXPECT_FALSE(map.exists(2));
    EXPECT_EQ(map.open(2), nullptr);

    auto first = map.open(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(map.open(1), nullptr) << "busy while held";
    first->setOutput(ModemOutput::Dtr, true);
    EXPECT_TRUE(lines->dtr());

    // first stays alive to the end of the test, so it is the call to close, not the destruction of
    // the handle, that frees the port for the open below.
    first->close();
    first->setOutput(ModemOutput::Dtr, false);
    EXPECT_TRUE(lines->dtr()) << "a closed handle no longer drives the lines";
    EXPECT_EQ(first->status(), 0u);
    EXPECT_NE(map.open(1), nullptr) << "free again after close";
}

TEST(LineAccess, PauseTurns)
{
    // The values follow 100 turns for each unit of the factor plus one: 10 gives 1001. For -1 that
    // sum would be -99, and the result is 0 instead.
    static_assert(busDelayTurns(0) == 1);
    static_assert(busDelayTurns(10) == 1001);
    static_assert(busDelayTurns(-1) == 0);
    static_assert(busDelayTurns(1) == 101);
}

// A clock that moves on by a fixed step at every reading, and counts them;
// letting time pass on it is reading it.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(std::chrono::nanoseconds step) : m_step(step) {}
    std::chrono::nanoseconds now() const override
    {
        // Counts and steps before returning, so the first reading already shows the starting value
        // plus one step. Both members are mutable because now() is const.
        ++readings;
        m_now += m_step;
        return m_now;
    }
    // Leaves the time alone. A pause on this clock can end only by calling now() again, which
    // keeps the count of readings an exact measure of the time waited.
    void pass(std::chrono::nanoseconds) const override {}
    mutable int readings = 0;

private:
    std::chrono::nanoseconds m_step;
    // Starts far beyond the longest pause used here, 5506 ns. A pause that measured from zero
    // rather than from its own first reading would end at once and be caught.
    mutable std::chrono::nanoseconds m_now{1'000'000};
};

// A bus on recording lines with the program's turn length, pausing on a
// stepping clock.
struct PausedBus {
    // The turn length is left at its default, so pauses have their real length, counted in steps
    // of this clock.
    explicit PausedBus(std::chrono::nanoseconds step) : clock(std::make_shared<SteppingClock>(step))
    {
        bus.setHandle(lines);
        bus.setPauseClock(clock);
    }
    std::shared_ptr<SteppingClock> clock;
    std::shared_ptr<RecordingLines> lines = std::make_shared<RecordingLines>();
    I2CBus bus{nullptr};
};

TEST(LineAccess, PauseLengthFollowsTheTurns)
{
    using std::chrono::nanoseconds;
    const I2CBus bus(nullptr);
    EXPECT_EQ(bus.turnLength(), kStandardTiming.turnLength);
    EXPECT_EQ(bus.delayLength(10), nanoseconds(5506)) << "1001 turns of 5.5 ns, rounded up";
    EXPECT_GE(bus.delayLength(10), nanoseconds(5500));
    // 101 turns of 5.5 ns make 555.5 ns, rounded up to 556. A factor of 0 still has one turn, 5.5
    // ns, which becomes 6.
    EXPECT_EQ(bus.delayLength(1), nanoseconds(556));
    EXPECT_EQ(bus.delayLength(0), nanoseconds(6));
    EXPECT_EQ(bus.delayLength(-1), nanoseconds(0));
}

// Whatever the clock's resolution, the pause returns only once the clock has
// passed its start by the whole length, and at the first reading that shows it.
TEST(LineAccess, PauseIsNeverShorterThanItsLength)
{
    using std::chrono::nanoseconds;
    // The steps lie on both sides of the 5506 ns pause of factor 10: 5505 falls one short and
    // needs a second step, 5506 fits exactly, and 20000 overshoots with the first.
    for (const nanoseconds step : {nanoseconds(1), nanoseconds(7), nanoseconds(40), nanoseconds(1000),
                                   nanoseconds(5505), nanoseconds(5506), nanoseconds(20000)}) {
        for (const int32_t f : {0, 1, 10}) {
            PausedBus paused(step);
            paused.bus.Bus_Delay(f);
            // The first reading only marks the start, so the time waited is one step less than the
            // number of readings.
            const nanoseconds waited = (paused.clock->readings - 1) * step;
            const nanoseconds length = paused.bus.delayLength(f);
            EXPECT_GE(waited, length) << "step " << step.count() << " ns, factor " << f;
            // One reading fewer must have been too short. With step 5505 and factor 10 the wait is
            // 11010 ns, and 5505 is still below 5506.
            EXPECT_LT(waited - step, length) << "step " << step.count() << " ns, factor " << f;
        }
    }
}

// On a clock that does not move by itself, the pause lets the rest of it
// pass: a manual clock moves on by exactly the pause.
TEST(LineAccess, PauseLetsAManualClockPass)
{
    auto clock = std::make_shared<ManualClock>();
    I2CBus bus(nullptr);
    bus.setPauseClock(clock);
    bus.Bus_Delay(10);
    // Comparing with the bare length relies on the manual clock starting at zero.
    EXPECT_EQ(clock->now(), bus.delayLength(10));
}

TEST(LineAccess, PauseOfNoLengthReadsNoClock)
{
    {
        PausedBus paused(std::chrono::nanoseconds(1));
        paused.bus.Bus_Delay(-1);
        // Not even the reading that marks the start is made.
        EXPECT_EQ(paused.clock->readings, 0) << "a negative factor";
    }
    {
        PausedBus paused(std::chrono::nanoseconds(1));
        paused.bus.setTurnLength(BusTurnLength::zero());
        // The factor still gives 1001 turns; it is the zero length of each that makes the whole
        // pause zero.
        paused.bus.Bus_Delay(10);
        EXPECT_EQ(paused.clock->readings, 0) << "the tests' zero turn length";
    }
}

// Every line operation is followed by its pause of the factor in force.
TEST(LineAccess, EveryLineOperationWaitsItsPause)
{
    PausedBus paused(std::chrono::nanoseconds(100));
    // Set directly, since no I2C_Start runs here to set it.
    paused.bus.Delay_Factor = 10;
    paused.bus.SDA_Low();
    paused.bus.SCL_High();
    paused.bus.Read_SDA();
    // 5506 ns in steps of 100 rounds up to 56 readings, plus the start makes 57, so the three
    // operations take 171. Read_SDA pauses like the two that drive a line.
    const int perPause = 1 + int((paused.bus.delayLength(10).count() + 99) / 100); // the start, then until passed
    EXPECT_EQ(paused.clock->readings, 3 * perPause);
}

// Two buses share nothing: driving one leaves the other as it was.
TEST(LineAccess, ABusOfItsOwnLeavesAnotherAlone)
{
    RecordingBus program;
    const auto handle = program.bus().handle();
    const int32_t factor = program.bus().Delay_Factor;
    const bool ack = program.bus().Ack_Received;
    {
        RecordingBus bus;
        // A status of 0 has Cts off, so SDA reads low and the byte written below counts as
        // acknowledged.
        bus.lines().setResponder([](bool, bool) { return 0u; });
        bus.bus().I2C_Start(7);
        bus.bus().I2C_WriteByte(0x40);
        EXPECT_TRUE(bus.bus().Ack_Received);
        EXPECT_EQ(bus.bus().Delay_Factor, 7);
    }
    // Checked after the inner bus is gone, so its destruction must leave this one untouched too.
    EXPECT_EQ(program.bus().handle(), handle);
    EXPECT_EQ(program.bus().Delay_Factor, factor);
    EXPECT_EQ(program.bus().Ack_Received, ack);
    EXPECT_TRUE(program.lines().log().isEmpty());
}

} // namespace
