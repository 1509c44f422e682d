#include "chips/transfer.h"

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

} // namespace
