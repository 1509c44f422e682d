// Injected faults against the cable test, the probes and the transfers, and
// the default bus of --simulate under the bus scan's probes.

#include "port/ports.h"
#include "sim/busdescription.h"
#include "sim/eeprom.h"
#include "sim/ioexpander.h"
#include "sim/simulation.h"
#include "sim/temperaturesensor.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(SimFaults, CableTestAndProbes)
{
    const struct {
        const char *name;
        BusFault fault;
        bool cable;
        bool probe40; // the expander's address seems acknowledged
        bool probe50; // ... for an address nobody has
        int readByte; // a read from the expander
    } cases[] = {
        {"sound bus", BusFault::None, true, true, false, 0x5A},
        {"no adapter", BusFault::NoAdapter, false, true, true, 0x00},
        {"no supply", BusFault::NoSupply, false, true, true, 0x00},
        {"SDA stuck low", BusFault::SdaStuckLow, false, true, true, 0x00},
        {"SCL stuck low", BusFault::SclStuckLow, false, false, false, 0xFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimTestBus bus;
        SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
        bus->setFault(c.fault);
        EXPECT_EQ(bus.i2c.Check_Cable(), c.cable);
        EXPECT_EQ(writeTransfer(bus.i2c, 0x40, {0x5A}), c.probe40);
        EXPECT_EQ(writeTransfer(bus.i2c, 0x50, {}), c.probe50);
        EXPECT_EQ(readTransfer(bus.i2c, 0x41, 1), std::vector<int>{c.readByte});
        // Whatever the master saw, only the sound bus reached the chip.
        EXPECT_EQ(io.received(), c.fault == BusFault::None ? QByteArray("\x5A") : QByteArray());
    }
}

// The cable test drives SDA while SCL is high, which the chips see as start
// and stop conditions; it ends inside a started transfer.
TEST(SimFaults, CableTestLooksLikeStartsAndStopsToTheChips)
{
    SimTestBus bus;
    bus->attach<SimIoExpander>(0x40);
    EXPECT_TRUE(bus.i2c.Check_Cable());
    writeTransfer(bus.i2c, 0x40, {});
    EXPECT_EQ(bus->transcript(), lines({"START", "STOP", "START", "RESTART", "0x40 W ACK", "STOP"}));
}

TEST(SimFaults, CableTestSeesEachLineFollowOrNot)
{
    const struct {
        BusFault fault;
        bool sdaAfterLow, sdaAfterHigh, sclAfterLow, sclAfterHigh;
    } cases[] = {
        {BusFault::None, false, true, false, true},
        {BusFault::NoAdapter, false, false, false, false},
        {BusFault::SdaStuckLow, false, false, false, true},
        {BusFault::SclStuckLow, false, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.fault));
        SimTestBus bus;
        bus->setFault(c.fault);
        bus.i2c.SDA_Low();
        EXPECT_EQ(bus.i2c.Read_SDA(), c.sdaAfterLow);
        bus.i2c.SDA_High();
        EXPECT_EQ(bus.i2c.Read_SDA(), c.sdaAfterHigh);
        bus.i2c.SCL_Low();
        EXPECT_EQ(bus.i2c.Read_SCL(), c.sclAfterLow);
        bus.i2c.SCL_High();
        EXPECT_EQ(bus.i2c.Read_SCL(), c.sclAfterHigh);
    }
}

