#include "chips/transfer.h"

#include "sim/eeprom.h"
#include "sim/ioexpander.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>

using chips::Nack;
using chips::Outcome;

TEST(Transfer, WriteStopsAtTheFirstUnacknowledgedByte)
{
    SimTestBus bus;
    const std::vector<uint8_t> data{0x12, 0x34};

    const Outcome missing = chips::writeTransfer(0x42, data);
    EXPECT_EQ(missing.nack, Nack::Address);
    EXPECT_EQ(bus->transcript(), lines({"START", "0x42 W NACK", "STOP"}));

    bus->clearTranscript();
    bus->attach<SimIoExpander>(0x40);
    const Outcome sent = chips::writeTransfer(0x40, data);
    EXPECT_TRUE(sent.ok());
    EXPECT_EQ(bus->transcript(), lines({"START", "0x40 W ACK", "0x12 ACK", "0x34 ACK", "STOP"}));
}

TEST(Transfer, ReadAcknowledgesAllButTheLastByte)
{
    SimTestBus bus;
    bus->attach<SimEeprom>(0xA0);
    const Outcome read = chips::readTransfer(0xA0, 2);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.bytes.size(), 2u);
    EXPECT_EQ(bus->transcript(), lines({"START", "0xA1 R ACK", "READ 0xFF ACK", "READ 0xFF NACK", "STOP"}));

    bus->clearTranscript();
    const Outcome missing = chips::readTransfer(0xA2, 2);
    EXPECT_EQ(missing.nack, Nack::ReadAddress);
    EXPECT_TRUE(missing.bytes.empty());
    EXPECT_EQ(bus->transcript(), lines({"START", "0xA3 R NACK", "STOP"}));
}
