#include "chips/lm75.h"

#include "sim/temperaturesensor.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>

namespace lm75 = chips::lm75;
using chips::Nack;

TEST(Lm75, RegisterBytesAreTwosComplementHalfDegrees)
{
    const struct {
        uint8_t msb, lsb;
        double degrees;
    } cases[] = {
        {0x19, 0x00, 25},    {0x19, 0x80, 25.5}, {0x00, 0x80, 0.5},  {0x00, 0x00, 0},
        {0xFF, 0x80, -0.5},  {0xFF, 0x00, -1},   {0xE7, 0x00, -25},  {0xC9, 0x00, -55},
        {0x7D, 0x00, 125},   {0x7F, 0x80, 127.5}, {0x80, 0x00, -128}, {0x81, 0x80, -126.5},
        {0x19, 0x7F, 25},    {0xFF, 0xFF, -0.5},  // the low seven bits carry nothing
    };
    for (const auto &c : cases)
        EXPECT_EQ(lm75::toDegrees(c.msb, c.lsb), c.degrees) << std::hex << int(c.msb) << ' ' << int(c.lsb);
}

TEST(Lm75, AgreesWithTheSensorOverItsWholeRange)
{
    for (int halves = 2 * lm75::kLowestDegrees; halves <= 2 * lm75::kHighestDegrees; ++halves) {
        const double degrees = halves / 2.0;
        const uint16_t word = SimTemperatureSensor::toRegister(degrees);
        EXPECT_EQ(lm75::toDegrees(uint8_t(word >> 8), uint8_t(word)), degrees);
        if (halves % 2 == 0) {
            const auto bytes = lm75::thresholdBytes(int(degrees));
            EXPECT_EQ(uint16_t(bytes[0] << 8 | bytes[1]), word) << degrees;
        }
    }
}

TEST(Lm75, ThresholdAndConfigurationBytes)
{
    const struct {
        int degrees;
        uint8_t msb;
    } thresholds[] = {{75, 0x4B}, {-10, 0xF6}, {-55, 0xC9}, {125, 0x7D}, {0, 0x00}, {-1, 0xFF}};
    for (const auto &t : thresholds)
        EXPECT_EQ(lm75::thresholdBytes(t.degrees), (std::array<uint8_t, 2>{t.msb, 0x00})) << t.degrees;

    const struct {
        bool shutdown, interrupt, polarity;
        int queue;
        uint8_t byte;
    } configs[] = {
        {false, false, false, 0, 0},  {true, true, true, 3, 31}, {false, true, false, 2, 18},
        {true, false, false, 1, 9},   {false, false, true, 0, 4},
    };
    for (const auto &c : configs)
        EXPECT_EQ(lm75::configurationByte(c.shutdown, c.interrupt, c.polarity, c.queue), c.byte) << int(c.byte);
}

TEST(Lm75, RegisterReadWithRepeatedStart)
{
    SimTestBus bus;
    auto &sensor = bus->attach<SimTemperatureSensor>(0x9E);
    sensor.setTemperature(-0.5);
    const chips::Outcome read = lm75::readRegister(bus.i2c, 0x9E, lm75::kTemperature);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.bytes, (std::vector<uint8_t>{0xFF, 0x80}));
    EXPECT_EQ(bus->transcript(), lines({"START", "0x9E W ACK", "0x00 ACK", "RESTART", "0x9F R ACK", "READ 0xFF ACK",
                                        "READ 0x80 NACK", "STOP"}));

    const chips::Outcome alarm = lm75::readRegister(bus.i2c, 0x9E, lm75::kOverTemperature);
    ASSERT_TRUE(alarm.ok());
    EXPECT_EQ(lm75::toDegrees(alarm.bytes[0], alarm.bytes[1]), 80);
}

TEST(Lm75, WritesReachTheirRegisters)
{
    SimTestBus bus;
    auto &sensor = bus->attach<SimTemperatureSensor>(0x90);
    ASSERT_TRUE(lm75::writeThreshold(bus.i2c, 0x90, lm75::kHysteresis, lm75::thresholdBytes(-10)).ok());
    ASSERT_TRUE(lm75::writeThreshold(bus.i2c, 0x90, lm75::kOverTemperature, lm75::thresholdBytes(-55)).ok());
    EXPECT_EQ(sensor.hysteresis(), -10);
    EXPECT_EQ(sensor.overTemperature(), -55);
    ASSERT_TRUE(lm75::writeConfiguration(bus.i2c, 0x90, 0x1A).ok());
    EXPECT_EQ(sensor.configuration(), 0x1A);
    EXPECT_EQ(sensor.received(), QByteArray("\x02\xF6\x00\x03\xC9\x00\x01\x1A", 8));
}

TEST(Lm75, EachMissingAcknowledgeEndsTheTransfer)
{
    SimTestBus bus;
    EXPECT_EQ(lm75::readRegister(bus.i2c, 0x9E, 0).nack, Nack::Address);
    EXPECT_EQ(lm75::writeConfiguration(bus.i2c, 0x9E, 0).nack, Nack::Address);
    EXPECT_EQ(bus->transcript(), lines({"START", "0x9E W NACK", "STOP", "START", "0x9E W NACK", "STOP"}));

    bus->attach<SimTemperatureSensor>(0x9E);
    bus->vanishAfter(0x9E, 1);
    bus->clearTranscript();
    chips::Outcome out = lm75::readRegister(bus.i2c, 0x9E, 0);
    EXPECT_EQ(out.nack, Nack::Data);
    EXPECT_EQ(out.dataIndex, 0);
    EXPECT_EQ(bus->transcript(), lines({"START", "0x9E W ACK", "0x00 NACK", "STOP"}));

    bus->setChipPresent(0x9E, true);
    bus->vanishAfter(0x9E, 2);
    bus->clearTranscript();
    out = lm75::readRegister(bus.i2c, 0x9E, 0);
    EXPECT_EQ(out.nack, Nack::ReadAddress);
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_EQ(bus->transcript(), lines({"START", "0x9E W ACK", "0x00 ACK", "RESTART", "0x9F R NACK", "STOP"}));

    bus->setChipPresent(0x9E, true);
    bus->vanishAfter(0x9E, 3); // address, pointer, MSB
    out = lm75::writeThreshold(bus.i2c, 0x9E, lm75::kOverTemperature, lm75::thresholdBytes(75));
    EXPECT_EQ(out.nack, Nack::Data);
    EXPECT_EQ(out.dataIndex, 2);
}
