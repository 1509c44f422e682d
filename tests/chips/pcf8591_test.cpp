/*
 * Checks the arithmetic and the bus traffic for an 8-bit converter chip. The first tests are pure
 * calculation: settings packed into a control byte, and voltages turned into codes and back. The
 * later ones attach a simulated converter to a test bus, write the control byte and output code,
 * then read four inputs and compare the result with the chip's state and the recorded transcript.
 * The last test covers a chip that is absent or disappears during a write.
 */
#include "chips/pcf8591.h"

#include "sim/addaconverter.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>

namespace adda = chips::pcf8591;
using chips::Nack;

TEST(Pcf8591, ControlByteFromTheSettings)
{
    // The programming number sits in bits 4 and 5, output is 0x40 and auto-increment 0x04. So 2
    // with both flags gives 0x20 + 0x40 + 0x04 = 100.
    const struct {
        int programming;
        bool output;
        bool autoIncrement;
        uint8_t control;
    } cases[] = {
        {0, false, false, 0},   {2, true, true, 100}, {1, false, false, 16},
        {3, true, false, 112},  {0, false, true, 4},  {3, true, true, 116},
    };
    for (const auto &c : cases)
        EXPECT_EQ(adda::controlByte(c.programming, c.output, c.autoIncrement), c.control)
            << c.programming << ' ' << c.output << ' ' << c.autoIncrement;
    // Bits 7 and 3 stay 0 whatever is asked.
    EXPECT_EQ(adda::controlByte(7, true, true, 7), 0x40 | 0x30 | 0x04 | 0x03);
}

TEST(Pcf8591, OutputCodeRoundsToTheNearestStepAndReachesBothEnds)
{
    using F = adda::CodeFault;
    const double step = 5.0 / 256;
    // An output above the reference is reported as such even where the quotient would be
    // meaningless: 1 over 0 sets the above flag and no fault, while -1 over 0 is a division by
    // zero.
    const struct {
        double uout;
        double uref;
        int code;
        F fault;
        bool above;
    } cases[] = {
        {5, 5, 255, F::None, false},           // Uref itself: the highest code
        {1, 5, 51, F::None, false},            // 51.2 -> 51 (0.996 V)
        {0, 5, 0, F::None, false},             // 0 V is a code like any other
        {2.5, 5, 128, F::None, false},
        {0.5 * step, 5, 0, F::None, false},    // halves to even
        {1.5 * step, 5, 2, F::None, false},
        {2.5 * step, 5, 2, F::None, false},
        {255.5 * step, 5, 255, F::None, false}, // 256 would not fit
        {3.3, 3.3, 255, F::None, false},
        {6, 5, 0, F::None, true},              // above the reference: code 0
        {1, 0, 0, F::None, true},
        {0, -5, 0, F::None, true},
        {0, 0, 0, F::InvalidOperation, false}, // 0 / 0
        {-1, 0, 0, F::DivisionByZero, false},
        {-1, 5, 0, F::OutOfRange, false},      // no negative output
        {-6, -5, 0, F::OutOfRange, false},
    };
    for (const auto &c : cases) {
        const adda::OutputCode out = adda::outputCode(c.uout, c.uref);
        EXPECT_EQ(out.fault, c.fault) << c.uout << " / " << c.uref;
        EXPECT_EQ(out.aboveReference, c.above) << c.uout << " / " << c.uref;
        if (out.ok()) {
            EXPECT_EQ(out.code, c.code) << c.uout << " / " << c.uref;
        }
    }
}

TEST(Pcf8591, OutputCodeGivesTheClosestVoltage)
{
    // Every code's own voltage comes back as that code.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(adda::outputCode(adda::outputVoltage(uint8_t(code), 5.0), 5.0).code, code);
}

TEST(Pcf8591, WriteThenReadTheFourInputs)
{
    SimTestBus bus;
    auto &chip = bus->attach<SimAddaConverter>(0x92);
    const double inputs[] = {2.5, 2.49, 0.0, 5.0};
    for (int i = 0; i < 4; ++i)
        chip.setInput(i, inputs[i]);

    // Comes to 0x40 + 0x04 = 0x44. Auto-increment must be on, or the single read further down
    // would not step through the four inputs.
    const uint8_t control = adda::controlByte(0, true, true);
    ASSERT_TRUE(adda::writeControl(bus.i2c, 0x92, control, 51).ok());
    EXPECT_EQ(chip.control(), 0x44);
    EXPECT_EQ(chip.dacCode(), 51);
    ASSERT_TRUE(chip.outputVoltage());
    EXPECT_DOUBLE_EQ(*chip.outputVoltage(), 0.99609375);

    // Drops the write's events, so the transcript compared below holds the read alone.
    bus->clearTranscript();
    const chips::Outcome read = adda::readInputs(bus.i2c, 0x92);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.bytes, (std::vector<uint8_t>{0x80, 0x7F, 0x00, 0xFF}));
    // The first byte is the conversion before this read: dropped.
    EXPECT_EQ(bus->transcript(), lines({"START", "0x93 R ACK", "READ 0x80 ACK", "READ 0x80 ACK", "READ 0x7F ACK",
                                        "READ 0x00 ACK", "READ 0xFF NACK", "STOP"}));
}

TEST(Pcf8591, MissingOrVanishingConverter)
{
    SimTestBus bus;
    chips::Outcome out = adda::writeControl(bus.i2c, 0x90, 0x40, 0x33);
    EXPECT_EQ(out.nack, Nack::Address);
    out = adda::readInputs(bus.i2c, 0x90);
    EXPECT_EQ(out.nack, Nack::ReadAddress);
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_EQ(bus->transcript(), lines({"START", "0x90 W NACK", "STOP", "START", "0x91 R NACK", "STOP"}));

    bus->attach<SimAddaConverter>(0x90);
    for (const int vanishAfter : {1, 2}) {
        // The previous round left the chip gone, so it has to be put back first. With 1 just the
        // address is acknowledged and the control byte fails; with 2 the output code fails.
        bus->setChipPresent(0x90, true);
        bus->vanishAfter(0x90, vanishAfter);
        out = adda::writeControl(bus.i2c, 0x90, 0x40, 0x33);
        EXPECT_EQ(out.nack, Nack::Data);
        EXPECT_EQ(out.dataIndex, vanishAfter - 1) << "0 the control byte, 1 the output code";
    }
}
