// The real port layer, against a pseudo-terminal. A pty has no modem lines,
// so the line calls fail (ENOTTY); the layer must take that quietly and keep
// it as the port's fault, like a port whose USB adapter was pulled out.

#include "bus/i2cbus.h"
#include "port/ports.h"
#include "port/seriallines.h"
#include "tests/common/pseudoterminal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SerialPort, OpensExclusively)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave().isEmpty());
    auto first = SerialLines::open(pty.slave());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SerialLines::open(pty.slave()), nullptr) << "a held port is busy";
    first->close();
    auto again = SerialLines::open(pty.slave());
    EXPECT_NE(again, nullptr) << "closing releases the port";
}

TEST(SerialPort, AnAbsentDeviceDoesNotOpen)
{
    QTemporaryDir dir;
    EXPECT_EQ(SerialLines::open(dir.filePath("ttyUSB9")), nullptr);
    SystemPortMap map;
    map.setDevice(1, dir.filePath("ttyUSB9"));
    EXPECT_FALSE(map.exists(1));
    EXPECT_EQ(map.open(1), nullptr);
}

TEST(SerialPort, LineCallsThatFailAreQuietAndTheCableTestFails)
{
    PseudoTerminal pty;
    auto map = std::make_unique<SystemPortMap>();
    map->setDevice(1, pty.slave());
    EXPECT_TRUE(map->exists(1));
    I2CBus bus(std::move(map));
    bus.setTurnLength(BusTurnLength::zero());

    bus.Open_COM(1);
    ASSERT_NE(bus.handle(), nullptr);
    bus.SDA_High();
    bus.SCL_High();
    EXPECT_EQ(bus.handle()->status(), 0u);
    EXPECT_FALSE(bus.Check_Cable());

    // The device vanishes while open.
    pty.hangUp();
    bus.I2C_Start(0);
    bus.I2C_WriteByte(0x40);
    bus.I2C_Stop();
    EXPECT_FALSE(bus.Check_Cable());

    bus.Close_COM();
    bus.Close_COM();
}

TEST(SerialPort, ComNamesFollowTheSystem)
{
    SystemPortMap map;
    EXPECT_EQ(map.device(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(map.device(2), QStringLiteral("/dev/ttyS1"));
    map.setDevice(1, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(map.device(1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(map.device(2), QStringLiteral("/dev/ttyS1"));
}

} // namespace
