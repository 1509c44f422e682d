// Each chip through the real bus driver: writes, reads, repeated starts and
// the edge rules of its data sheet.

#include "chips/eepromtypes.h"
#include "sim/addaconverter.h"
#include "sim/eeprom.h"
#include "sim/ioexpander.h"
#include "sim/lcddriver.h"
#include "sim/temperaturesensor.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<int>;

// --- IO expander -----------------------------------------------------------

TEST(SimIoExpander, PinsReadLatchAndOutsideDrive)
{
    // A pin reads high only if both the latch and the outside leave it high, so the byte read is
    // the AND of the two: 0x0F and 0x3C give 0x0C.
    const struct {
        uint8_t written;
        uint8_t outside;
        int read;
    } cases[] = {
        {0xFF, 0xFF, 0xFF}, // power-on latch, nothing outside
        {0xFF, 0xED, 0xED}, // inputs pulled low outside
        {0x0F, 0xFF, 0x0F}, // latch 0 drives the pin low
        {0x0F, 0x3C, 0x0C}, // both
    };
    for (const auto &c : cases) {
        // The cast makes the trace show a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(c.written));
        // A new bus and chip for each case, so no latch value is left over from the case before.
        SimTestBus bus;
        SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
        io.setOutsideDrive(c.outside);
        EXPECT_TRUE(writeTransfer(bus.i2c, 0x40, {c.written}));
        EXPECT_EQ(io.latch(), c.written);
        EXPECT_EQ(readTransfer(bus.i2c, 0x41, 1), Bytes{c.read});
    }
}

TEST(SimIoExpander, EveryByteWrittenIsLatchedAndReadsRepeatWhileAcknowledged)
{
    SimTestBus bus;
    SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
    // All three bytes travel in one transfer without a stop between them. Each one replaces the
    // latch, so the last remains, while received() keeps the whole sequence.
    writeTransfer(bus.i2c, 0x40, {0x01, 0x02, 0xF3});
    EXPECT_EQ(io.latch(), 0xF3);
    EXPECT_EQ(io.received(), QByteArray("\x01\x02\xF3", 3));

    // The pins are sampled at each acknowledge: a change after the first
    // byte's acknowledge shows in the byte after the next.
    bus.i2c.I2C_Start(10);
    bus.i2c.I2C_WriteByte(0x41);
    EXPECT_EQ(bus.i2c.I2C_ReadByte_Ack(), 0xF3);
    // The second byte was sampled at the acknowledge just before this call, so it still reads
    // 0xF3. Its own acknowledge samples the pins again, and the third byte shows bit 7 cleared:
    // 0x73.
    io.setPinPulledLow(7, true);
    EXPECT_EQ(bus.i2c.I2C_ReadByte_Ack(), 0xF3);
    // The last byte is not acknowledged, so the chip lets go of SDA and the stop can be made.
    EXPECT_EQ(bus.i2c.I2C_ReadByte_NoAck(), 0x73);
    bus.i2c.I2C_Stop();
}

