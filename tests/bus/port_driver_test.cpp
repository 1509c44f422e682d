// The converter behind a serial device, read from a sysfs tree of the
// test's own.

#include "port/portdriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A sysfs tree with ttyUSB0 bound to driver, as the kernel links it.
class SysfsTree {
public:
    void bind(const QString &tty, const QString &driver)
    {
        const QString drivers = m_root.filePath(QStringLiteral("bus/usb-serial/drivers/") + driver);
        const QString deviceDir = m_root.filePath(QStringLiteral("devices/usb1/1-1/") + tty);
        ASSERT_TRUE(QDir().mkpath(drivers));
        ASSERT_TRUE(QDir().mkpath(deviceDir));
        ASSERT_TRUE(QFile::link(QStringLiteral("../../../../bus/usb-serial/drivers/") + driver,
                                deviceDir + QStringLiteral("/driver")));
        const QString classDir = m_root.filePath(QStringLiteral("class/tty/") + tty);
        ASSERT_TRUE(QDir().mkpath(classDir));
        ASSERT_TRUE(QFile::link(deviceDir, classDir + QStringLiteral("/device")));
    }
    QString root() const { return m_root.path(); }
    QString path(const QString &name) const { return m_root.filePath(name); }

private:
    QTemporaryDir m_root;
};

TEST(PortDriver, NamesTheDriverTheDeviceIsBoundTo)
{
    SysfsTree sys;
    for (const char *driver : {"ftdi_sio", "cp210x", "ch341-uart", "pl2303", "cdc_acm"}) {
        SCOPED_TRACE(driver);
        const QString tty = QStringLiteral("tty_") + QLatin1String(driver);
        sys.bind(tty, QLatin1String(driver));
        EXPECT_EQ(serialPortDriver(QStringLiteral("/dev/") + tty, sys.root()), QLatin1String(driver));
    }
}

// A link to the device (as /dev/serial/by-id/ holds them) names its target.
TEST(PortDriver, FollowsALinkToTheDevice)
{
    SysfsTree sys;
    sys.bind(QStringLiteral("ttyUSB3"), QStringLiteral("pl2303"));
    ASSERT_TRUE(QDir().mkpath(sys.path(QStringLiteral("dev"))));
    QFile node(sys.path(QStringLiteral("dev/ttyUSB3")));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    const QString link = sys.path(QStringLiteral("dev/usb-Prolific-if00-port0"));
    ASSERT_TRUE(QFile::link(sys.path(QStringLiteral("dev/ttyUSB3")), link));
    EXPECT_EQ(serialPortDriver(link, sys.root()), QStringLiteral("pl2303"));
}

// A pseudo-terminal, an unknown name or a device without a driver link
// names no converter.
TEST(PortDriver, NothingWhereTheSystemDoesNotSay)
{
    SysfsTree sys;
    ASSERT_TRUE(QDir().mkpath(sys.path(QStringLiteral("class/tty/ttyS0/device"))));
    for (const char *device : {"/dev/ttyS0", "/dev/pts/3", "/dev/ttyUSB9", ""}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(serialPortDriver(QLatin1String(device), sys.root()), QString());
    }
    EXPECT_EQ(serialPortDriver(QStringLiteral("/dev/ttyUSB0"), sys.path(QStringLiteral("none"))), QString());
}

} // namespace
