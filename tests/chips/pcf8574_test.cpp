// The IO expander's transactions on the simulated PCF8574, and the pin
// conversions beside them.

#include "chips/pcf8574.h"

#include "sim/ioexpander.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>

namespace pcf = chips::pcf8574;
using chips::Nack;
using chips::Outcome;

namespace {

// "OIO-----": O an output that is set, o an output not set, I an input;
// pin 0 first.
std::array<pcf::Pin, pcf::kPins> pins(const char *layout)
{
    std::array<pcf::Pin, pcf::kPins> result{};
    for (int n = 0; n < pcf::kPins; ++n) {
        const char c = layout[n];
        result[size_t(n)] = {c == 'O' || c == 'o', c == 'O' || c == 'I'};
    }
    return result;
}

} // namespace

TEST(Pcf8574, OutputByteHasTheBitsOfTheSetOutputsOnly)
{
    const struct {
        const char *layout;
        uint8_t byte;
    } cases[] = {
        {"OOOOOOOO", 0xFF}, // every pin an output, every one set
        {"oooooooo", 0x00},
        {"IIIIIIII", 0x00}, // inputs give 0 bits whatever their box shows
        {"Oooooooo", 0x01}, // row 1 is bit 0
        {"oooooooO", 0x80}, // row 8 is bit 7
        {"OIOIoIOI", 0x45},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(pcf::outputByte(pins(c.layout)), c.byte);
    }
}

TEST(Pcf8574, PinBitsAndLowPins)
{
    const struct {
        int pin;
        uint8_t bit;
    } bits[] = {{0, 0x01}, {3, 0x08}, {7, 0x80}, {8, 0x00}, {-1, 0x00}};
    for (const auto &c : bits)
        EXPECT_EQ(pcf::pinBit(c.pin), c.bit) << c.pin;

    const struct {
        uint8_t value;
        const char *low; // pin 0 first: 'L' reads low
    } reads[] = {{0xFF, "--------"}, {0x00, "LLLLLLLL"}, {0x7F, "-------L"}, {0xFE, "L-------"},
                 {0xA5, "-L-LL-L-"}};
    for (const auto &c : reads) {
        for (int pin = 0; pin < pcf::kPins; ++pin)
            EXPECT_EQ(pcf::pinLow(c.value, pin), c.low[pin] == 'L') << int(c.value) << " pin " << pin;
    }
}

TEST(Pcf8574, WritePortLatchesTheByte)
{
    SimTestBus bus;
    SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
    const Outcome sent = pcf::writePort(bus.i2c, 0x40, 0x5A);
    EXPECT_TRUE(sent.ok());
    EXPECT_EQ(io.latch(), 0x5A);
    EXPECT_EQ(bus->transcript(), lines({"START", "0x40 W ACK", "0x5A ACK", "STOP"}));
}

TEST(Pcf8574, ReadPortReleasesThePinsAndEndsItsReadWithoutAcknowledge)
{
    SimTestBus bus;
    SimIoExpander &io = bus->attach<SimIoExpander>(0x42);
    io.setPinPulledLow(7, true); // P7 reads 0: an acknowledged chip would hold SDA low for the stop
    io.setPinPulledLow(0, true);
    pcf::writePort(bus.i2c, 0x42, 0x00);
    bus->clearTranscript();

    const Outcome read = pcf::readPort(bus.i2c, 0x42);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.bytes, std::vector<uint8_t>{0x7E});
    EXPECT_EQ(bus->transcript(), lines({"START", "0x42 W ACK", "0xFF ACK", "STOP", "START", "0x43 R ACK",
                                        "READ 0x7E NACK", "STOP"}));
    EXPECT_TRUE(bus->sdaLevel());
    EXPECT_TRUE(bus->sclLevel());

    // The bus is free: the next transfer reaches the chip.
    bus->clearTranscript();
    EXPECT_TRUE(pcf::writePort(bus.i2c, 0x42, 0x0F).ok());
    EXPECT_EQ(io.latch(), 0x0F);
    EXPECT_EQ(bus->transcript(), lines({"START", "0x42 W ACK", "0x0F ACK", "STOP"}));
}

TEST(Pcf8574, MissingExpanderEndsEachTransactionAtItsAddress)
{
    SimTestBus bus;
    const Outcome sent = pcf::writePort(bus.i2c, 0x40, 0x01);
    EXPECT_EQ(sent.nack, Nack::Address);
    const Outcome read = pcf::readPort(bus.i2c, 0x40);
    EXPECT_EQ(read.nack, Nack::Address);
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_EQ(bus->transcript(), lines({"START", "0x40 W NACK", "STOP", "START", "0x40 W NACK", "STOP"}));
}

TEST(Pcf8574, ExpanderVanishingBeforeTheReadAddress)
{
    SimTestBus bus;
    bus->attach<SimIoExpander>(0x40);
    bus->vanishAfter(0x40, 2); // its address and the 0xFF, then gone
    const Outcome read = pcf::readPort(bus.i2c, 0x40);
    EXPECT_EQ(read.nack, Nack::ReadAddress);
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_EQ(bus->transcript(),
              lines({"START", "0x40 W ACK", "0xFF ACK", "STOP", "START", "0x41 R NACK", "STOP"}));
}
