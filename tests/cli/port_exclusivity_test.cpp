// One device, two names: while this process holds a pseudo-terminal, a
// second program (brevatel-i2c) that names it through a link is refused as
// in use, told who holds it, and leaves the hold as it found it.

#include "port/seriallines.h"
#include "tests/common/pseudoterminal.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

TEST(PortExclusivity, ASecondProgramThroughAnotherNameOfTheDeviceIsRefused)
{
    PseudoTerminal pty;
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("usb-adapter-port0"));
    ASSERT_TRUE(QFile::link(pty.slave(), link));
    auto held = SerialLines::open(pty.slave());
    ASSERT_NE(held, nullptr);
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString self = QString::fromLocal8Bit(comm.readAll().trimmed());

    QProcess other;
    other.start(QStringLiteral(BREVATEL_I2C_PROGRAM), {QStringLiteral("--port"), link, QStringLiteral("cable")});
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_EQ(other.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(other.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("belegt von %1 (PID %2)").arg(self).arg(::getpid())))
        << said.toStdString();
    EXPECT_TRUE(other.readAllStandardOutput().isEmpty());

    // The refused program touched neither the lock file nor the exclusive hold.
    QString lockName = pty.slave().mid(5);
    lockName.replace(QLatin1Char('/'), QLatin1Char('_'));
    EXPECT_TRUE(QFile::exists(SerialLines::lockFolder() + QStringLiteral("/LCK..") + lockName));
    const int fd = ::open(QFile::encodeName(pty.slave()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    int exclusive = 0;
    EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_TRUE(exclusive);
    ::close(fd);
}

} // namespace
