// A bus whose port fails: the first failed system call is kept as the bus's
// fault, no line call follows it, and every operation after it fails at
// once. Opening a port that fails says why, also for a device that this or
// another program holds under another name.

#include "bus/buscheck.h"
#include "bus/i2cbus.h"
#include "port/lineobserver.h"
#include "port/ports.h"
#include "port/seriallines.h"
#include "setup/portfaulttext.h"
#include "tests/common/pseudoterminal.h"
#include "tests/common/recordinglines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Recording lines whose calls fail with EIO from the given one on (counted
// from 1), as a USB adapter that is pulled out.
class PulledLines : public RecordingLines {
public:
    explicit PulledLines(int failingCall) : m_failingCall(failingCall) {}
    void setOutput(ModemOutput line, bool asserted) override
    {
        if (call())
            RecordingLines::setOutput(line, asserted);
    }
    uint32_t status() override { return call() ? RecordingLines::status() : 0; }
    LineFault lineFault() const override { return m_fault; }

private:
    bool call()
    {
        if (m_fault || ++m_calls < m_failingCall)
            return !m_fault;
        m_fault = LineFault{EIO, "TIOCMGET"};
        return false;
    }
    int m_failingCall;
    int m_calls = 0;
    LineFault m_fault;
};

struct PulledBus {
    explicit PulledBus(int failingCall) : lines(std::make_shared<PulledLines>(failingCall))
    {
        bus.setTurnLength(BusTurnLength::zero());
        bus.setHandle(lines);
    }
    std::shared_ptr<PulledLines> lines;
    I2CBus bus{nullptr};
};

TEST(BusFault, NoLineCallFollowsTheFirstFailureAndEveryOperationFailsAtOnce)
{
    // The pull at each line call of an address byte: at its first bit, in
    // the middle, at the acknowledge's sample.
    for (const int failing : {1, 12, 35}) {
        SCOPED_TRACE(failing);
        PulledBus pulled(failing);
        I2CBus &bus = pulled.bus;
        bus.I2C_Start(10); // 5 line calls
        bus.I2C_WriteByte(0x00); // 37 more, the sense the 35th
        EXPECT_TRUE(bus.faulted());
        EXPECT_FALSE(bus.Ack_Received) << "a byte into a failed port is not acknowledged";
        EXPECT_EQ(pulled.lines->log().size(), failing - 1);

        EXPECT_EQ(bus.I2C_ReadByte_Ack(), 0xFF) << "as on a bus without any chip";
        bus.I2C_WriteByte(0x90);
        EXPECT_FALSE(bus.Ack_Received);
        EXPECT_FALSE(bus.Check_Cable());
        releaseBus(bus);
        EXPECT_EQ(pulled.lines->log().size(), failing - 1) << "nothing more reached the port";
        EXPECT_EQ(busFaultReason(bus.fault()), QStringLiteral("TIOCMGET: ") + systemErrorText(EIO));
    }
}

TEST(BusFault, OpeningThePortAgainForgetsTheFault)
{
    auto lines = std::make_shared<PulledLines>(1);
    I2CBus bus(std::make_unique<SinglePortMap>(std::make_shared<RecordingLines>()));
    bus.setTurnLength(BusTurnLength::zero());
    bus.setHandle(lines);
    bus.SDA_Low();
    ASSERT_TRUE(bus.faulted());
    bus.Open_COM(1);
    EXPECT_FALSE(bus.faulted());
    EXPECT_EQ(busFaultReason(bus.fault()), QString());
    EXPECT_TRUE(bus.Check_Cable());
}

TEST(BusFault, APortThatDoesNotOpenIsTheFault)
{
    I2CBus bus(std::make_unique<SinglePortMap>(std::make_shared<RecordingLines>()));
    bus.setTurnLength(BusTurnLength::zero());
    bus.Open_COM(2);
    EXPECT_TRUE(bus.faulted());
    EXPECT_EQ(bus.fault().open.error, ENODEV);
    bus.I2C_Start(10);
    bus.I2C_WriteByte(0x40);
    EXPECT_FALSE(bus.Ack_Received);
    EXPECT_FALSE(bus.Check_Cable());
}

// A pseudo-terminal has no modem lines: its first line call fails with
// ENOTTY, the real system's answer, and the port makes no call after it.
TEST(BusFault, APortWithoutModemLinesFailsWithTheSystemsReason)
{
    PseudoTerminal pty;
    auto map = std::make_unique<SystemPortMap>();
    map->setDevice(1, pty.slave());
    I2CBus bus(std::move(map));
    bus.setTurnLength(BusTurnLength::zero());
    bus.Open_COM(1);
    ASSERT_TRUE(bus.handle());
    EXPECT_FALSE(bus.faulted());
    EXPECT_FALSE(bus.Check_Cable());
    EXPECT_TRUE(bus.faulted());
    EXPECT_EQ(bus.fault().line.error, ENOTTY);
    EXPECT_EQ(busFaultReason(bus.fault()), QStringLiteral("TIOCMBIC: ") + systemErrorText(ENOTTY));
    EXPECT_EQ(bus.handle()->lineFault().call, bus.fault().line.call);
    bus.Close_COM();
}

// Each port a pseudo-terminal, and the lock files in a folder of the test's.
class PortOpen : public ::testing::Test {
protected:
    void SetUp() override { SerialLines::setLockFolder(locks.path()); }
    void TearDown() override { SerialLines::setLockFolder({}); }
    QTemporaryDir locks;
    PseudoTerminal pty;
};