// A read whose last byte is acknowledged leaves the chip sending the next
// byte: a 0 in its bit 7 holds SDA low, so the master's stop cannot happen.
TEST(SimIoExpander, AcknowledgedLastByteKeepsTheChipSending)
{
    // The latch is still all ones from power-on, so the outside level alone decides the byte. With
    // 0xFF the next byte begins with a 1, which leaves SDA high, and the stop is recorded; with
    // 0x7F it begins with a 0 and the transcript ends without a STOP.
    const struct {
        uint8_t outside;
        QString transcript;
    } cases[] = {
        {0xFF, lines({"START", "0x41 R ACK", "READ 0xFF ACK", "STOP"})},
        {0x7F, lines({"START", "0x41 R ACK", "READ 0x7F ACK"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.outside));
        SimTestBus bus;
        bus->attach<SimIoExpander>(0x40).setOutsideDrive(c.outside);
        bus.i2c.I2C_Start(10);
        bus.i2c.I2C_WriteByte(0x41);
        bus.i2c.I2C_ReadByte_Ack();
        bus.i2c.I2C_Stop();
        EXPECT_EQ(bus->transcript(), c.transcript);
    }
}

TEST(SimIoExpander, PowerOnLatchIsAllOnes)
{
    SimTestBus bus;
    SimIoExpander &io = bus->attach<SimIoExpander>(0x4E);
    // The latch is first moved away from 0xFF, so the value found at the end can only come from
    // the supply going off and on again.
    writeTransfer(bus.i2c, 0x4E, {0x00});
    bus->setFault(BusFault::NoSupply);
    bus->setFault(BusFault::None);
    EXPECT_EQ(io.latch(), 0xFF);
}

// --- AD/DA converter -------------------------------------------------------

TEST(SimAddaConverter, ReadsGiveThePreviousConversionThenTheChannels)
{
    // The first byte read is 0x80, the value held before any conversion. A single-ended code is
    // the voltage over the 5 V reference times 256, rounded down and limited to 0..255: 3.3 V
    // gives 168.96 and so 168, and 5 V would give 256 and becomes 255. With 0x04 set in the
    // control byte the channel moves on after each conversion and starts again at 0 after the last
    // one.
    const struct {
        const char *name;
        uint8_t control;
        double ain[4];
        Bytes bytes; // five bytes read after the control byte
    } cases[] = {
        {"single-ended, auto-increment", 0x04, {3.3, 2.5, 1.2, 0.4}, {0x80, 168, 128, 61, 20}},
        {"single-ended, channel 0 only", 0x00, {3.3, 2.5, 1.2, 0.4}, {0x80, 168, 168, 168, 168}},
        {"single-ended, channel 2 only", 0x02, {3.3, 2.5, 1.2, 0.4}, {0x80, 61, 61, 61, 61}},
        // Differential codes span -Uref/2 .. +Uref/2: 2.9 V saturates.
        {"three differential against AIN3", 0x14, {3.3, 2.5, 1.2, 0.4}, {0x80, 0x7F, 107, 40, 0x7F}},
        {"two single-ended and one differential", 0x24, {1.0, 2.0, 0.4, 1.2}, {0x80, 51, 102, 0xD7, 51}},
        {"two differential", 0x34, {1.0, 2.0, 4.0, 0.0}, {0x80, 0xCC, 0x7F, 0xCC, 0x7F}},
        {"beyond the reference", 0x04, {6.0, -1.0, 5.0, 4.99}, {0x80, 255, 0, 255, 255}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus bus;
        SimAddaConverter &adda = bus->attach<SimAddaConverter>(0x92);
        // The inputs are set before the read because conversions take place while its bytes go
        // out.
        for (int i = 0; i < 4; ++i)
            adda.setInput(i, c.ain[i]);
        // The second byte is a code for the DAC and must leave the control byte as it was.
        writeTransfer(bus.i2c, 0x92, {c.control, 0x00});
        EXPECT_EQ(adda.control(), c.control);
        EXPECT_EQ(readTransfer(bus.i2c, 0x93, 5), c.bytes);
    }
}

TEST(SimAddaConverter, FirstByteOfAReadIsTheConversionStartedAtTheLastByteBefore)
{
    SimTestBus bus;
    SimAddaConverter &adda = bus->attach<SimAddaConverter>(0x90);
    // Channel 0 converts to 128 at 2.5 V and to 255 at 5 V, channel 1 to 64 at 1.25 V, so each
    // byte tells which channel and which moment it comes from.
    adda.setInput(0, 2.5);
    adda.setInput(1, 1.25);
    writeTransfer(bus.i2c, 0x90, {0x00});
    EXPECT_EQ(readTransfer(bus.i2c, 0x91, 2), (Bytes{0x80, 128}));
    adda.setInput(0, 5.0);
    // The conversion of 2.5 V started while the last byte went out.
    EXPECT_EQ(readTransfer(bus.i2c, 0x91, 2), (Bytes{128, 255}));
    // Selecting channel 1 does not discard the finished conversion: the next read still begins
    // with channel 0's 255 and only then gives 64.
    writeTransfer(bus.i2c, 0x90, {0x01});
    EXPECT_EQ(readTransfer(bus.i2c, 0x91, 2), (Bytes{255, 64}));
}

TEST(SimAddaConverter, ControlByteFirstThenEveryByteIsTheDacCode)
{
    SimTestBus bus;
    SimAddaConverter &adda = bus->attach<SimAddaConverter>(0x90);
    adda.setReference(5.0);
    // Until a control byte enables the output there is no voltage, which is different from 0 V.
    EXPECT_FALSE(adda.outputVoltage().has_value());
    // 0x44 has the output enable bit 0x40 set. Of the two codes after it the last one stays: 0x80
    // is 128, and 128 / 256 of 5 V is 2.5 V.
    writeTransfer(bus.i2c, 0x90, {0x44, 0x10, 0x80});
    EXPECT_EQ(adda.control(), 0x44);
    EXPECT_EQ(adda.dacCode(), 0x80);
    // The value is dereferenced in the next check, so an empty one must end the test here.
    ASSERT_TRUE(adda.outputVoltage().has_value());
    EXPECT_DOUBLE_EQ(*adda.outputVoltage(), 2.5);
    // A new transfer starts with a control byte again; output disabled.
    writeTransfer(bus.i2c, 0x90, {0x00, 0x33});
    // The code is stored even while the output is disabled.
    EXPECT_EQ(adda.dacCode(), 0x33);
    EXPECT_FALSE(adda.outputVoltage().has_value());
}

// A channel number beyond the input programming's channels selects the
// highest channel; auto-increment then goes on to channel 0. Inputs: AIN0
// 0.25 V (code 12), AIN1 0.75 V (38), AIN2 1.25 V (64), AIN3 0 V; with two
// differential inputs channel 0 is AIN0 - AIN1 = -0.5 V (0xE6).
TEST(SimAddaConverter, ChannelBeyondTheInputProgrammingIsItsHighest)
{
    // 0x13 asks for channel 3 of three, so channel 2 is read: AIN2 - AIN3 = 1.25 V, code 0x40.
    // With auto-increment, 0x17, channels 0 and 1 follow with 0x0C and 0x26. In 0x36 the channel
    // number 2 becomes 1, then come channel 0 with 0xE6 and channel 1 again. Negative codes round
    // down: -0.5 V is -25.6, so -26.
    const struct {
        uint8_t control;
        const char *reads; // the four bytes of the read after the control byte
    } cases[] = {
        {0x03, "READ 0x80 ACK\nREAD 0x00 ACK\nREAD 0x00 ACK\nREAD 0x00 NACK"}, // AIN3 exists
        {0x13, "READ 0x80 ACK\nREAD 0x40 ACK\nREAD 0x40 ACK\nREAD 0x40 NACK"}, // channel 2
        {0x17, "READ 0x80 ACK\nREAD 0x40 ACK\nREAD 0x0C ACK\nREAD 0x26 NACK"}, // 2, 0, 1
        {0x23, "READ 0x80 ACK\nREAD 0x40 ACK\nREAD 0x40 ACK\nREAD 0x40 NACK"}, // channel 2
        {0x27, "READ 0x80 ACK\nREAD 0x40 ACK\nREAD 0x0C ACK\nREAD 0x26 NACK"}, // 2, 0, 1
        {0x32, "READ 0x80 ACK\nREAD 0x40 ACK\nREAD 0x40 ACK\nREAD 0x40 NACK"}, // channel 1
        {0x36, "READ 0x80 ACK\nREAD 0x40 ACK\nREAD 0xE6 ACK\nREAD 0x40 NACK"}, // 1, 0, 1
        {0x37, "READ 0x80 ACK\nREAD 0x40 ACK\nREAD 0xE6 ACK\nREAD 0x40 NACK"}, // 1, 0, 1
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        SimTestBus bus;
        SimAddaConverter &adda = bus->attach<SimAddaConverter>(0x90);
        adda.setReference(5.0);
        adda.setInput(0, 0.25);
        adda.setInput(1, 0.75);
        adda.setInput(2, 1.25);
        // With AIN3 at 0 V a difference against it equals the single-ended code, which keeps the
        // expected bytes the same across the input programmings.
        adda.setInput(3, 0.0);
        writeTransfer(bus.i2c, 0x90, {c.control});
        readTransfer(bus.i2c, 0x91, 4);
        // The transcript writes upper-case digits after a lower-case x. toUpper changes both, so
        // the prefix is put back afterwards.
        const QString control = QStringLiteral("0x%1 ACK").arg(c.control, 2, 16, QLatin1Char('0')).toUpper()
                                    .replace(QLatin1String("0X"), QLatin1String("0x"));
        // c.reads already holds several lines joined by line breaks, so it takes the place of four
        // entries.
        EXPECT_EQ(bus->transcript(), lines({"START", "0x90 W ACK", qPrintable(control), "STOP", "START",
                                            "0x91 R ACK", c.reads, "STOP"}));
    }
}

// --- EEPROM ----------------------------------------------------------------

TEST(SimEeprom, PageWriteRollsOverInsideThePageAndStartsAWriteCycle)
{
    SimTestBus bus;
    SimEeprom &rom = bus->attach<SimEeprom>(0xA0);
    // The first byte is the address, 6, and the page is eight bytes long. The values 1 and 2 go to
    // cells 6 and 7, then 3 and 4 to cells 0 and 1, and the counter stands at 2. Cells not written
    // keep their 0xFF.
    EXPECT_TRUE(writeTransfer(bus.i2c, 0xA0, {0x06, 1, 2, 3, 4}));
    EXPECT_EQ(rom.contents().left(9), QByteArray("\x03\x04\xFF\xFF\xFF\xFF\x01\x02\xFF", 9));
    EXPECT_EQ(rom.addressCounter(), 0x02);
    EXPECT_TRUE(rom.busy());

    // Nothing is acknowledged during the write cycle, not even the address.
    bus->clearTranscript();
    EXPECT_FALSE(writeTransfer(bus.i2c, 0xA0, {0x00, 9}));
    readTransfer(bus.i2c, 0xA1, 1);
    EXPECT_EQ(bus->transcript(), lines({"START", "0xA0 W NACK", "0x00 NACK", "0x09 NACK", "STOP", "START",
                                        "0xA1 R NACK", "READ 0xFF NACK", "STOP"}));
    // The cycle lasts exactly 5 ms: at 4999 us the address is still refused, one microsecond later
    // it is acknowledged.
    bus.clock->advance(4999us);
    EXPECT_FALSE(writeTransfer(bus.i2c, 0xA0, {}));
    bus.clock->advance(1us);
    EXPECT_TRUE(writeTransfer(bus.i2c, 0xA0, {}));
    // The 9 sent to cell 0 during the cycle was lost, and neither the refused transfers nor those
    // with an address alone count as write cycles.
    EXPECT_EQ(rom.at(0), 0x03);
    EXPECT_EQ(rom.writeCycles(), 1);
}

TEST(SimEeprom, TheWritePagesTestPatternLosesItsSecondTransfer)
{
    SimTestBus bus;
    SimEeprom &rom = bus->attach<SimEeprom>(0xA0);
    writeTransfer(bus.i2c, 0xA0, {0, 1, 1, 1, 1});
    // Sent straight after the first transfer, this falls into the chip's write cycle and nothing
    // of it is stored. Its first 4 is the address, the other three are data, so the later repeat
    // fills cells 4 to 6 and leaves cell 7 at 0xFF.
    writeTransfer(bus.i2c, 0xA0, {4, 4, 4, 4});
    EXPECT_EQ(rom.contents().left(8), QByteArray("\x01\x01\x01\x01\xFF\xFF\xFF\xFF", 8));
    bus.clock->advance(5ms);
    writeTransfer(bus.i2c, 0xA0, {4, 4, 4, 4});
    EXPECT_EQ(rom.contents().left(8), QByteArray("\x01\x01\x01\x01\x04\x04\x04\xFF", 8));
}

TEST(SimEeprom, OnlyAStopAfterAWholeByteWrites)
{
    // A received byte is only held until a stop comes right after its acknowledge. Two bits of a
    // further byte, or a repeated start, make the chip drop it, and the cell stays 0xFF.
    const struct {
        const char *name;
        std::function<void(I2CBus &)> end;
        uint8_t cell;
    } cases[] = {
        {"clean stop", [](I2CBus &b) { b.I2C_Stop(); }, 0x55},
        {"stop inside the next byte",
         [](I2CBus &b) {
             b.Send_Zero();
             b.Send_One();
             b.I2C_Stop();
         },
         0xFF},
        {"repeated start",
         [](I2CBus &b) {
             // The stop at the end of this case closes the read, so it must not start the write
             // that the repeated start abandoned.
             b.I2C_Start(10);
             b.I2C_WriteByte(0xA1);
             b.I2C_ReadByte_NoAck();
             b.I2C_Stop();
         },
         0xFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus bus;
        SimEeprom &rom = bus->attach<SimEeprom>(0xA0);
        // The transfer is built from single calls because writeTransfer would end it with a stop,
        // and the ending is what differs between the cases.
        bus.i2c.I2C_Start(10);
        bus.i2c.I2C_WriteByte(0xA0);
        bus.i2c.I2C_WriteByte(0x20);
        bus.i2c.I2C_WriteByte(0x55);
        c.end(bus.i2c);
        EXPECT_EQ(rom.at(0x20), c.cell);
        // A write cycle may run only where the byte was stored, so the expected cell value also
        // tells whether the chip is busy.
        EXPECT_EQ(rom.busy(), c.cell == 0x55);
    }
}

TEST(SimEeprom, SequentialReadsRollOverFrom255To0)
{
    SimTestBus bus;
    SimEeprom &rom = bus->attach<SimEeprom>(0xAE);
    // load fills the cells directly, without a bus transfer and without making the chip busy.
    rom.load(0xFE, QByteArray("\x11\x22", 2));
    rom.load(0x00, QByteArray("\x33\x44", 2));
    writeTransfer(bus.i2c, 0xAE, {0xFE}); // pointer only: no write cycle
    EXPECT_FALSE(rom.busy());
    EXPECT_EQ(readTransfer(bus.i2c, 0xAF, 4), (Bytes{0x11, 0x22, 0x33, 0x44}));
    // Four bytes from 0xFE on move the counter to 0x102, of which 0x02 remains in 256 bytes. The
    // next read without an address therefore gives cell 2, never written and so 0xFF.
    EXPECT_EQ(rom.addressCounter(), 0x02);
    // A current-address read goes on from there.
    EXPECT_EQ(readTransfer(bus.i2c, 0xAF, 1), Bytes{0xFF});
    // The random read of the shape with a repeated start.
    EXPECT_EQ(registerRead(bus.i2c, 0xAE, 0xFF, 2), (Bytes{0x22, 0x33}));
}

// The larger types: two word-address bytes, block bits in the address byte.
TEST(SimEeprom, LargerTypesWrapInsideTheirPageAndRollOverAtTheirEnd)
{
    SimTestBus bus;
    SimEeprom &rom = bus->attach<SimEeprom>(0xA0, *chips::findEepromType("24C256"));
    // Two bytes past the end of the 64-byte page at 0x7FC0 land at its start.
    EXPECT_TRUE(writeTransfer(bus.i2c, 0xA0, {0x7F, 0xFE, 1, 2, 3, 4}));
    EXPECT_EQ(rom.at(0x7FFE), 1);
    EXPECT_EQ(rom.at(0x7FFF), 2);
    EXPECT_EQ(rom.at(0x7FC0), 3);
    EXPECT_EQ(rom.at(0x7FC1), 4);
    EXPECT_EQ(rom.at(0x0000), 0xFF);
    // No answer at all while the write cycle runs, then a read from 0x7FFF
    // rolls over to 0.
    EXPECT_FALSE(writeTransfer(bus.i2c, 0xA0, {0x7F, 0xFF}));
    // The chip's own cycle time is used because it depends on the type: 6 ms here, 5 ms for the
    // type attached by default.
    bus.clock->advance(rom.writeCycle());
    // Cell 0 gets a value of its own, so that the second byte read proves the step from 0x7FFF to
    // 0.
    rom.load(0, QByteArray("\x55", 1));
    EXPECT_TRUE(writeTransfer(bus.i2c, 0xA0, {0x7F, 0xFF}));
    EXPECT_EQ(readTransfer(bus.i2c, 0xA1, 2), (Bytes{2, 0x55}));
    EXPECT_EQ(rom.writeCycle(), 6ms);
}

TEST(SimEeprom, BlockBitsInTheAddressByte)
{
    {
        SCOPED_TRACE("a 24C16 answers at all eight addresses, each a block");
        SimTestBus bus;
        SimEeprom &rom = bus->attach<SimEeprom>(0xA0, *chips::findEepromType("24C16"));
        for (int block = 0; block < 8; ++block) {
            // The block number sits in the three bits above the read/write bit: block 3 is address
            // 0xA6 and its cell 0x10 is 0x310 in the whole memory. Writing the number itself shows
            // later whether two blocks were confused.
            EXPECT_TRUE(writeTransfer(bus.i2c, uint8_t(0xA0 + 2 * block), {0x10, uint8_t(block)})) << block;
            // Busy at every one of its addresses until the write cycle ends.
            EXPECT_FALSE(writeTransfer(bus.i2c, uint8_t(0xA0 + 2 * (7 - block)), {})) << block;
            bus.clock->advance(5ms);
        }
        for (int block = 0; block < 8; ++block)
            EXPECT_EQ(rom.at(block * 256 + 0x10), block) << block;
        // Block 7 and offset 0xFF make 0x7FF, the last cell. After two bytes the counter has
        // passed 0 and stands at 1.
        EXPECT_TRUE(writeTransfer(bus.i2c, 0xAE, {0xFF}));
        // The counter carries on into the next block, and from the end to 0.
        EXPECT_EQ(readTransfer(bus.i2c, 0xAF, 2), (Bytes{0xFF, 0xFF}));
        EXPECT_EQ(rom.addressCounter(), 1);
    }
    {
        SCOPED_TRACE("the 24LC1025's block select rolls over inside its block");
        SimTestBus bus;
        // Attached at 0xA2, the chip also answers at 0xAA: the bit 0x08 selects the upper 64 KiB
        // block, and the bits below it belong to the pins.
        SimEeprom &rom = bus->attach<SimEeprom>(0xA2, *chips::findEepromType("24LC1025"));
        EXPECT_TRUE(bus->chipPresent(0xA2));
        // load counts through the whole memory and crosses the block border, unlike a read on the
        // bus. The read from 0xFFFF goes on at 0 and gives 0x04, not the 0x02 at 0x10000; the one
        // from 0x1FFFF goes back to 0x10000 and gives 0x02.
        rom.load(0xFFFF, QByteArray("\x01\x02", 2)); // 0xFFFF and 0x10000
        rom.load(0x1FFFF, QByteArray("\x03", 1));
        rom.load(0, QByteArray("\x04", 1));
        EXPECT_TRUE(writeTransfer(bus.i2c, 0xA2, {0xFF, 0xFF}));
        EXPECT_EQ(readTransfer(bus.i2c, 0xA3, 2), (Bytes{0x01, 0x04}));
        EXPECT_TRUE(writeTransfer(bus.i2c, 0xAA, {0xFF, 0xFF}));
        EXPECT_EQ(readTransfer(bus.i2c, 0xAB, 2), (Bytes{0x03, 0x02}));
        // Its other pins' addresses are somebody else's.
        EXPECT_FALSE(writeTransfer(bus.i2c, 0xA0, {}));
        EXPECT_FALSE(writeTransfer(bus.i2c, 0xA4, {}));
        // Detaching by the first address has to free the second one too.
        bus->detach(0xA2);
        EXPECT_FALSE(writeTransfer(bus.i2c, 0xAA, {}));
    }
}

TEST(SimEeprom, AddressCounterAdvancesOnlyForBytesThatWentOut)
{
    SimTestBus bus;
    SimEeprom &rom = bus->attach<SimEeprom>(0xA0);
    writeTransfer(bus.i2c, 0xA0, {0x10});
    bus.i2c.I2C_Start(10);
    bus.i2c.I2C_WriteByte(0xA1);
    bus.i2c.I2C_ReadByte_Ack();
    bus.i2c.I2C_ReadByte_Ack();
    // The cells are erased, so the bit sent is a 1 and the chip leaves SDA high, which lets the
    // stop through. Two whole bytes were read from 0x10, so the counter is 0x12; the byte begun
    // here does not count.
    bus.i2c.Read_Bit(); // the third byte is cut short by the stop
    bus.i2c.I2C_Stop();
    EXPECT_EQ(rom.addressCounter(), 0x12);
}

// --- LCD driver ------------------------------------------------------------

TEST(SimLcdDriver, TheDisplayPagesTransferFillsTheRamFromZero)
{
    SimTestBus bus;
    SimLcdDriver &lcd = bus->attach<SimLcdDriver>(0x70);
    // Device select, mode set, blink, load data pointer 0, eight characters
    // "12345678" and two symbol bytes.
    writeTransfer(bus.i2c, 0x70, {0xE0, 0xC8, 0xF0, 0x00, 0x00, 0x09, 0x39, 0x9C, 0x29, 0x9D, 0xA0, 0x0D, 0xA9, 0x95,
                         0xB9, 0x95, 0x08, 0x89, 0xB9, 0x9D, 0x02, 0x40});
    EXPECT_EQ(lcd.commandCount(), 4);
    EXPECT_EQ(lcd.dataByteCount(), 18);
    EXPECT_EQ(lcd.driveMode(), SimLcdDriver::DriveMode::Mux4);
    EXPECT_FALSE(lcd.halfBias());
    EXPECT_TRUE(lcd.displayEnabled());
    EXPECT_FALSE(lcd.powerSaving());
    EXPECT_EQ(lcd.blinkFrequency(), 0);
    EXPECT_EQ(lcd.dataPointer(), 36);
    // 0x39 = 0011 1001: rows 0-3 of a word take bits 7-4, of the next 3-0.
    EXPECT_EQ(lcd.ram(4), 0xC);
    EXPECT_EQ(lcd.ram(5), 0x9);
    EXPECT_EQ(lcd.ram(3), 0x9); // 0x09: 0000, 1001
    EXPECT_EQ(lcd.ram(32), 0x0); // 0x02 = 0000 0010
    EXPECT_EQ(lcd.ram(33), 0x4);
    EXPECT_EQ(lcd.ram(34), 0x2); // 0x40 = 0100 0000
    EXPECT_EQ(lcd.ram(35), 0x0);
}

TEST(SimLcdDriver, DataFillsTheRamByDriveMode)
{
    // The drive mode sets how many bits go into a word: 1, 2, 3 or 4, the first in row 0. In 1:2
    // mode 0x9C splits into 10, 01, 11, 00 and gives 1, 2, 3, 0. In 1:3 mode eight bits fill two
    // words and two rows of a third. The last word listed lies past the data and must stay 0.
    const struct {
        const char *name;
        uint8_t modeSet;
        uint8_t data;
        std::vector<int> words; // from address 0
        int pointer;
    } cases[] = {
        {"static", 0xC9, 0xA5, {1, 0, 1, 0, 0, 1, 0, 1, 0}, 8},
        {"1:2", 0xCA, 0x9C, {1, 2, 3, 0, 0}, 4},
        {"1:3", 0xCB, 0xFF, {7, 7, 3, 0}, 3},
        {"1:4", 0xC8, 0x5A, {0xA, 0x5, 0}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus bus;
        SimLcdDriver &lcd = bus->attach<SimLcdDriver>(0x72);
        // 0x00 sets the pointer to address 0 and, without the top bit, ends the commands, so
        // c.data is taken as display data.
        writeTransfer(bus.i2c, 0x72, {uint8_t(0x80 | c.modeSet), 0x00, c.data});
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(lcd.ram(int(i)), c.words[i]) << "address " << i;
        EXPECT_EQ(lcd.dataPointer(), c.pointer);
    }
}

TEST(SimLcdDriver, CommandsSetModeBlinkBankAndSubaddress)
{
    SimTestBus bus;
    SimLcdDriver &lcd = bus->attach<SimLcdDriver>(0x70);
    // 0xD5 sets power saving, display off, half bias and static drive. 0xF7 sets blink frequency 3
    // with alternation, 0xFA input bank 1 and output bank 0, and 0x65 subaddress 5 as the last
    // command. The values are chosen to differ from those of the display page's transfer above.
    writeTransfer(bus.i2c, 0x70, {0xD5, 0xF7, 0xFA, 0x65});
    EXPECT_EQ(lcd.driveMode(), SimLcdDriver::DriveMode::Static);
    EXPECT_TRUE(lcd.halfBias());
    EXPECT_FALSE(lcd.displayEnabled());
    EXPECT_TRUE(lcd.powerSaving());
    EXPECT_EQ(lcd.blinkFrequency(), 3);
    EXPECT_TRUE(lcd.alternation());
    EXPECT_EQ(lcd.inputBank(), 1);
    EXPECT_EQ(lcd.outputBank(), 0);
    EXPECT_EQ(lcd.subaddressCounter(), 5);
}

TEST(SimLcdDriver, StaticBankOneWritesRowTwo)
{
    SimTestBus bus;
    SimLcdDriver &lcd = bus->attach<SimLcdDriver>(0x70);
    // Static drive uses one row per bank, and input bank 1 starts at row 2. The first bit of 0x80
    // is 1 and sets row 2 of address 0, which ram() shows as 0x4; the other seven bits are 0.
    writeTransfer(bus.i2c, 0x70, {0xC9, 0xFA, 0x00, 0x80});
    EXPECT_EQ(lcd.ram(0), 0x4);
    EXPECT_EQ(lcd.ram(1), 0x0);
}

TEST(SimLcdDriver, DataIsStoredOnlyForItsSubaddressAndThePointerWraps)
{
    SimTestBus bus;
    SimLcdDriver &lcd = bus->attach<SimLcdDriver>(0x70);
    // Another device selected: nothing stored, the pointer still moves.
    writeTransfer(bus.i2c, 0x70, {0xE1, 0x00, 0xFF});
    EXPECT_EQ(lcd.ram(0), 0);
    EXPECT_EQ(lcd.dataPointer(), 2);
    // From address 38 on, the second byte overflows into the next device.
    writeTransfer(bus.i2c, 0x70, {0xE0, 0x26, 0xFF, 0xFF});
    EXPECT_EQ(lcd.ram(38), 0xF);
    EXPECT_EQ(lcd.ram(39), 0xF);
    EXPECT_EQ(lcd.ram(0), 0);
    EXPECT_EQ(lcd.subaddressCounter(), 1);
    EXPECT_EQ(lcd.dataPointer(), 2);
}

// Every driver with the SA0 level acknowledges the address and the commands,
// but a display byte only the one whose subaddress the counter selects.
TEST(SimLcdDriver, DisplayBytesAreAcknowledgedOnlyByTheSelectedDevice)
{
    SimTestBus bus;
    // With subaddress 1 the chip is not the one 0xE0 selects, so the first transfer's display byte
    // gets no acknowledge although address and commands do.
    bus->attach<SimLcdDriver>(0x70).setHardwareSubaddress(1);
    writeTransfer(bus.i2c, 0x70, {0xE0, 0x00, 0xFF});
    // The first 0xFF fills addresses 38 and 39 and is acknowledged. The counter then moves on to
    // 2, so the two bytes after it are refused in the same transfer.
    writeTransfer(bus.i2c, 0x70, {0xE1, 0x26, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(bus->transcript(), lines({"START", "0x70 W ACK", "0xE0 ACK", "0x00 ACK", "0xFF NACK", "STOP",
                                        "START", "0x70 W ACK", "0xE1 ACK", "0x26 ACK", "0xFF ACK", "0xFF NACK",
                                        "0xFF NACK", "STOP"}));
}

TEST(SimLcdDriver, RefusesItsReadAddress)
{
    SimTestBus bus;
    bus->attach<SimLcdDriver>(0x70);
    readTransfer(bus.i2c, 0x71, 1);
    EXPECT_EQ(bus->transcript(), lines({"START", "0x71 R NACK", "READ 0xFF NACK", "STOP"}));
}

// --- Temperature sensor ----------------------------------------------------

TEST(SimTemperatureSensor, TemperaturesAreNineBitTwosComplementMsbFirst)
{
    // The value counts half degrees in nine bits, placed at the top of two bytes: the first holds
    // whole degrees, bit 7 of the second the half. -0.5 is -1 step, so all nine bits are set:
    // 0xFF, 0x80. 22.3 goes to the nearest step, 22.5, and values outside -55..125 stop at those
    // limits.
    const struct {
        double celsius;
        Bytes bytes;
    } cases[] = {
        {25.0, {0x19, 0x00}}, {-0.5, {0xFF, 0x80}}, {-25.0, {0xE7, 0x00}}, {22.5, {0x16, 0x80}},
        {0.0, {0x00, 0x00}},  {22.3, {0x16, 0x80}}, {125.0, {0x7D, 0x00}}, {130.0, {0x7D, 0x00}},
        {-55.0, {0xC9, 0x00}}, {-70.0, {0xC9, 0x00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.celsius);
        SimTestBus bus;
        bus->attach<SimTemperatureSensor>(0x9E).setTemperature(c.celsius);
        EXPECT_EQ(registerRead(bus.i2c, 0x9E, 0, 2), c.bytes);
    }
}

TEST(SimTemperatureSensor, RegistersByPointer)
{
    // The thresholds use the temperature's format: 0x4B is 75 degrees, 0x50 is 80, and 0xF6 0x80
    // is -10 + 0.5 = -9.5. Reading beyond a register's end repeats that register and does not go
    // on to the next one, so the one-byte configuration appears twice and a threshold starts again
    // at its high byte.
    const struct {
        const char *name;
        std::function<void(I2CBus &)> before;
        uint8_t pointer;
        int count;
        Bytes bytes;
    } cases[] = {
        {"power-on hysteresis", [](I2CBus &) {}, 2, 2, {0x4B, 0x00}},
        {"power-on over-temperature", [](I2CBus &) {}, 3, 2, {0x50, 0x00}},
        {"power-on configuration, repeated", [](I2CBus &) {}, 1, 2, {0x00, 0x00}},
        {"two-byte register read round", [](I2CBus &) {}, 3, 4, {0x50, 0x00, 0x50, 0x00}},
        {"threshold written", [](I2CBus &b) { writeTransfer(b, 0x9E, {0x03, 0x4B, 0x00}); }, 3, 2, {0x4B, 0x00}},
        {"negative threshold with half degree", [](I2CBus &b) { writeTransfer(b, 0x9E, {0x02, 0xF6, 0x80}); }, 2, 2,
         {0xF6, 0x80}},
        {"configuration written", [](I2CBus &b) { writeTransfer(b, 0x9E, {0x01, 0x12}); }, 1, 2, {0x12, 0x12}},
        {"temperature is read-only", [](I2CBus &b) { writeTransfer(b, 0x9E, {0x00, 0x55, 0x55}); }, 0, 2, {0x19, 0x00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus bus;
        // Each case gets a chip fresh from power-on at 25 degrees, so a threshold or configuration
        // written by one case cannot reach the next.
        bus->attach<SimTemperatureSensor>(0x9E);
        c.before(bus.i2c);
        EXPECT_EQ(registerRead(bus.i2c, 0x9E, c.pointer, c.count), c.bytes);
    }
}

TEST(SimTemperatureSensor, PointerOnlyWriteSetsThePointerForLaterReads)
{
    SimTestBus bus;
    SimTemperatureSensor &lm75 = bus->attach<SimTemperatureSensor>(0x9E);
    writeTransfer(bus.i2c, 0x9E, {0x03});
    EXPECT_EQ(lm75.pointer(), 3);
    EXPECT_EQ(lm75.overTemperature(), 80.0);
    // The pointer outlasts the stop, and each read begins with the register's high byte again, so
    // both reads give the same two bytes.
    EXPECT_EQ(readTransfer(bus.i2c, 0x9F, 2), (Bytes{0x50, 0x00}));
    EXPECT_EQ(readTransfer(bus.i2c, 0x9F, 2), (Bytes{0x50, 0x00}));
}

TEST(SimTemperatureSensor, OverTemperatureOutputAsComparatorAndAsInterrupt)
{
    SimTestBus bus;
    SimTemperatureSensor &lm75 = bus->attach<SimTemperatureSensor>(0x9E);
    // As a comparator the output switches on above 80 degrees and off only below 75. At 76 it
    // keeps its state, here still active.
    lm75.setTemperature(81);
    EXPECT_TRUE(lm75.osActive());
    lm75.setTemperature(76);
    EXPECT_TRUE(lm75.osActive());
    lm75.setTemperature(74);
    EXPECT_FALSE(lm75.osActive());

    // The mode changes while the output is inactive at 74 degrees. From here on a crossing sets
    // the output and a read resets it, even though it is still 81 degrees; falling below 75 is
    // then a second event that sets it again.
    writeTransfer(bus.i2c, 0x9E, {0x01, 0x02}); // interrupt mode
    lm75.setTemperature(81);
    EXPECT_TRUE(lm75.osActive());
    readTransfer(bus.i2c, 0x9F, 1);
    EXPECT_FALSE(lm75.osActive());
    lm75.setTemperature(74);
    EXPECT_TRUE(lm75.osActive());
}

// In interrupt mode a read of any register or entering shutdown resets an
// active O.S.; as a comparator it follows the temperature alone. 81 degrees
// is above the power-on threshold of 80.
TEST(SimTemperatureSensor, OverTemperatureOutputResetByReadOrShutdown)
{
    // Shutdown is bit 0 of the configuration and interrupt mode bit 1, so 0x03 enters shutdown
    // with the mode kept. Writing 0x02 again or moving the pointer is neither a read nor a
    // shutdown, and the output stays active.
    const struct {
        const char *name;
        uint8_t configuration; // written at 25 degrees, before the rise to 81
        Bytes action;          // a write after the rise; empty: a read of one byte
        bool osAfter;
        const char *transcript; // of the action
    } cases[] = {
        {"interrupt, enter shutdown", 0x02, {0x01, 0x03}, false,
         "START\n0x9E W ACK\n0x01 ACK\n0x03 ACK\nSTOP"},
        {"interrupt, read", 0x02, {}, false, "START\n0x9F R ACK\nREAD 0x51 NACK\nSTOP"},
        {"interrupt, stay running", 0x02, {0x01, 0x02}, true, "START\n0x9E W ACK\n0x01 ACK\n0x02 ACK\nSTOP"},
        {"interrupt, pointer only", 0x02, {0x00}, true, "START\n0x9E W ACK\n0x00 ACK\nSTOP"},
        {"comparator, enter shutdown", 0x00, {0x01, 0x01}, true,
         "START\n0x9E W ACK\n0x01 ACK\n0x01 ACK\nSTOP"},
        {"comparator, read", 0x00, {}, true, "START\n0x9F R ACK\nREAD 0x51 NACK\nSTOP"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus bus;
        SimTemperatureSensor &lm75 = bus->attach<SimTemperatureSensor>(0x9E);
        writeTransfer(bus.i2c, 0x9E, {0x01, c.configuration});
        // The configuration write left the pointer at register 1. Back at 0, the read in the
        // action gives the temperature, 0x51 for 81 degrees.
        writeTransfer(bus.i2c, 0x9E, {0x00});
        // The rise comes after the mode is set, so the output becomes active under the mode that
        // the case is about.
        lm75.setTemperature(81);
        ASSERT_TRUE(lm75.osActive());
        // Cleared after the setup, so the transcript holds only the action's own transfer.
        bus->clearTranscript();
        if (c.action.empty()) {
            readTransfer(bus.i2c, 0x9F, 1);
        } else {
            bus.i2c.I2C_Start(10);
            bus.i2c.I2C_WriteByte(0x9E);
            for (int b : c.action)
                bus.i2c.I2C_WriteByte(uint8_t(b));
            bus.i2c.I2C_Stop();
        }
        EXPECT_EQ(bus->transcript(), QString::fromUtf8(c.transcript));
        EXPECT_EQ(lm75.osActive(), c.osAfter);
    }
}

TEST(SimTemperatureSensor, ShutdownHoldsTheLastReading)
{
    SimTestBus bus;
    SimTemperatureSensor &lm75 = bus->attach<SimTemperatureSensor>(0x9E);
    lm75.setTemperature(20);
    // Bit 0 of the configuration stops the measuring but not the bus: the registers can still be
    // read, and the temperature stays at 20 degrees, 0x14. Clearing the bit makes the 30 degrees
    // set in the meantime appear.
    writeTransfer(bus.i2c, 0x9E, {0x01, 0x01});
    lm75.setTemperature(30);
    EXPECT_EQ(registerRead(bus.i2c, 0x9E, 0, 2), (Bytes{0x14, 0x00}));
    writeTransfer(bus.i2c, 0x9E, {0x01, 0x00});
    EXPECT_EQ(registerRead(bus.i2c, 0x9E, 0, 2), (Bytes{0x1E, 0x00}));
}

TEST(SimTemperatureSensor, ASwingRisesAndFallsWithTheBusClock)
{
    SimTestBus bus;
    SimTemperatureSensor &lm75 = bus->attach<SimTemperatureSensor>(0x9E);
    lm75.setTemperature(20);
    // The temperature follows a sine of 4 degrees around 20 with a period of 400 s. At 50 s, an
    // eighth of it, that is 20 + 4 * 0.707 = 22.8, which rounds to 23.0; at 100 s it is 24 and at
    // 300 s 16.
    lm75.setSwing(4, 400s);
    const struct {
        std::chrono::seconds at;
        Bytes bytes;
    } cases[] = {
        {0s, {0x14, 0x00}},   {50s, {0x17, 0x00}},  // 22.8 to the half degree
        {100s, {0x18, 0x00}}, {200s, {0x14, 0x00}}, {300s, {0x10, 0x00}}, {400s, {0x14, 0x00}},
    };
    for (const auto &c : cases) {
        // The table gives times since the start while advance takes a step, so the difference is
        // passed. The cases must stay in rising order, as the step would otherwise be negative.
        bus.clock->advance(c.at - bus.clock->now());
        EXPECT_EQ(registerRead(bus.i2c, 0x9E, 0, 2), c.bytes) << c.at.count();
    }
    // Still again without a swing.
    lm75.setSwing(0, 400s);
    // This reaches 500 s, a quarter into the second period, where a swing still running would give
    // 24 degrees instead of 20.
    bus.clock->advance(100s);
    EXPECT_EQ(registerRead(bus.i2c, 0x9E, 0, 2), (Bytes{0x14, 0x00}));
}

} // namespace
