// The decoder against the driver's transfers and against awkward shapes:
// repeated starts, conditions inside a byte, nobody answering.

#include "sim/ioexpander.h"
#include "sim/temperaturesensor.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(BusDecoder, DecodesTheDriversTransferShapes)
{
    const struct {
        const char *name;
        std::function<void()> run;
        QString transcript;
    } cases[] = {
        {"write", [] { writeTransfer(0x40, {0x5A, 0x0F}); },
         lines({"START", "0x40 W ACK", "0x5A ACK", "0x0F ACK", "STOP"})},
        {"read", [] { readTransfer(0x41, 2); },
         lines({"START", "0x41 R ACK", "READ 0xFF ACK", "READ 0xFF NACK", "STOP"})},
        {"register read with repeated start", [] { registerRead(0x9E, 0x00, 2); },
         lines({"START", "0x9E W ACK", "0x00 ACK", "RESTART", "0x9F R ACK", "READ 0x19 ACK", "READ 0x00 NACK",
                "STOP"})},
        {"address probe of nobody", [] { writeTransfer(0x50, {}); }, lines({"START", "0x50 W NACK", "STOP"})},
        {"write to nobody", [] { writeTransfer(0x52, {0x01}); },
         lines({"START", "0x52 W NACK", "0x01 NACK", "STOP"})},
        {"read from nobody sees the released line", [] { readTransfer(0x53, 2); },
         lines({"START", "0x53 R NACK", "READ 0xFF ACK", "READ 0xFF NACK", "STOP"})},
        {"stop on an idle bus", [] { I2C_Stop(); }, lines({"STOP"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus bus;
        bus->attach<SimIoExpander>(0x40);
        bus->attach<SimTemperatureSensor>(0x9E);
        c.run();
        EXPECT_EQ(bus->transcript(), c.transcript);
    }
}

TEST(BusDecoder, NobodyAnsweringGivesNoAcknowledgeAndAllOnes)
{
    SimTestBus bus;
    I2C_Start(10);
    I2C_WriteByte(0x41);
    EXPECT_FALSE(bus.i2c.Ack_Received);
    EXPECT_EQ(I2C_ReadByte_Ack(), 0xFF);
    EXPECT_EQ(I2C_ReadByte_NoAck(), 0xFF);
    I2C_Stop();
    EXPECT_TRUE(bus->sdaLevel());
    EXPECT_TRUE(bus->sclLevel());
}

// A start or stop made by hand after some data bits: SDA changes while SCL
// is high inside a byte.
TEST(BusDecoder, StartOrStopInsideAByteCutsTheByteShort)
{
    const struct {
        const char *name;
        std::function<void()> condition;
        std::function<void()> after;
        QString transcript;
        uint8_t latch;
    } cases[] = {
        {"stop after three bits", [] { I2C_Stop(); }, [] {},
         lines({"START", "0x40 W ACK", "PARTIAL 101", "STOP"}), 0xFF},
        {"start after three bits, then a new transfer", [] { I2C_Start(10); },
         [] {
             I2C_WriteByte(0x40);
             I2C_WriteByte(0x33);
             I2C_Stop();
         },
         lines({"START", "0x40 W ACK", "PARTIAL 101", "RESTART", "0x40 W ACK", "0x33 ACK", "STOP"}), 0x33},
        {"SDA rising in the high phase of the fourth clock",
         [] {
             SCL_Low();
             SDA_Low();
             SCL_High();
             SDA_High();
         },
         [] {}, lines({"START", "0x40 W ACK", "PARTIAL 101", "STOP"}), 0xFF},
        {"SDA falling in the high phase of the fourth clock",
         [] {
             SCL_Low();
             SDA_High();
             SCL_High();
             SDA_Low();
         },
         [] {
             SCL_Low();
             I2C_WriteByte(0x41);
             I2C_ReadByte_NoAck();
             I2C_Stop();
         },
         lines({"START", "0x40 W ACK", "PARTIAL 101", "RESTART", "0x41 R ACK", "READ 0xFF NACK", "STOP"}), 0xFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus bus;
        SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
        I2C_Start(10);
        I2C_WriteByte(0x40);
        Send_One();
        Send_Zero();
        Send_One();
        c.condition();
        c.after();
        EXPECT_EQ(bus->transcript(), c.transcript);
        EXPECT_EQ(io.latch(), c.latch);
    }
}

TEST(BusDecoder, StartRightAfterStartAndStopRightAfterStart)
{
    SimTestBus bus;
    bus->attach<SimIoExpander>(0x40);
    I2C_Start(10);
    I2C_Start(10);
    I2C_Stop();
    I2C_Start(10);
    SDA_High(); // SCL is low: a data change, no condition
    SCL_High();
    SDA_Low();  // start
    SDA_High(); // stop, no clock in between
    EXPECT_EQ(bus->transcript(), lines({"START", "RESTART", "STOP", "START", "RESTART", "STOP"}));
}

TEST(BusDecoder, TranscriptCanBeClearedAndSwitchedOff)
{
    SimTestBus bus;
    writeTransfer(0x40, {});
    bus->clearTranscript();
    EXPECT_EQ(bus->transcript(), QString());
    bus->setRecording(false);
    writeTransfer(0x40, {});
    EXPECT_TRUE(bus->rawEvents().empty());
    bus->setRecording(true);
    writeTransfer(0x42, {});
    EXPECT_EQ(bus->events(), QStringList({"START", "0x42 W NACK", "STOP"}));
}

TEST(BusDecoder, RecordsReceivedBytesPerChip)
{
    SimTestBus bus;
    SimIoExpander &a = bus->attach<SimIoExpander>(0x40);
    SimIoExpander &b = bus->attach<SimIoExpander>(0x4E);
    writeTransfer(0x40, {1, 2});
    writeTransfer(0x4E, {3});
    writeTransfer(0x44, {4});
    EXPECT_EQ(a.received(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(b.received(), QByteArray("\x03", 1));
    a.clearReceived();
    EXPECT_TRUE(a.received().isEmpty());
}

TEST(SimulatedBus, AttachRefusesWrongPlaces)
{
    SimulatedBus bus;
    bus.attach<SimIoExpander>(0x40);
    EXPECT_THROW(bus.attach<SimIoExpander>(0x40), std::invalid_argument);
    EXPECT_THROW(bus.attach<SimIoExpander>(0x41), std::invalid_argument);
    EXPECT_THROW(bus.attach<SimIoExpander>(0x50), std::invalid_argument);
    EXPECT_EQ(bus.attachRefusal(0x50, SimIoExpander()),
              QStringLiteral("der PCF8574 kann nur an den geraden Adressen 0x40 bis 0x4E sitzen, nicht an 0x50"));
    EXPECT_NE(bus.chip<SimIoExpander>(0x40), nullptr);
    EXPECT_EQ(bus.chip<SimTemperatureSensor>(0x40), nullptr);
    EXPECT_EQ(bus.chip(0x42), nullptr);
    bus.detach(0x40);
    EXPECT_EQ(bus.chip(0x40), nullptr);
}

TEST(SimulatedBus, ClosedLinesAreDead)
{
    SimTestBus bus;
    bus->close();
    SDA_Low();
    EXPECT_EQ(bus->status(), 0u);
    EXPECT_TRUE(bus->masterSda());
}

} // namespace
