#include "chips/transfer.h"

#include "bus/buscheck.h"
#include "chips/pcf8576.h"
#include "sim/eeprom.h"
#include "sim/ioexpander.h"
#include "sim/lcddriver.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>

using chips::Nack;
using chips::Outcome;

TEST(Transfer, WriteStopsAtTheFirstUnacknowledgedByte)
{
    SimTestBus bus;
    const std::vector<uint8_t> data{0x12, 0x34};

    const Outcome missing = chips::writeTransfer(bus.i2c, 0x42, data);
    EXPECT_EQ(missing.nack, Nack::Address);
    EXPECT_EQ(bus->transcript(), lines({"START", "0x42 W NACK", "STOP"}));

    bus->clearTranscript();
    bus->attach<SimIoExpander>(0x40);
    const Outcome sent = chips::writeTransfer(bus.i2c, 0x40, data);
    EXPECT_TRUE(sent.ok());
    EXPECT_EQ(bus->transcript(), lines({"START", "0x40 W ACK", "0x12 ACK", "0x34 ACK", "STOP"}));
}

TEST(Transfer, ReadAcknowledgesAllButTheLastByte)
{
    SimTestBus bus;
    bus->attach<SimEeprom>(0xA0);
    const Outcome read = chips::readTransfer(bus.i2c, 0xA0, 2);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.bytes.size(), 2u);
    EXPECT_EQ(bus->transcript(), lines({"START", "0xA1 R ACK", "READ 0xFF ACK", "READ 0xFF NACK", "STOP"}));

    bus->clearTranscript();
    const Outcome missing = chips::readTransfer(bus.i2c, 0xA2, 2);
    EXPECT_EQ(missing.nack, Nack::ReadAddress);
    EXPECT_TRUE(missing.bytes.empty());
    EXPECT_EQ(bus->transcript(), lines({"START", "0xA3 R NACK", "STOP"}));
}