// A pulled USB adapter: from the N-th line call on every call fails with
// EIO, named as the serial port names the call, and changes nothing.
TEST(SimFaults, UnpluggedAdapterFailsFromTheNthLineCallOn)
{
    const struct {
        const char *name;
        const char *unplug; // the bus description's line
        const char *calls;  // l: SDA low (TIOCMBIC), h: SDA high (TIOCMBIS), s: status (TIOCMGET)
        int failsFrom;      // the first call that fails, 1-based; 0: none
        const char *call;   // the call the fault names
    } cases[] = {
        {"first call", "fault unplug after=1", "shl", 1, "TIOCMGET"},
        {"a clear", "fault unplug after=2", "hlsh", 2, "TIOCMBIC"},
        {"a set", "fault unplug after=3", "lshs", 3, "TIOCMBIS"},
        {"a status query", "fault unplug after=4", "lhlsh", 4, "TIOCMGET"},
        {"not reached", "fault unplug after=5", "lsls", 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedBus bus;
        ASSERT_EQ(applyBusDescription(bus, QString::fromLatin1(c.unplug)), QString());
        bool sda = true; // what SDA is while the adapter is there
        for (int i = 1; c.calls[i - 1]; ++i) {
            SCOPED_TRACE(i);
            const char op = c.calls[i - 1];
            const bool works = c.failsFrom == 0 || i < c.failsFrom;
            if (op == 's') {
                const uint32_t expected = works ? (sda ? ModemStatus::Cts : 0) | ModemStatus::Dcd : 0;
                EXPECT_EQ(bus.status(), expected);
            } else {
                bus.setOutput(ModemOutput::Dtr, op == 'h');
                if (works)
                    sda = op == 'h';
                EXPECT_EQ(bus.masterSda(), sda);
            }
            EXPECT_EQ(bus.lineFault().error, works ? 0 : EIO);
        }
        if (c.call) {
            EXPECT_STREQ(bus.lineFault().call, c.call);
        }
        EXPECT_EQ(bus.unplugged(), c.call != nullptr);
    }
}

TEST(SimFaults, UnpluggedAdapterStaysPulledAcrossAReopenAndSpendsNoTime)
{
    auto clock = std::make_shared<ManualClock>();
    auto bus = std::make_shared<SimulatedBus>(clock);
    ASSERT_EQ(applyBusDescription(*bus, QStringLiteral("latency 1ms\nfault unplug after=2")), QString());
    SinglePortMap map(bus);
    std::shared_ptr<ModemLines> first = map.open(1);
    first->setOutput(ModemOutput::Rts, false);
    EXPECT_EQ(first->status(), 0u);
    EXPECT_EQ(clock->now(), std::chrono::milliseconds(1));
    EXPECT_STREQ(first->lineFault().call, "TIOCMGET");
    first->close();

    std::shared_ptr<ModemLines> second = map.open(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->lineFault().error, EIO);
    second->setOutput(ModemOutput::Rts, true);
    EXPECT_EQ(second->status(), 0u);
    EXPECT_FALSE(bus->masterScl());
    EXPECT_STREQ(second->lineFault().call, "TIOCMGET");
    EXPECT_EQ(clock->now(), std::chrono::milliseconds(1));
}

TEST(SimFaults, ChipsPowerUpAfreshWhenTheSupplyReturns)
{
    SimTestBus bus;
    SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
    SimEeprom &rom = bus->attach<SimEeprom>(0xA0);
    writeTransfer(bus.i2c, 0x40, {0x00});
    writeTransfer(bus.i2c, 0xA0, {0x00, 0x42});
    bus->setFault(BusFault::NoSupply);
    bus->setFault(BusFault::None);
    EXPECT_EQ(io.latch(), 0xFF);
    EXPECT_EQ(rom.at(0), 0x42); // cells keep their contents
    EXPECT_FALSE(rom.busy());
    EXPECT_EQ(rom.addressCounter(), 0);
    EXPECT_TRUE(bus.i2c.Check_Cable());
    EXPECT_TRUE(writeTransfer(bus.i2c, 0x40, {}));
}

TEST(SimFaults, ChipVanishesInTheMiddleOfARead)
{
    SimTestBus bus;
    SimEeprom &rom = bus->attach<SimEeprom>(0xA0);
    rom.fill(0x11);
    // Address byte, word address, then the read address byte and two data
    // bytes: the fifth byte is its last.
    bus->vanishAfter(0xA0, 5);
    writeTransfer(bus.i2c, 0xA0, {0x00});
    bus->clearTranscript();
    EXPECT_EQ(readTransfer(bus.i2c, 0xA1, 4), (std::vector<int>{0x11, 0x11, 0xFF, 0xFF}));
    EXPECT_EQ(bus->transcript(), lines({"START", "0xA1 R ACK", "READ 0x11 ACK", "READ 0x11 ACK", "READ 0xFF ACK",
                                        "READ 0xFF NACK", "STOP"}));
    EXPECT_FALSE(bus->chipPresent(0xA0));
    EXPECT_FALSE(writeTransfer(bus.i2c, 0xA0, {}));
    bus->setChipPresent(0xA0, true);
    EXPECT_TRUE(writeTransfer(bus.i2c, 0xA0, {}));
}

TEST(SimFaults, ChipVanishesInTheMiddleOfAWrite)
{
    SimTestBus bus;
    SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
    bus->vanishAfter(0x40, 2);
    writeTransfer(bus.i2c, 0x40, {0x12, 0x34});
    EXPECT_EQ(bus->transcript(), lines({"START", "0x40 W ACK", "0x12 ACK", "0x34 NACK", "STOP"}));
    EXPECT_EQ(io.latch(), 0x12);
}

// Pulling a chip out while it holds SDA low in the high phase of a clock
// releases the line: the others see a stop.
TEST(SimFaults, ChipPulledWhileDrivingALowBitMakesAStop)
{
    SimTestBus bus;
    SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
    io.setOutsideDrive(0x00);
    bus.i2c.I2C_Start(10);
    bus.i2c.I2C_WriteByte(0x41);
    bus.i2c.SCL_Low();
    bus.i2c.SDA_High();
    bus.i2c.SCL_High();
    EXPECT_FALSE(bus->sdaLevel());
    bus->setChipPresent(0x40, false);
    EXPECT_TRUE(bus->sdaLevel());
    EXPECT_EQ(bus->transcript(), lines({"START", "0x41 R ACK", "STOP"}));
}

// Every probe of the bus scan on the default bus, in order: start, address
// byte, stop, with the cable test before them.
TEST(DefaultBus, ScanProbesAnswerAtTheFiveChips)
{
    std::shared_ptr<SimulatedBus> bus = createDefaultBus(std::make_shared<ManualClock>());
    I2CBus i2c(nullptr);
    i2c.setTurnLength(BusTurnLength::zero());
    i2c.setHandle(bus);
    ASSERT_TRUE(i2c.Check_Cable());
    QStringList answering;
    QStringList tail;
    for (int a = 0; a < 256; ++a) {
        bus->clearTranscript();
        i2c.I2C_Start(10);
        i2c.I2C_WriteByte(uint8_t(a));
        if (i2c.Ack_Received)
            answering << QString::number(a, 16).toUpper();
        i2c.I2C_Stop();
        if (a >= 0x9F && a <= 0xA2)
            tail << bus->events();
    }
    // The even addresses are the five chips. An acknowledged read address
    // leaves its chip sending; the sensor's first data bit (22.5 degrees:
    // 0x16) is 0, so it holds SDA through the stop and the next probes see
    // its data: 0xA0 is acknowledged by the sensor's bits and the EEPROM
    // never hears 0xA1.
    EXPECT_EQ(answering.join(QLatin1Char(' ')), QStringLiteral("40 41 70 90 91 9E 9F A0"));
    EXPECT_EQ(tail.join(QLatin1Char('\n')),
              lines({"START", "0x9F R ACK", "READ 0x00 ACK", "READ 0x00 ACK", "PARTIAL 00010", "RESTART",
                     "0xA2 W NACK", "STOP"}));
}

TEST(DefaultBus, ChipsHaveTheirLivingValues)
{
    Simulation sim = createSimulation(QString());
    ASSERT_TRUE(sim.lines);
    auto *bus = dynamic_cast<SimulatedBus *>(sim.lines.get());
    ASSERT_TRUE(bus);
    EXPECT_FALSE(bus->recording());
    ASSERT_TRUE(bus->chip<SimIoExpander>(0x40));
    EXPECT_EQ(bus->chip<SimIoExpander>(0x40)->pins(), 0xED);
    ASSERT_TRUE(bus->chip<SimTemperatureSensor>(0x9E));
    EXPECT_DOUBLE_EQ(bus->chip<SimTemperatureSensor>(0x9E)->temperature(), 22.5);
    EXPECT_TRUE(bus->chip(0x90));
    EXPECT_TRUE(bus->chip(0x70));
    ASSERT_TRUE(bus->chip<SimEeprom>(0xA0));
    EXPECT_EQ(bus->chip<SimEeprom>(0xA0)->contents().mid(0x10, 8), QByteArray("Brevatel"));
    EXPECT_EQ(bus->addresses(), (std::vector<uint8_t>{0x40, 0x70, 0x90, 0x9E, 0xA0}));
}

} // namespace
