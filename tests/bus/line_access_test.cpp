// The six line operations, the port handle and the pause.

#include "bus/i2csiou.h"
#include "bus/ports.h"
#include "tests/common/recordinglines.h"

#include <gtest/gtest.h>

namespace {

TEST(LineAccess, ReadsLookOnlyAtTheirOwnStatusBit)
{
    using namespace ModemStatus;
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
        bus.lines().queueStatus({c.status, c.status});
        EXPECT_EQ(Read_SDA(), c.sda) << std::hex << c.status;
        EXPECT_EQ(Read_SCL(), c.scl) << std::hex << c.status;
    }
}

TEST(LineAccess, WithoutAPortEveryOperationReturnsAndReadsTheSameLevel)
{
    const auto saved = COM_Handle;
    COM_Handle.reset();
    SDA_High();
    SCL_High();
    EXPECT_FALSE(Read_SDA());
    EXPECT_FALSE(Read_SCL());
    SDA_Low();
    SCL_Low();
    EXPECT_FALSE(Read_SDA());
    EXPECT_FALSE(Read_SCL());
    I2C_WriteByte(0x40);
    EXPECT_TRUE(Ack_Received) << "a dead port reads SDA low, like a chip that answers";
    EXPECT_FALSE(Check_Cable()) << "which is why the cable test must fail";
    Close_COM();
    COM_Handle = saved;
}

// Counts the opens and hands out recording lines.
class CountingPortMap : public PortMap {
public:
    bool exists(int n) const override { return n == 1 || n == 2; }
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
    CountingPortMap *ports = map.get();
    setPortMap(std::move(map));

    const auto marker = std::make_shared<RecordingLines>();
    for (const int n : {0, 3, -1, 100}) {
        COM_Handle = marker;
        Open_COM(n);
        EXPECT_EQ(COM_Handle, marker) << n;
    }
    EXPECT_TRUE(ports->opened.empty());

    Open_COM(1);
    Open_COM(2);
    EXPECT_EQ(ports->opened, (std::vector<int>{1, 2}));
    EXPECT_NE(COM_Handle, marker);

    COM_Handle.reset();
    setPortMap(std::make_unique<SystemPortMap>());
}

TEST(LineAccess, CloseReleasesThePortOnceAndKeepsTheHandle)
{
    RecordingBus bus;
    const auto handle = COM_Handle;
    Close_COM();
    EXPECT_EQ(bus.lines().closeCount(), 1);
    EXPECT_EQ(COM_Handle, handle);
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

    first->close();
    first->setOutput(ModemOutput::Dtr, false);
    EXPECT_TRUE(lines->dtr()) << "a closed handle no longer drives the lines";
    EXPECT_EQ(first->status(), 0u);
    EXPECT_NE(map.open(1), nullptr) << "free again after close";
}

TEST(LineAccess, PauseTurns)
{
    static_assert(busDelayTurns(0) == 1);
    static_assert(busDelayTurns(10) == 1001);
    static_assert(busDelayTurns(-1) == 0);
    static_assert(busDelayTurns(1) == 101);
}

// A clock that moves on by a fixed step at every reading, and counts them.
struct SteppingClock {
    static inline std::chrono::nanoseconds now{1'000'000};
    static inline std::chrono::nanoseconds step{1};
    static inline int readings = 0;
    static std::chrono::nanoseconds read()
    {
        ++readings;
        now += step;
        return now;
    }
};

// Installs the stepping clock and the program's turn length for one test.
class PauseClockScope {
public:
    explicit PauseClockScope(std::chrono::nanoseconds step) : m_saved(busTurnLength())
    {
        SteppingClock::step = step;
        SteppingClock::readings = 0;
        setBusTurnLength(kBusTurnLength);
        setBusPauseClock(&SteppingClock::read);
    }
    ~PauseClockScope()
    {
        setBusPauseClock(nullptr);
        setBusTurnLength(m_saved);
    }

private:
    BusTurnLength m_saved;
};

TEST(LineAccess, PauseLengthFollowsTheTurns)
{
    using std::chrono::nanoseconds;
    const BusTurnLength saved = busTurnLength();
    setBusTurnLength(kBusTurnLength);
    EXPECT_EQ(busDelayLength(10), nanoseconds(5506)) << "1001 turns of 5.5 ns, rounded up";
    EXPECT_GE(busDelayLength(10), nanoseconds(5500));
    EXPECT_EQ(busDelayLength(1), nanoseconds(556));
    EXPECT_EQ(busDelayLength(0), nanoseconds(6));
    EXPECT_EQ(busDelayLength(-1), nanoseconds(0));
    setBusTurnLength(saved);
}

// Whatever the clock's resolution, the pause returns only once the clock has
// passed its start by the whole length, and at the first reading that shows it.
TEST(LineAccess, PauseIsNeverShorterThanItsLength)
{
    using std::chrono::nanoseconds;
    for (const nanoseconds step : {nanoseconds(1), nanoseconds(7), nanoseconds(40), nanoseconds(1000),
                                   nanoseconds(5505), nanoseconds(5506), nanoseconds(20000)}) {
        for (const int32_t f : {0, 1, 10}) {
            PauseClockScope scope(step);
            Bus_Delay(f);
            const nanoseconds waited = (SteppingClock::readings - 1) * step;
            EXPECT_GE(waited, busDelayLength(f)) << "step " << step.count() << " ns, factor " << f;
            EXPECT_LT(waited - step, busDelayLength(f)) << "step " << step.count() << " ns, factor " << f;
        }
    }
}

TEST(LineAccess, PauseOfNoLengthReadsNoClock)
{
    {
        PauseClockScope scope(std::chrono::nanoseconds(1));
        Bus_Delay(-1);
        EXPECT_EQ(SteppingClock::readings, 0) << "a negative factor";
    }
    {
        PauseClockScope scope(std::chrono::nanoseconds(1));
        setBusTurnLength(BusTurnLength::zero());
        Bus_Delay(10);
        EXPECT_EQ(SteppingClock::readings, 0) << "the tests' zero turn length";
    }
}

// Every line operation is followed by its pause of the factor in force.
TEST(LineAccess, EveryLineOperationWaitsItsPause)
{
    RecordingBus bus;
    PauseClockScope scope(std::chrono::nanoseconds(100));
    Delay_Factor = 10;
    SDA_Low();
    SCL_High();
    Read_SDA();
    const int perPause = 1 + int((busDelayLength(10).count() + 99) / 100); // the start, then until passed
    EXPECT_EQ(SteppingClock::readings, 3 * perPause);
    Delay_Factor = 0;
}

} // namespace
