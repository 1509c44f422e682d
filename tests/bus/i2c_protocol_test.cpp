// The I2C operations as sequences of line operations, compared whole.

#include "bus/buscheck.h"
#include "bus/i2cbus.h"
#include "support/clock.h"
#include "tests/common/recordinglines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBothHigh = ModemStatus::Cts | ModemStatus::Dcd;

QString lines(std::initializer_list<const char *> entries)
{
    QStringList list;
    for (const char *e : entries)
        list << QString::fromLatin1(e);
    return list.join(QLatin1Char('\n'));
}

// One clock period as the master drives it: SCL low, SDA set, SCL high, SCL low.
const char *const kOne[] = {"SCL low", "SDA high", "SCL high", "SCL low"};
const char *const kZero[] = {"SCL low", "SDA low", "SCL high", "SCL low"};

QStringList bits(std::initializer_list<int> values)
{
    QStringList out;
    for (int v : values)
        for (const char *e : (v ? kOne : kZero))
            out << QString::fromLatin1(e);
    return out;
}

QStringList readBitLines(int sensedSda)
{
    return {"SCL low", "SDA high", "SCL high",
            QStringLiteral("sense SDA=%1 SCL=1").arg(sensedSda), "SCL low", "SDA low"};
}

TEST(I2CProtocol, EachOperationIsItsFixedLineSequence)
{
    const struct {
        const char *name;
        std::function<void(I2CBus &)> run;
        QString transcript;
    } cases[] = {
        {"I2C_Start", [](I2CBus &b) { b.I2C_Start(10); },
         lines({"SCL low", "SDA high", "SCL high", "SDA low", "SCL low"})},
        {"I2C_Stop", [](I2CBus &b) { b.I2C_Stop(); }, lines({"SCL low", "SDA low", "SCL high", "SDA high"})},
        {"Send_One", [](I2CBus &b) { b.Send_One(); }, lines({"SCL low", "SDA high", "SCL high", "SCL low"})},
        {"Send_Zero", [](I2CBus &b) { b.Send_Zero(); }, lines({"SCL low", "SDA low", "SCL high", "SCL low"})},
        {"Read_Bit", [](I2CBus &b) { b.Read_Bit(); }, readBitLines(1).join('\n')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBus bus;
        c.run(bus.bus());
        EXPECT_EQ(bus.lines().transcript(), c.transcript);
    }
}

TEST(I2CProtocol, WriteByteSendsMsbFirstThenTheAcknowledgeClock)
{
    const struct {
        uint8_t byte;
        std::initializer_list<int> bits;
    } cases[] = {
        {0x00, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0xFF, {1, 1, 1, 1, 1, 1, 1, 1}},
        {0xA5, {1, 0, 1, 0, 0, 1, 0, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.byte));
        RecordingBus bus;
        bus.bus().I2C_WriteByte(c.byte);
        QStringList expected = bits(c.bits);
        expected << "SDA high" << "SCL high" << "sense SDA=1 SCL=1" << "SCL low" << "SDA low";
        EXPECT_EQ(bus.lines().log(), expected);
        EXPECT_EQ(bus.lines().log().size(), 37);
    }
}

TEST(I2CProtocol, AcknowledgeIsSdaSensedLowInTheNinthClock)
{
    for (const bool slaveHoldsSda : {true, false}) {
        RecordingBus bus;
        // The slave's answer to the ninth clock is the only status query.
        bus.lines().queueStatus({slaveHoldsSda ? ModemStatus::Dcd : kBothHigh});
        bus.bus().I2C_WriteByte(0x90);
        EXPECT_EQ(bus.bus().Ack_Received, slaveHoldsSda);
    }
}

TEST(I2CProtocol, OnlyWriteByteTouchesTheAcknowledge)
{
    const std::function<void(I2CBus &)> others[] = {
        [](I2CBus &b) { b.I2C_Start(10); }, [](I2CBus &b) { b.I2C_Stop(); },         [](I2CBus &b) { b.Send_One(); },
        [](I2CBus &b) { b.Send_Zero(); },   [](I2CBus &b) { b.Read_Bit(); },         [](I2CBus &b) { b.I2C_ReadByte_Ack(); },
        [](I2CBus &b) { b.I2C_ReadByte_NoAck(); }, [](I2CBus &b) { b.Check_Cable(); },
    };
    for (const bool before : {true, false}) {
        RecordingBus bus;
        bus.lines().setResponder([](bool, bool) { return ModemStatus::Dcd; }); // SDA low throughout
        bus.bus().Ack_Received = before;
        for (const auto &op : others)
            op(bus.bus());
        EXPECT_EQ(bus.bus().Ack_Received, before);
    }
}

TEST(I2CProtocol, ReadByteAssemblesMsbFirstThenAcknowledgesOrNot)
{
    const int pattern[] = {1, 0, 0, 1, 0, 0, 0, 0};
    for (const bool ack : {true, false}) {
        SCOPED_TRACE(ack ? "with acknowledge" : "without");
        RecordingBus bus;
        for (int b : pattern)
            bus.lines().queueStatus({b ? kBothHigh : ModemStatus::Dcd});
        const uint8_t value = ack ? bus.bus().I2C_ReadByte_Ack() : bus.bus().I2C_ReadByte_NoAck();
        EXPECT_EQ(value, 0x90);

        QStringList expected;
        for (int b : pattern)
            expected << readBitLines(b);
        expected << bits({ack ? 0 : 1});
        EXPECT_EQ(bus.lines().log(), expected);
        EXPECT_EQ(bus.lines().log().size(), 52);
    }
}

TEST(I2CProtocol, StartStoresTheDelayFactorAndServesAsRepeatedStart)
{
    RecordingBus bus;
    EXPECT_EQ(bus.bus().Delay_Factor, 0);
    bus.bus().I2C_Start(10);
    EXPECT_EQ(bus.bus().Delay_Factor, 10);
    bus.bus().I2C_WriteByte(0x90);
    bus.lines().clearLog();
    bus.bus().I2C_Start(7);
    EXPECT_EQ(bus.bus().Delay_Factor, 7);
    // From SCL low / SDA low: release SDA first, then raise SCL, then the start.
    EXPECT_EQ(bus.lines().transcript(),
              lines({"SCL low", "SDA high", "SCL high", "SDA low", "SCL low"}));
}

TEST(I2CProtocol, LinesAfterStopAndCableTest)
{
    RecordingBus bus;
    bus.bus().I2C_Stop();
    EXPECT_TRUE(bus.lines().dtr());
    EXPECT_TRUE(bus.lines().rts());
    EXPECT_TRUE(bus.bus().Check_Cable());
    EXPECT_FALSE(bus.lines().dtr());
    EXPECT_FALSE(bus.lines().rts());
}

TEST(CheckCable, EachLineMustFollowBothWays)
{
    const uint32_t sda = ModemStatus::Cts;
    const uint32_t scl = ModemStatus::Dcd;
    const struct {
        const char *name;
        std::function<uint32_t(bool dtr, bool rts)> adapter;
        bool result;
        QString transcript;
    } cases[] = {
        {"healthy", [&](bool d, bool r) { return (d ? sda : 0) | (r ? scl : 0); }, true,
         lines({"SDA low", "sense SDA=0 SCL=0", "SDA high", "sense SDA=1 SCL=0", "SCL low",
                "sense SDA=1 SCL=0", "SCL high", "sense SDA=1 SCL=1", "SDA low", "SCL low"})},
        // SDA never reads low: read again until the bound, then released to
        // tell a line stuck high from one that reads the opposite; SCL is
        // still tested.
        {"SDA stuck high", [&](bool, bool r) { return sda | (r ? scl : 0); }, false,
         lines({"SDA low", "sense SDA=1 SCL=0", "SDA high", "sense SDA=1 SCL=0", "SCL low", "sense SDA=1 SCL=0",
                "SCL high", "sense SDA=1 SCL=1", "SDA low", "SCL low"})},
        {"SDA stuck low", [&](bool, bool r) { return r ? scl : 0; }, false,
         lines({"SDA low", "sense SDA=0 SCL=0", "SDA high", "sense SDA=0 SCL=0", "SCL low",
                "sense SDA=0 SCL=0", "SCL high", "sense SDA=0 SCL=1", "SDA low", "SCL low"})},
        {"SCL stuck low", [&](bool d, bool) { return d ? sda : 0; }, false,
         lines({"SDA low", "sense SDA=0 SCL=0", "SDA high", "sense SDA=1 SCL=0", "SCL low",
                "sense SDA=1 SCL=0", "SCL high", "sense SDA=1 SCL=0", "SDA low", "SCL low"})},
        {"no supply: both low", [](bool, bool) { return 0u; }, false,
         lines({"SDA low", "sense SDA=0 SCL=0", "SDA high", "sense SDA=0 SCL=0", "SCL low",
                "sense SDA=0 SCL=0", "SCL high", "sense SDA=0 SCL=0", "SDA low", "SCL low"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBus bus;
        bus.bus().setPauseClock(std::make_shared<ManualClock>());
        bus.lines().setResponder(c.adapter);
        EXPECT_EQ(bus.bus().Check_Cable(), c.result);
        // A line that does not follow is read again until the bound; one
        // that follows is read once.
        EXPECT_EQ(c.result ? bus.lines().transcript() : bus.lines().runsOnce(), c.transcript);
        EXPECT_EQ(bus.lines().log().size() > 10, !c.result);
    }
}

// Recording lines that note the time of each call on the bus's pause clock.
class TimedLines : public RecordingLines {
public:
    explicit TimedLines(std::shared_ptr<const ManualClock> clock) : m_clock(std::move(clock)) {}
    void setOutput(ModemOutput line, bool asserted) override
    {
        times.push_back(m_clock->now());
        RecordingLines::setOutput(line, asserted);
    }
    uint32_t status() override
    {
        times.push_back(m_clock->now());
        return RecordingLines::status();
    }
    std::vector<std::chrono::nanoseconds> times;

private:
    std::shared_ptr<const ManualClock> m_clock;
};

// The cable test, the recovery clocks and the whole bus check wait at least
// a transaction's pause after every line call, also before the first
// I2C_Start (factor 0); the line sequence is the same, and the factor in
// force comes back.
TEST(CheckCable, EveryLineCallIsFollowedByATransactionsPause)
{
    const struct {
        const char *name;
        std::function<void(I2CBus &)> run;
    } checks[] = {
        {"cable test", [](I2CBus &bus) { bus.Check_Cable(); }},
        {"recovery", [](I2CBus &bus) { releaseBus(bus); }},
        {"bus check", [](I2CBus &bus) { checkBus(bus); }},
    };
    for (const auto &check : checks) {
        for (const int32_t factor : {0, 3, 10, 20}) {
            SCOPED_TRACE(std::string(check.name) + ", factor " + std::to_string(factor));
            RecordingBus untimed;
            check.run(untimed.bus());

            auto clock = std::make_shared<ManualClock>();
            auto lines = std::make_shared<TimedLines>(clock);
            I2CBus bus(nullptr);
            bus.setHandle(lines);
            bus.setPauseClock(clock);
            bus.Delay_Factor = factor;
            check.run(bus);
            EXPECT_EQ(bus.Delay_Factor, factor);
            EXPECT_EQ(lines->log(), untimed.lines().log());

            const std::chrono::nanoseconds least = bus.delayLength(std::max(factor, kStandardTiming.transferFactor));
            ASSERT_GE(lines->times.size(), 8u);
            for (size_t i = 1; i < lines->times.size(); ++i)
                EXPECT_GE(lines->times[i] - lines->times[i - 1], least) << "before call " << i;
            EXPECT_GE(clock->now() - lines->times.back(), least) << "after the last call";
        }
    }
}

} // namespace
