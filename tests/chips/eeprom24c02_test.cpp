// The EEPROM's transactions on the simulated 24C02: the contents read from
// word address 0, and the test pattern with acknowledge polling through the
// write cycle, on the test's manual clock.

#include "chips/eeprom24c02.h"

#include "sim/eeprom.h"
#include "tests/chips/manualpollclock.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>

namespace ee = chips::eeprom24c02;
using chips::Nack;
using chips::Outcome;
using namespace std::chrono_literals;

namespace {

class Eeprom24c02 : public ::testing::Test {
protected:
    SimTestBus bus;
    ManualPollClockScope pollClock{bus.i2c, bus.clock};
};

QByteArray counting()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(255 - i));
    return bytes;
}

QStringList polls(int refused, bool answered)
{
    QStringList events;
    for (int i = 0; i < refused; ++i)
        events << "START" << "0xA0 W NACK" << "STOP";
    if (answered)
        events << "START" << "0xA0 W ACK" << "STOP";
    return events;
}

QStringList write(std::initializer_list<const char *> bytes)
{
    QStringList events{"START", "0xA0 W ACK"};
    for (const char *b : bytes)
        events << QString::fromLatin1(b);
    events << "STOP";
    return events;
}

} // namespace

TEST_F(Eeprom24c02, ReadsTheWholeContentsFromWordAddressZero)
{
    SimEeprom &chip = bus->attach<SimEeprom>(0xA0);
    chip.load(0, counting());
    std::vector<std::pair<int, int>> progress;
    const Outcome read = ee::readContents(bus.i2c, [&](int done, int total) { progress.emplace_back(done, total); });

    ASSERT_TRUE(read.ok());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(read.bytes.data()), qsizetype(read.bytes.size())),
              counting());
    const QStringList events = bus->events();
    ASSERT_EQ(events.size(), 4 + 2 + 256 + 1);
    EXPECT_EQ(events.mid(0, 7), QStringList({"START", "0xA0 W ACK", "0x00 ACK", "STOP", "START",
                                             "0xA1 R ACK", "READ 0xFF ACK"}));
    EXPECT_EQ(events.mid(events.size() - 3),
              QStringList({"READ 0x01 ACK", "READ 0x00 NACK", "STOP"}));

    ASSERT_EQ(progress.size(), 16u);
    for (size_t i = 0; i < progress.size(); ++i)
        EXPECT_EQ(progress[i], std::make_pair(int(16 * (i + 1)), 256));
}

TEST_F(Eeprom24c02, AReadThatIsNotAnsweredReadsNothing)
{
    const struct {
        const char *name;
        int vanishAfter; // 0: no chip at all
        Nack nack;
        QStringList transcript;
    } cases[] = {
        {"no chip", 0, Nack::Address, {"START", "0xA0 W NACK", "STOP"}},
        {"gone before the word address", 1, Nack::Data, {"START", "0xA0 W ACK", "0x00 NACK", "STOP"}},
        {"gone before the read address", 2, Nack::ReadAddress,
         {"START", "0xA0 W ACK", "0x00 ACK", "STOP", "START", "0xA1 R NACK", "STOP"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus fresh;
        if (c.vanishAfter > 0) {
            fresh->attach<SimEeprom>(0xA0);
            fresh->vanishAfter(0xA0, c.vanishAfter);
        }
        const Outcome read = ee::readContents(fresh.i2c);
        EXPECT_EQ(read.nack, c.nack);
        EXPECT_TRUE(read.bytes.empty());
        EXPECT_EQ(fresh->events(), c.transcript);
    }
}

TEST_F(Eeprom24c02, PatternWaitsOutEachWriteCycleWithinTheBound)
{
    const struct {
        std::chrono::milliseconds cycle;
        int refusedPolls; // once a millisecond until the cycle is over
    } cases[] = {{0ms, 0}, {5ms, 5}, {20ms, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cycle.count());
        SimTestBus fresh;
        ManualPollClockScope clock(fresh.i2c, fresh.clock);
        SimEeprom &chip = fresh->attach<SimEeprom>(0xA0);
        chip.setWriteCycle(c.cycle);

        const Outcome written = ee::writeTestPattern(fresh.i2c);
        ASSERT_TRUE(written.ok());
        EXPECT_EQ(chip.contents().left(8), QByteArray("\x01\x01\x01\x01\x04\x04\x04\xFF", 8));
        EXPECT_EQ(chip.writeCycles(), 2);
        EXPECT_FALSE(chip.busy());
        EXPECT_EQ(chip.received(), QByteArray("\x00\x01\x01\x01\x01\x04\x04\x04\x04", 9));
        EXPECT_EQ(fresh->events(), write({"0x00 ACK", "0x01 ACK", "0x01 ACK", "0x01 ACK", "0x01 ACK"})
                                       + polls(c.refusedPolls, true)
                                       + write({"0x04 ACK", "0x04 ACK", "0x04 ACK", "0x04 ACK"})
                                       + polls(c.refusedPolls, true));
    }
}

TEST_F(Eeprom24c02, AChipThatStaysBusyBeyondTheBoundIsAnAddressFault)
{
    SimEeprom &chip = bus->attach<SimEeprom>(0xA0);
    chip.setWriteCycle(21ms);
    const Outcome written = ee::writeTestPattern(bus.i2c);
    EXPECT_EQ(written.nack, Nack::Address);
    // 20 ms of refused polls, the last at the bound; the second write never went out.
    EXPECT_EQ(bus->events(), write({"0x00 ACK", "0x01 ACK", "0x01 ACK", "0x01 ACK", "0x01 ACK"})
                                 + polls(21, false));
    EXPECT_EQ(bus.clock->now(), std::chrono::nanoseconds(20ms));
    EXPECT_EQ(chip.writeCycles(), 1);
}

TEST_F(Eeprom24c02, PatternFaultsNameTheirByte)
{
    const struct {
        const char *name;
        int vanishAfter; // 0: no chip at all
        Nack nack;
        int dataIndex;
    } cases[] = {
        {"no chip", 0, Nack::Address, -1},
        {"word address refused", 1, Nack::Data, 0},
        {"third pattern byte refused", 4, Nack::Data, 3},
        // first write (6), its poll (1), the second address and word address
        {"second write's first pattern byte refused", 9, Nack::Data, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus fresh;
        ManualPollClockScope clock(fresh.i2c, fresh.clock);
        if (c.vanishAfter > 0) {
            fresh->attach<SimEeprom>(0xA0).setWriteCycle(0ms);
            fresh->vanishAfter(0xA0, c.vanishAfter);
        }
        const Outcome written = ee::writeTestPattern(fresh.i2c);
        EXPECT_EQ(written.nack, c.nack);
        EXPECT_EQ(written.dataIndex, c.dataIndex);
        EXPECT_EQ(fresh->events().last(), "STOP");
    }
}