TEST_F(PortOpen, AnAbsentDeviceSaysSo)
{
    OpenFault fault;
    const QString absent = locks.filePath(QStringLiteral("ttyUSB9"));
    EXPECT_EQ(SerialLines::open(absent, &fault), nullptr);
    EXPECT_EQ(fault.error, ENOENT);
    EXPECT_EQ(openFaultReason(fault), absent + QStringLiteral(": ") + systemErrorText(ENOENT));
}

// The bus keeps why its port did not open, also through a watched map.
TEST_F(PortOpen, TheBusKeepsWhyItsPortDidNotOpen)
{
    const QString absent = locks.filePath(QStringLiteral("ttyUSB9"));
    auto system = std::make_unique<SystemPortMap>();
    system->setDevice(1, absent);
    I2CBus bus(std::make_unique<ObservedPortMap>(std::move(system), std::vector<std::shared_ptr<LineObserver>>{}));
    bus.Open_COM(1);
    EXPECT_EQ(bus.handle(), nullptr);
    EXPECT_EQ(bus.fault().open.error, ENOENT);
    EXPECT_EQ(busFaultReason(bus.fault()), absent + QStringLiteral(": ") + systemErrorText(ENOENT));
}

TEST_F(PortOpen, APermissionRefusedNamesTheGroup)
{
    EXPECT_EQ(openFaultReason(OpenFault{EACCES, QStringLiteral("/dev/ttyUSB0")}),
              QStringLiteral("/dev/ttyUSB0: ") + systemErrorText(EACCES)
                  + QStringLiteral(" (der Benutzer braucht die Gruppe dialout)"));
}

// The same device under a second name (a link, as /dev/serial/by-id/ has
// them) is the same port: refused while held, through the map as well.
TEST_F(PortOpen, ASecondNameOfAHeldDeviceIsRefused)
{
    const QString link = locks.filePath(QStringLiteral("by-id-adapter"));
    ASSERT_TRUE(QFile::link(pty.slave(), link));
    auto first = SerialLines::open(pty.slave());
    ASSERT_NE(first, nullptr);
    OpenFault fault;
    EXPECT_EQ(SerialLines::open(link, &fault), nullptr);
    EXPECT_EQ(fault.error, EBUSY);
    EXPECT_EQ(fault.holderPid, qint64(::getpid()));

    SystemPortMap map;
    map.setDevice(2, link);
    EXPECT_EQ(map.open(2), nullptr);
    EXPECT_EQ(map.lastOpenFault().error, EBUSY);

    first->close();
    auto again = SerialLines::open(link);
    ASSERT_NE(again, nullptr) << "free again after the close";
    EXPECT_EQ(SerialLines::open(pty.slave()), nullptr);
}

// Another program's lock file, under another name of the device, refuses
// the port and names the program; closing this program's handle of another
// device leaves that lock alone.
TEST_F(PortOpen, AnotherProgramsLockFileNamesIt)
{
    // The other program: this test's parent process, which runs for sure.
    const qint64 other = ::getppid();
    QString name = pty.slave().mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString lockPath = QDir(locks.path()).filePath(QStringLiteral("LCK..") + name);
    QFile lock(lockPath);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(other).rightJustified(10) + '\n');
    lock.close();

    const QString link = locks.filePath(QStringLiteral("ttyLink"));
    ASSERT_TRUE(QFile::link(pty.slave(), link));
    OpenFault fault;
    EXPECT_EQ(SerialLines::open(link, &fault), nullptr);
    EXPECT_EQ(fault.error, EBUSY);
    EXPECT_EQ(fault.holderPid, other);
    QFile comm(QStringLiteral("/proc/%1/comm").arg(other));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString command = QString::fromLocal8Bit(comm.readAll().trimmed());
    EXPECT_EQ(fault.holder, command);
    EXPECT_EQ(openFaultReason(fault),
              link + QStringLiteral(": belegt von %1 (PID %2)").arg(command).arg(other));

    PseudoTerminal mine;
    auto lines = SerialLines::open(mine.slave());
    ASSERT_NE(lines, nullptr);
    lines->close();
    EXPECT_TRUE(QFile::exists(lockPath)) << "another program's lock stays";
}

// Another program that holds the device exclusively (TIOCEXCL) and wrote no
// lock file keeps it, also where the system would let this program past
// (root), and its hold is still there afterwards.
TEST_F(PortOpen, AnotherProgramsExclusiveHoldIsLeftAlone)
{
    const int other = ::open(QFile::encodeName(pty.slave()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::ioctl(other, TIOCEXCL), 0);
    OpenFault fault;
    EXPECT_EQ(SerialLines::open(pty.slave(), &fault), nullptr);
    EXPECT_EQ(fault.error, EBUSY);
    int exclusive = 0;
    ASSERT_EQ(::ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_TRUE(exclusive);
    ::close(other);
}

// A lock file whose program has ended is left over: the port opens and
// takes it over.
TEST_F(PortOpen, ALockFileOfAProgramThatEndedIsTakenOver)
{
    QString name = pty.slave().mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QFile lock(QDir(locks.path()).filePath(QStringLiteral("LCK..") + name));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("   4194305\n"); // above the highest process number Linux gives
    lock.close();
    auto lines = SerialLines::open(pty.slave());
    ASSERT_NE(lines, nullptr);
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readAll().trimmed().toLongLong(), qint64(::getpid()));
}

TEST_F(PortOpen, ThePortsOwnLockFileGoesWithTheClose)
{
    auto lines = SerialLines::open(pty.slave());
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(QDir(locks.path()).entryList({QStringLiteral("LCK..*")}, QDir::Files).size(), 1);
    lines->close();
    EXPECT_TRUE(QDir(locks.path()).entryList({QStringLiteral("LCK..*")}, QDir::Files).isEmpty());
}

} // namespace
