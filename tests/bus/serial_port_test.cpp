// The real port layer, against a pseudo-terminal. A pty has no modem lines,
// so the line calls fail; the layer must take that quietly, like a port
// whose USB adapter was pulled out.

#include "bus/i2csiou.h"
#include "bus/ports.h"
#include "bus/seriallines.h"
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
    setPortMap(std::move(map));

    Open_COM(1);
    ASSERT_NE(COM_Handle, nullptr);
    SDA_High();
    SCL_High();
    EXPECT_EQ(COM_Handle->status(), 0u);
    EXPECT_FALSE(Check_Cable());

    // The device vanishes while open.
    pty.hangUp();
    I2C_Start(0);
    I2C_WriteByte(0x40);
    I2C_Stop();
    EXPECT_FALSE(Check_Cable());

    Close_COM();
    Close_COM();
    COM_Handle.reset();
    setPortMap(std::make_unique<SystemPortMap>());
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
