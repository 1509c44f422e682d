#include "chips/pcf8576.h"

#include "sim/lcddriver.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>

namespace lcd = chips::pcf8576;
using chips::Nack;

TEST(Pcf8576, ModeSetAndBlinkBytes)
{
    const struct {
        int drive;
        bool halfBias, enabled, powerSaving;
        uint8_t byte;
    } modes[] = {
        {0, false, true, false, 0xC8}, // the page's initial settings
        {1, true, false, true, 0xD5},
        {2, false, false, false, 0xC2},
        {3, true, true, true, 0xDF},
        {0, false, false, false, 0xC0},
    };
    for (const auto &m : modes)
        EXPECT_EQ(lcd::modeSetByte(m.drive, m.halfBias, m.enabled, m.powerSaving), m.byte) << int(m.byte);

    const struct {
        int frequency;
        bool alternation;
        uint8_t byte;
    } blinks[] = {{0, false, 0xF0}, {3, true, 0xF7}, {1, false, 0xF1}, {2, true, 0xF6}};
    for (const auto &b : blinks)
        EXPECT_EQ(lcd::blinkByte(b.frequency, b.alternation), b.byte) << int(b.byte);

    EXPECT_EQ(lcd::commandBytes(0xC8, 0xF0), (std::array<uint8_t, 4>{0xE0, 0xC8, 0xF0, 0x00}));
}

TEST(Pcf8576, SymbolBytes)
{
    const std::array<bool, 8> none{};
    const std::array<bool, 8> second{false, true};
    const std::array<bool, 8> seventh{false, false, false, false, false, false, true};
    const std::array<bool, 8> all{true, true, true, true, true, true, true, true};
    EXPECT_EQ(lcd::symbolByte(none), 0);
    EXPECT_EQ(lcd::symbolByte(second), 2);
    EXPECT_EQ(lcd::symbolByte(seventh), 64);
    EXPECT_EQ(lcd::symbolByte(all), 255);
}

TEST(Pcf8576, DisplayBytesRightAlignTheText)
{
    const lcd::SegmentPair a{0xB8, 0x8D}, b{0x0D, 0xBD};
    using Bytes = std::array<uint8_t, lcd::kDisplayBytes>;

    const std::vector<lcd::SegmentPair> ab{a, b};
    EXPECT_EQ(lcd::displayBytes(ab, 0x02, 0x40),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xB8, 0x8D, 0x0D, 0xBD, 0x02, 0x40}));
    EXPECT_EQ(lcd::displayBytes({}, 0x11, 0x22), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x22}));

    std::vector<lcd::SegmentPair> ten(10);
    for (size_t i = 0; i < ten.size(); ++i)
        ten[i] = {uint8_t(i + 1), uint8_t(0x10 * (i + 1))};
    EXPECT_EQ(lcd::displayBytes(ten, 0, 0), (Bytes{1, 0x10, 2, 0x20, 3, 0x30, 4, 0x40, 5, 0x50, 6, 0x60, 7, 0x70,
                                                   8, 0x80, 0, 0}));
}

TEST(Pcf8576, OneFrameSetsTheDriverAndItsRam)
{
    SimTestBus bus;
    auto &driver = bus->attach<SimLcdDriver>(0x70);
    const auto commands = lcd::commandBytes(lcd::modeSetByte(1, true, true, false), lcd::blinkByte(2, true));
    const std::vector<lcd::SegmentPair> one{{0x00, 0x09}};
    const auto display = lcd::displayBytes(one, 0x81, 0x42);
    ASSERT_TRUE(lcd::sendFrame(bus.i2c, 0x70, commands, display).ok());
    EXPECT_EQ(driver.driveMode(), SimLcdDriver::DriveMode::Static);
    EXPECT_TRUE(driver.halfBias());
    EXPECT_TRUE(driver.displayEnabled());
    EXPECT_EQ(driver.blinkFrequency(), 2);
    EXPECT_TRUE(driver.alternation());
    EXPECT_EQ(driver.commandCount(), 4);
    EXPECT_EQ(driver.dataByteCount(), lcd::kDisplayBytes);
    QByteArray expected("\xE0\xCD\xF6\x00", 4);
    for (uint8_t b : display)
        expected.append(char(b));
    EXPECT_EQ(driver.received(), expected);
}

TEST(Pcf8576, MissingDriverOrUnacknowledgedCommandEndsTheFrame)
{
    SimTestBus bus;
    const auto commands = lcd::commandBytes(0xC8, 0xF0);
    const auto display = lcd::displayBytes({}, 0, 0);
    EXPECT_EQ(lcd::sendFrame(bus.i2c, 0x70, commands, display).nack, Nack::Address);
    EXPECT_EQ(bus->transcript(), lines({"START", "0x70 W NACK", "STOP"}));

    bus->attach<SimLcdDriver>(0x70);
    bus->vanishAfter(0x70, 2); // the address and E0 go through
    bus->clearTranscript();
    const chips::Outcome out = lcd::sendFrame(bus.i2c, 0x70, commands, display);
    EXPECT_EQ(out.nack, Nack::Data);
    EXPECT_EQ(out.dataIndex, 1);
    EXPECT_EQ(bus->transcript(), lines({"START", "0x70 W ACK", "0xE0 ACK", "0xC8 NACK", "STOP"}));
}

TEST(Pcf8576, UnacknowledgedDisplayBytesAreSentAnyway)
{
    // A driver whose subaddress the counter does not select takes no data.
    SimTestBus bus;
    bus->attach<SimLcdDriver>(0x70).setHardwareSubaddress(1);
    const auto display = lcd::displayBytes({}, 0, 0);
    EXPECT_TRUE(lcd::sendFrame(bus.i2c, 0x70, lcd::commandBytes(0xC8, 0xF0), display).ok());
    EXPECT_EQ(bus->events().count(QStringLiteral("0x00 NACK")), lcd::kDisplayBytes);
    EXPECT_EQ(bus->events().last(), QStringLiteral("STOP"));
}