namespace {

using chips::Message;

TEST(MessageTransfer, MessagesAreJoinedByRepeatedStartsAndEndInOneStop)
{
    SimTestBus bus;
    bus->attach<SimEeprom>(0xA0);
    const uint8_t pointer[] = {0x00};
    const Message messages[] = {Message::writeTo(0xA0, pointer), Message::readFrom(0xA0, 2), Message::readFrom(0xA0, 1)};
    const Outcome out = chips::transfer(bus.i2c, messages);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.bytes, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(bus->transcript(), lines({"START", "0xA0 W ACK", "0x00 ACK", "RESTART", "0xA1 R ACK", "READ 0xFF ACK",
                                        "READ 0xFF NACK", "RESTART", "0xA1 R ACK", "READ 0xFF NACK", "STOP"}));
}

TEST(MessageTransfer, TheFirstUnacknowledgedByteEndsItAndIsNamed)
{
    const struct {
        const char *what;
        std::vector<Message> messages;
        Nack nack;
        int message;
        int dataIndex;
        QString transcript;
    } cases[] = {
        {"a read address", {Message::readFrom(0xA0, 1), Message::readFrom(0xA2, 1)}, Nack::ReadAddress, 1, -1,
         lines({"START", "0xA1 R ACK", "READ 0xFF NACK", "RESTART", "0xA3 R NACK", "STOP"})},
        {"a write address", {Message::writeTo(0x44, std::vector<uint8_t>{1})}, Nack::Address, 0, -1,
         lines({"START", "0x44 W NACK", "STOP"})},
        // The LCD driver, as subaddress 1 chosen by 0x61, refuses the display byte.
        {"a data byte", {Message::writeTo(0x70, std::vector<uint8_t>{0x61, 0x55, 0x66})}, Nack::Data, 0, 1,
         lines({"START", "0x70 W ACK", "0x61 ACK", "0x55 NACK", "STOP"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SimTestBus bus;
        bus->attach<SimEeprom>(0xA0);
        bus->attach<SimLcdDriver>(0x70);
        const Outcome out = chips::transfer(bus.i2c, c.messages);
        EXPECT_EQ(out.nack, c.nack);
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(out.dataIndex, c.dataIndex);
        EXPECT_TRUE(out.bytes.empty()) << "nothing is read when a byte went unacknowledged";
        EXPECT_EQ(bus->transcript(), c.transcript);
    }
}

TEST(MessageTransfer, AStopRequestEndsAReadWithItsNextByteAndAStop)
{
    SimTestBus bus;
    bus->attach<SimEeprom>(0xA0);
    int seen = 0;
    const Message read = Message::readFrom(0xA0, 8);
    const Outcome out = chips::transfer(bus.i2c, std::span(&read, 1), [&seen](int done, int) {
        if (++seen == 2)
            chips::requestStop();
        (void)done;
    }, 1);
    chips::clearStopRequest();
    EXPECT_TRUE(out.interrupted);
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.bytes.size(), 3u);
    EXPECT_EQ(bus->transcript(),
              lines({"START", "0xA1 R ACK", "READ 0xFF ACK", "READ 0xFF ACK", "READ 0xFF NACK", "STOP"}));
}

TEST(MessageTransfer, AProbeOfAReadAddressEndsTheReadItBegins)
{
    SimTestBus bus;
    bus->attach<SimEeprom>(0xA0);
    EXPECT_TRUE(chips::probe(bus.i2c, 0xA0));
    EXPECT_TRUE(chips::probe(bus.i2c, 0xA1));
    EXPECT_FALSE(chips::probe(bus.i2c, 0xA3));
    EXPECT_EQ(bus->transcript(), lines({"START", "0xA0 W ACK", "STOP", "START", "0xA1 R ACK", "READ 0xFF NACK", "STOP",
                                        "START", "0xA3 R NACK", "STOP"}));
}

// The lean engine sends what the line and bit operations send, byte for byte and
// acknowledge for acknowledge, and gets the same answers: written, read,
// refused, joined by repeated starts, a probe, a frame of the LCD driver.
TEST(MessageTransfer, BothEnginesPutTheSameEventsOnTheBus)
{
    const uint8_t pointer[] = {0x10};
    const uint8_t page[] = {0x20, 0x00, 0xFF, 0x5A, 0xA5, 0x01, 0x80, 0x7E, 0x81};
    const std::vector<std::vector<Message>> cases{
        {Message::writeTo(0xA0, page)},
        {Message::writeTo(0xA0, pointer), Message::readFrom(0xA0, 12)},
        {Message::writeTo(0xA0, pointer), Message::readFrom(0xA0, 1), Message::writeTo(0x40, page)},
        {Message::readFrom(0xA2, 3)},
        {Message::writeTo(0x40, page), Message::readFrom(0x40, 2)},
    };
    auto run = [&](bool lean) {
        SimTestBus bus;
        bus.i2c.setLeanTransfers(lean);
        SimEeprom &eeprom = bus->attach<SimEeprom>(0xA0);
        QByteArray cells(256, 0);
        for (int i = 0; i < 256; ++i)
            cells[i] = char(i * 37 + 11);
        eeprom.load(0, cells);
        bus->attach<SimIoExpander>(0x40);
        bus->attach<SimLcdDriver>(0x70);
        std::vector<Outcome> outcomes;
        for (const auto &messages : cases) {
            outcomes.push_back(chips::transfer(bus.i2c, messages));
            bus.clock->advance(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(chips::probe(bus.i2c, 0xA1));
        EXPECT_FALSE(chips::probe(bus.i2c, 0xA4));
        const uint8_t commands[] = {0xC8, 0x80};
        EXPECT_TRUE(chips::pcf8576::sendFrame(bus.i2c, 0x70, commands, page).ok());
        return std::pair(bus->transcript(), outcomes);
    };
    const auto [given, givenOutcomes] = run(false);
    const auto [lean, leanOutcomes] = run(true);
    EXPECT_EQ(lean, given);
    ASSERT_EQ(leanOutcomes.size(), givenOutcomes.size());
    for (size_t i = 0; i < givenOutcomes.size(); ++i) {
        EXPECT_EQ(leanOutcomes[i].bytes, givenOutcomes[i].bytes) << i;
        EXPECT_EQ(leanOutcomes[i].nack, givenOutcomes[i].nack) << i;
        EXPECT_EQ(leanOutcomes[i].message, givenOutcomes[i].message) << i;
    }
    EXPECT_TRUE(given.contains("READ 0x5B ACK")); // the cell at 0x10
}

} // namespace

// --- The released bus after a read, and inputs that lag ----------------------

namespace {

using namespace std::chrono_literals;

// On a bus whose SDA is stuck low every address seems acknowledged and every
// byte reads 0: the read after the stop shows it, and nothing read counts.
TEST(ReleasedBus, DataCountOnlyWhenTheBusReadsReleasedAfterTheStop)
{
    const struct {
        BusFault fault;
        std::optional<BusLine> held;
    } cases[] = {{BusFault::None, std::nullopt}, {BusFault::SdaStuckLow, BusLine::Sda}};
    for (const auto &c : cases) {
        SimTestBus bus;
        bus->attach<SimEeprom>(0xA0);
        bus->setFault(c.fault);
        const Outcome read = chips::readTransfer(bus.i2c, 0xA0, 2);
        EXPECT_EQ(read.heldLine, c.held);
        EXPECT_EQ(read.ok(), !c.held);
        EXPECT_EQ(read.bytes.size(), c.held ? 0u : 2u);
    }
}

// The simulated bus's line calls, each as one entry.
class LoggedLines : public ModemLines {
public:
    explicit LoggedLines(SimulatedBus &bus) : m_bus(bus) {}
    void setOutput(ModemOutput line, bool asserted) override
    {
        log << QStringLiteral("%1 %2").arg(line == ModemOutput::Dtr ? "SDA" : "SCL", asserted ? "high" : "low");
        m_bus.setOutput(line, asserted);
    }
    uint32_t status() override
    {
        const uint32_t s = m_bus.status();
        log << QStringLiteral("sense SDA=%1 SCL=%2").arg(s & ModemStatus::Cts ? 1 : 0).arg(s & ModemStatus::Dcd ? 1 : 0);
        return s;
    }
    QStringList log;

private:
    SimulatedBus &m_bus;
};

// One status read after the stop of a transfer that read data; none after a
// write or a probe, whose sequences stay as they are.
TEST(ReleasedBus, OneStatusReadAfterTheStopOfARead)
{
    SimTestBus sim;
    sim->attach<SimIoExpander>(0x40);
    auto port = std::make_shared<LoggedLines>(*sim.bus);
    sim.i2c.setHandle(port);
    auto tail = [&] {
        const QStringList log = port->log;
        port->log.clear();
        return log.mid(log.size() - 5).join(QLatin1Char('\n'));
    };
    ASSERT_TRUE(chips::readTransfer(sim.i2c, 0x40, 1).ok());
    EXPECT_EQ(tail(), lines({"SCL low", "SDA low", "SCL high", "SDA high", "sense SDA=1 SCL=1"}));
    const uint8_t byte[] = {0x5A};
    ASSERT_TRUE(chips::writeTransfer(sim.i2c, 0x40, byte).ok());
    EXPECT_EQ(tail(), lines({"SDA low", "SCL low", "SDA low", "SCL high", "SDA high"}));
    ASSERT_TRUE(chips::probe(sim.i2c, 0x41));
    EXPECT_EQ(tail(), lines({"SCL low", "SCL low", "SDA low", "SCL high", "SDA high"}));
}

// Behind a converter whose status follows late, a read sampled by one status
// read each bit reads levels of the bit before; sampled after each clock
// edge has shown, it reads the chip's bytes. The cable test finds which.
TEST(LaggingInputs, TheCableTestSetsTheSamplerAndTheDataAreRight)
{
    SimTestBus bus;
    bus->attach<SimEeprom>(0xA0).load(0, QByteArray("\x42\x72\x65"));
    bus->setAdapter(AdapterKind::Cached);
    bus->setLag(1ms);
    EXPECT_EQ(bus.i2c.sampler().method, SampleMethod::SingleRead);
    const LineCheck check = cableCheck(bus.i2c);
    EXPECT_TRUE(check.ok());
    EXPECT_GT(check.lag, 0ns);
    EXPECT_LT(check.lag, bus.i2c.sampler().waitBound);
    EXPECT_EQ(bus.i2c.sampler().method, SampleMethod::AfterClockEdge);
    releaseBus(bus.i2c);
    const uint8_t pointer[] = {0x00};
    const Message messages[] = {Message::writeTo(0xA0, pointer), Message::readFrom(0xA0, 3)};
    const Outcome read = chips::transfer(bus.i2c, messages);
    ASSERT_TRUE(read.ok()) << int(read.nack);
    EXPECT_EQ(read.bytes, (std::vector<uint8_t>{0x42, 0x72, 0x65}));
    // Reopened, the port is sampled as designed again until its cable test.
    bus.i2c.setHandle(bus.bus);
    EXPECT_EQ(bus.i2c.sampler().method, SampleMethod::SingleRead);
}

// A wait for a clock edge that never shows ends at the bound (on the wait
// clock, here a manual one): the bus is faulted, naming the line, and no
// line call follows; the next cable test looks afresh.
TEST(LaggingInputs, AWaitEndsAtTheBoundOnTheWaitClock)
{
    SimTestBus bus;
    bus->attach<SimEeprom>(0xA0);
    bus->setAdapter(AdapterKind::Frozen);
    auto waitClock = std::make_shared<ManualClock>();
    bus.i2c.setPauseClock(waitClock);
    bus.i2c.setSampler({SampleMethod::AfterClockEdge, 50ms});
    const Outcome read = chips::readTransfer(bus.i2c, 0xA0, 2);
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.bytes.empty());
    ASSERT_TRUE(bus.i2c.fault().wait);
    EXPECT_EQ(bus.i2c.fault().wait.line, BusLine::Scl);
    EXPECT_FALSE(bus.i2c.fault().wait.high);
    EXPECT_GE(waitClock->now(), 50ms);
    EXPECT_LT(waitClock->now(), 51ms);
    EXPECT_TRUE(bus->transcript().isEmpty()) << "no clock ever reached the chips";
    EXPECT_FALSE(cableCheck(bus.i2c).ok());
    EXPECT_FALSE(bus.i2c.fault().wait) << "the cable test looked afresh";
}

} // namespace
