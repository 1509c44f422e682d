// The transfer log decodes the master's own line operations: checked against
// the simulated bus, whose decoder reads the wires, for every transfer shape;
// and the levels of released lines as the master learns them.

#include "bus/i2cbus.h"
#include "capture/linelevels.h"
#include "port/lineobserver.h"
#include "capture/transferlog.h"
#include "sim/eeprom.h"
#include "sim/ioexpander.h"
#include "sim/simulatedbus.h"
#include "sim/temperaturesensor.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using std::chrono::nanoseconds;

// The simulated bus behind a bus of its own, watched by a transfer log.
class LoggedBus {
public:
    LoggedBus() : clock(std::make_shared<ManualClock>()), bus(std::make_shared<SimulatedBus>(clock))
    {
        bus->attach<SimIoExpander>(0x40);
        bus->attach<SimTemperatureSensor>(0x9E);
        bus->attach<SimEeprom>(0xA0);
        log = std::make_shared<TransferLog>([this](const QString &line) { logged << line; });
        i2c.setTurnLength(BusTurnLength::zero());
        i2c.setHandle(bus);
        i2c.setLineObserver(log);
    }

    // The simulator's transcript grouped as the log groups it: one line per
    // transfer, from its start to its stop.
    QStringList wireTransfers() const
    {
        QStringList transfers;
        QStringList current;
        for (const QString &event : bus->events()) {
            current << event;
            if (event == QLatin1String("STOP")) {
                transfers << current.join(QLatin1String(" / "));
                current.clear();
            }
        }
        if (!current.isEmpty())
            transfers << current.join(QLatin1String(" / "));
        return transfers;
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SimulatedBus> bus;
    std::shared_ptr<TransferLog> log;
    QStringList logged;

    I2CBus i2c{nullptr};
};

struct Shape {
    const char *name;
    void (*run)(I2CBus &);
    const char *expected; // the log, lines joined by '\n'
};

const Shape kShapes[] = {
    {"write", [](I2CBus &b) { writeTransfer(b, 0x40, {0x5A}); }, "START / 0x40 W ACK / 0x5A ACK / STOP"},
    {"nobody at the address", [](I2CBus &b) { writeTransfer(b, 0x42, {0x01}); }, "START / 0x42 W NACK / 0x01 NACK / STOP"},
    {"register read with a repeated start",
     [](I2CBus &b) {
         b.I2C_Start(10);
         b.I2C_WriteByte(0x9E);
         b.I2C_WriteByte(0x00);
         b.I2C_Start(10);
         b.I2C_WriteByte(0x9F);
         b.I2C_ReadByte_Ack();
         b.I2C_ReadByte_NoAck();
         b.I2C_Stop();
     },
     "START / 0x9E W ACK / 0x00 ACK / RESTART / 0x9F R ACK / READ 0x19 ACK / READ 0x00 NACK / STOP"},
    {"read from nobody sees the released line",
     [](I2CBus &b) {
         b.I2C_Start(10);
         b.I2C_WriteByte(0x45);
         b.I2C_ReadByte_NoAck();
         b.I2C_Stop();
     },
     "START / 0x45 R NACK / READ 0xFF NACK / STOP"},
    {"stop inside a byte",
     [](I2CBus &b) {
         b.I2C_Start(10);
         b.I2C_WriteByte(0xA0);
         b.Send_One();
         b.Send_Zero();
         b.Send_One();
         b.I2C_Stop();
     },
     "START / 0xA0 W ACK / PARTIAL 101 / STOP"},
    {"repeated start inside a byte",
     [](I2CBus &b) {
         b.I2C_Start(10);
         b.I2C_WriteByte(0x40);
         b.Send_Zero();
         b.Send_One();
         b.I2C_Start(10);
         b.I2C_WriteByte(0x41);
         b.I2C_ReadByte_NoAck();
         b.I2C_Stop();
     },
     "START / 0x40 W ACK / PARTIAL 01 / RESTART / 0x41 R ACK / READ 0xFF NACK / STOP"},
    {"cable test", [](I2CBus &b) { b.Check_Cable(); writeTransfer(b, 0x40, {}); },
     "START / STOP\nSTART / RESTART / 0x40 W ACK / STOP"},
};

class LogShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(LogShapes, LogMatchesWhatTheWiresCarried)
{
    LoggedBus logged;
    GetParam().run(logged.i2c);
    logged.i2c.Close_COM(); // settles the last stop
    EXPECT_EQ(logged.logged.join(QLatin1Char('\n')), QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(logged.logged, logged.wireTransfers());
}

INSTANTIATE_TEST_SUITE_P(Shapes, LogShapes, ::testing::ValuesIn(kShapes),
                         [](const auto &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; ++c)
                                 name += std::isalnum(uchar(*c)) ? *c : '_';
                             return name;
                         });

TEST(TransferLog, TransferOpenAtTheEndIsWrittenWhenTheLinesClose)
{
    LoggedBus logged;
    logged.i2c.I2C_Start(10);
    logged.i2c.I2C_WriteByte(0x40);
    EXPECT_TRUE(logged.logged.isEmpty());
    logged.i2c.Close_COM();
    EXPECT_EQ(logged.logged, QStringList{"START / 0x40 W ACK"});
}

// Recorded operations on a real adapter, by hand: what the levels become.
struct Op {
    int time;
    char what; // 'd' DTR, 'r' RTS (value: asserted), 's' status (value: CTS on)
    bool value;
};

QStringList levels(std::initializer_list<Op> ops)
{
    QStringList changes;
    LineLevels resolver([&](nanoseconds t, int signal, bool level) {
        changes << QStringLiteral("%1 %2=%3").arg(t.count()).arg(signal == LineLevels::kSda ? "sda" : "scl").arg(int(level));
    });
    for (const Op &op : ops) {
        if (op.what == 's')
            resolver.sensed((op.value ? ModemStatus::Cts : 0) | ModemStatus::Dcd, nanoseconds(op.time));
        else
            resolver.driven(op.what == 'd' ? ModemOutput::Dtr : ModemOutput::Rts, op.value, nanoseconds(op.time));
    }
    resolver.finish();
    return changes;
}

TEST(LineLevels, AnAcknowledgeIsLowFromTheReleaseNeverAChangeWhileSclIsHigh)
{
    // SDA pulled low, SCL low; the ninth clock: release, SCL high, sensed
    // low, SCL low, SDA pulled low.
    const QStringList changes = levels({{0, 'd', false}, {10, 'r', false}, {20, 'd', true}, {30, 'r', true},
                                        {40, 's', false}, {50, 'r', false}, {60, 'd', false}});
    EXPECT_EQ(changes, (QStringList{"0 sda=0", "10 scl=0", "30 scl=1", "50 scl=0"}));
}

TEST(LineLevels, AReleasedLineNotSensedInItsPhaseIsHighFromItsRelease)
{
    // A stop: SDA released while SCL is high, nothing sensed afterwards.
    const QStringList changes = levels({{0, 'r', false}, {10, 'd', false}, {20, 'r', true}, {30, 'd', true}});
    EXPECT_EQ(changes, (QStringList{"0 scl=0", "10 sda=0", "20 scl=1", "30 sda=1"}));
}

TEST(LineLevels, AChipChangingSdaAfterTheFallingEdgeShowsJustAfterIt)
{
    // SDA released throughout a read: 1 sensed in one clock, 0 in the next;
    // the 0 counts from just after the falling edge between them.
    const QStringList changes = levels({{0, 'r', false}, {10, 'd', true}, {20, 'r', true}, {30, 's', true},
                                        {40, 'r', false}, {50, 'r', true}, {60, 's', false}, {70, 'r', false}});
    EXPECT_EQ(changes, (QStringList{"0 scl=0", "20 scl=1", "40 scl=0", "41 sda=0", "50 scl=1", "70 scl=0"}));
}

TEST(LineLevels, AReleasedSdaClockedWithoutASampleIsHighFromTheFallBefore)
{
    // A chip's acknowledge sensed low, SCL falls with SDA left released,
    // then the master clocks a 1 bit (SDA released, nothing sensed) and
    // ends with a repeated start: the chip let go of SDA at the fall.
    const QStringList changes = levels({{0, 'r', false}, {10, 'd', true}, {20, 'r', true}, {30, 's', false},
                                        {40, 'r', false}, {50, 'r', true}, {60, 'r', false}, {70, 'r', true},
                                        {80, 'd', false}});
    EXPECT_EQ(changes, (QStringList{"0 scl=0", "1 sda=0", "20 scl=1", "40 scl=0", "41 sda=1", "50 scl=1",
                                    "60 scl=0", "70 scl=1", "80 sda=0"}));
}

} // namespace
