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
        std::function<void(I2CBus &)> run;
        QString transcript;
    } cases[] = {
        {"write", [](I2CBus &b) { writeTransfer(b, 0x40, {0x5A, 0x0F}); },
         lines({"START", "0x40 W ACK", "0x5A ACK", "0x0F ACK", "STOP"})},
        {"read", [](I2CBus &b) { readTransfer(b, 0x41, 2); },
         lines({"START", "0x41 R ACK", "READ 0xFF ACK", "READ 0xFF NACK", "STOP"})},
        {"register read with repeated start", [](I2CBus &b) { registerRead(b, 0x9E, 0x00, 2); },
         lines({"START", "0x9E W ACK", "0x00 ACK", "RESTART", "0x9F R ACK", "READ 0x19 ACK", "READ 0x00 NACK",
                "STOP"})},
        {"address probe of nobody", [](I2CBus &b) { writeTransfer(b, 0x50, {}); }, lines({"START", "0x50 W NACK", "STOP"})},
        {"write to nobody", [](I2CBus &b) { writeTransfer(b, 0x52, {0x01}); },
         lines({"START", "0x52 W NACK", "0x01 NACK", "STOP"})},
        {"read from nobody sees the released line", [](I2CBus &b) { readTransfer(b, 0x53, 2); },
         lines({"START", "0x53 R NACK", "READ 0xFF ACK", "READ 0xFF NACK", "STOP"})},
        {"stop on an idle bus", [](I2CBus &b) { b.I2C_Stop(); }, lines({"STOP"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus bus;
        bus->attach<SimIoExpander>(0x40);
        bus->attach<SimTemperatureSensor>(0x9E);
        c.run(bus.i2c);
        EXPECT_EQ(bus->transcript(), c.transcript);
    }
}

TEST(BusDecoder, NobodyAnsweringGivesNoAcknowledgeAndAllOnes)
{
    SimTestBus bus;
    bus.i2c.I2C_Start(10);
    bus.i2c.I2C_WriteByte(0x41);
    EXPECT_FALSE(bus.i2c.Ack_Received);
    EXPECT_EQ(bus.i2c.I2C_ReadByte_Ack(), 0xFF);
    EXPECT_EQ(bus.i2c.I2C_ReadByte_NoAck(), 0xFF);
    bus.i2c.I2C_Stop();
    EXPECT_TRUE(bus->sdaLevel());
    EXPECT_TRUE(bus->sclLevel());
}

// A start or stop made by hand after some data bits: SDA changes while SCL
// is high inside a byte.
TEST(BusDecoder, StartOrStopInsideAByteCutsTheByteShort)
{
    const struct {
        const char *name;
        std::function<void(I2CBus &)> condition;
        std::function<void(I2CBus &)> after;
        QString transcript;
        uint8_t latch;
    } cases[] = {
        {"stop after three bits", [](I2CBus &b) { b.I2C_Stop(); }, [](I2CBus &) {},
         lines({"START", "0x40 W ACK", "PARTIAL 101", "STOP"}), 0xFF},
        {"start after three bits, then a new transfer", [](I2CBus &b) { b.I2C_Start(10); },
         [](I2CBus &b) {
             b.I2C_WriteByte(0x40);
             b.I2C_WriteByte(0x33);
             b.I2C_Stop();
         },
         lines({"START", "0x40 W ACK", "PARTIAL 101", "RESTART", "0x40 W ACK", "0x33 ACK", "STOP"}), 0x33},
        {"SDA rising in the high phase of the fourth clock",
         [](I2CBus &b) {
             b.SCL_Low();
             b.SDA_Low();
             b.SCL_High();
             b.SDA_High();
         },
         [](I2CBus &) {}, lines({"START", "0x40 W ACK", "PARTIAL 101", "STOP"}), 0xFF},
        {"SDA falling in the high phase of the fourth clock",
         [](I2CBus &b) {
             b.SCL_Low();
             b.SDA_High();
             b.SCL_High();
             b.SDA_Low();
         },
         [](I2CBus &b) {
             b.SCL_Low();
             b.I2C_WriteByte(0x41);
             b.I2C_ReadByte_NoAck();
             b.I2C_Stop();
         },
         lines({"START", "0x40 W ACK", "PARTIAL 101", "RESTART", "0x41 R ACK", "READ 0xFF NACK", "STOP"}), 0xFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus bus;
        SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
        bus.i2c.I2C_Start(10);
        bus.i2c.I2C_WriteByte(0x40);
        bus.i2c.Send_One();
        bus.i2c.Send_Zero();
        bus.i2c.Send_One();
        c.condition(bus.i2c);
        c.after(bus.i2c);
        EXPECT_EQ(bus->transcript(), c.transcript);
        EXPECT_EQ(io.latch(), c.latch);
    }
}

TEST(BusDecoder, StartRightAfterStartAndStopRightAfterStart)
{
    SimTestBus bus;
    bus->attach<SimIoExpander>(0x40);
    bus.i2c.I2C_Start(10);
    bus.i2c.I2C_Start(10);
    bus.i2c.I2C_Stop();
    bus.i2c.I2C_Start(10);
    bus.i2c.SDA_High(); // SCL is low: a data change, no condition
    bus.i2c.SCL_High();
    bus.i2c.SDA_Low();  // start
    bus.i2c.SDA_High(); // stop, no clock in between
    EXPECT_EQ(bus->transcript(), lines({"START", "RESTART", "STOP", "START", "RESTART", "STOP"}));
}

TEST(BusDecoder, TranscriptCanBeClearedAndSwitchedOff)
{
    SimTestBus bus;
    writeTransfer(bus.i2c, 0x40, {});
    bus->clearTranscript();
    EXPECT_EQ(bus->transcript(), QString());
    bus->setRecording(false);
    writeTransfer(bus.i2c, 0x40, {});
    EXPECT_TRUE(bus->rawEvents().empty());
    bus->setRecording(true);
    writeTransfer(bus.i2c, 0x42, {});
    EXPECT_EQ(bus->events(), QStringList({"START", "0x42 W NACK", "STOP"}));
}

TEST(BusDecoder, RecordsReceivedBytesPerChip)
{
    SimTestBus bus;
    SimIoExpander &a = bus->attach<SimIoExpander>(0x40);
    SimIoExpander &b = bus->attach<SimIoExpander>(0x4E);
    writeTransfer(bus.i2c, 0x40, {1, 2});
    writeTransfer(bus.i2c, 0x4E, {3});
    writeTransfer(bus.i2c, 0x44, {4});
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
    bus.i2c.SDA_Low();
    EXPECT_EQ(bus->status(), 0u);
    EXPECT_TRUE(bus->masterSda());
}

} // namespace
