#include "port/seriallines.h"

#include "port/portdriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <limits>
#include <set>

#ifdef Q_OS_WIN
#include <QSerialPort>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

SerialLines::SerialLines() = default;

SerialLines::~SerialLines()
{
    SerialLines::close();
}

void SerialLines::failed(const char *call)
{
#ifdef Q_OS_WIN
    m_fault = LineFault{int(GetLastError()), call};
#else
    m_fault = LineFault{errno, call};
#endif
    if (m_fault.error == 0)
        m_fault.error = EIO;
}

#ifdef Q_OS_WIN

std::shared_ptr<SerialLines> SerialLines::open(const QString &device, OpenFault *fault)
{
    std::shared_ptr<SerialLines> lines(new SerialLines);
    lines->m_port = std::make_unique<QSerialPort>();
    lines->m_port->setPortName(device);
    // The modem status call wants a handle opened for reading too, as the
    // port has always been opened (read and write, not shared).
    if (!lines->m_port->open(QIODevice::ReadWrite)) {
        if (fault) {
            const QSerialPort::SerialPortError error = lines->m_port->error();
            *fault = OpenFault{error == QSerialPort::DeviceNotFoundError ? ENOENT
                               : error == QSerialPort::PermissionError ? EBUSY
                                                                         : EIO,
                               device};
        }
        return nullptr;
    }
    lines->m_handle = lines->m_port->handle();
    return lines;
}

bool SerialLines::exists(const QString &device)
{
    COMMCONFIG config;
    DWORD size = sizeof config;
    return GetDefaultCommConfigW(reinterpret_cast<LPCWSTR>(device.utf16()), &config, &size) != 0;
}

void SerialLines::close()
{
    if (m_handle == -1)
        return;
    m_handle = -1;
    m_port->close();
}

void SerialLines::setOutput(ModemOutput line, bool asserted)
{
    if (m_handle == -1 || m_fault)
        return;
    const DWORD function = line == ModemOutput::Dtr ? (asserted ? SETDTR : CLRDTR)
                                                    : (asserted ? SETRTS : CLRRTS);
    if (!EscapeCommFunction(reinterpret_cast<HANDLE>(m_handle), function))
        failed("EscapeCommFunction");
}

uint32_t SerialLines::status()
{
    DWORD bits = 0;
    if (m_handle == -1 || m_fault)
        return 0;
    if (!GetCommModemStatus(reinterpret_cast<HANDLE>(m_handle), &bits)) {
        failed("GetCommModemStatus");
        return 0;
    }
    return bits & (ModemStatus::Cts | ModemStatus::Dsr | ModemStatus::Ring | ModemStatus::Dcd);
}

#else

namespace {

QString &lockFolderSetting()
{
    static QString folder;
    return folder;
}

// The devices this program holds, by device number: a second open through
// another name of one of them is refused as if another program held it.
std::set<dev_t> &heldDevices()
{
    static std::set<dev_t> devices;
    return devices;
}

// The lock file's name for a device: its path below /dev with '/' as '_'
// (LCK..ttyUSB0, LCK..pts_3), as other serial programs name it.
QString lockName(const QString &canonicalPath)
{
    QString name = canonicalPath;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

// The process a lock file names: its first number (a UUCP lock file holds
// the PID as ten characters, Qt's QLockFile as the first line). 0 when it
// names none.
qint64 lockHolder(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.read(128).trimmed();
    qsizetype end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    bool ok = false;
    const qint64 pid = text.left(end).toLongLong(&ok);
    return ok ? pid : 0;
}

bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString commandName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll().trimmed());
}

OpenFault busy(const QString &device, qint64 pid)
{
    OpenFault fault{EBUSY, device};
    if (pid > 0) {
        fault.holderPid = pid;
        fault.holder = commandName(pid);
    }
    return fault;
}

// A running program's lock file for the device numbered rdev, under
// whatever name it locked it: the pid, or 0.
qint64 lockedBy(const QString &folder, dev_t rdev)
{
    const QDir dir(folder);
    const QStringList locks = dir.entryList({QStringLiteral("LCK..*")}, QDir::Files | QDir::System);
    for (const QString &lock : locks) {
        QString name = lock.mid(5);
        name.replace(QLatin1Char('_'), QLatin1Char('/'));
        struct stat other;
        if (::stat(QFile::encodeName(QStringLiteral("/dev/") + name).constData(), &other) != 0
            || !S_ISCHR(other.st_mode) || other.st_rdev != rdev)
            continue;
        const qint64 pid = lockHolder(dir.filePath(lock));
        if (pid != qint64(::getpid()) && processRuns(pid))
            return pid;
    }
    return 0;
}

} // namespace

void SerialLines::setLockFolder(const QString &folder)
{
    lockFolderSetting() = folder;
}

QString SerialLines::lockFolder()
{
    if (!lockFolderSetting().isEmpty())
        return lockFolderSetting();
    for (const char *folder : {"/run/lock", "/var/lock"}) {
        const QFileInfo info(QString::fromLatin1(folder));
        if (info.isDir() && info.isWritable())
            return info.filePath();
    }
    return {};
}

std::shared_ptr<SerialLines> SerialLines::open(const QString &device, OpenFault *fault)
{
    OpenFault ignored;
    OpenFault &why = fault ? *fault : ignored;
    why = {};
    const QByteArray path = QFile::encodeName(device);
    struct stat node;
    if (::stat(path.constData(), &node) != 0) {
        why = OpenFault{errno, device};
        return nullptr;
    }
    if (!S_ISCHR(node.st_mode)) {
        why = OpenFault{ENOTTY, device};
        return nullptr;
    }
    if (heldDevices().count(node.st_rdev)) {
        why = busy(device, ::getpid());
        return nullptr;
    }
    const QString folder = lockFolder();
    if (!folder.isEmpty()) {
        if (const qint64 pid = lockedBy(folder, node.st_rdev)) {
            why = busy(device, pid);
            return nullptr;
        }
    }

    // Non-blocking: a port whose carrier is off would block the open. Read
    // and write, though nothing is read: the modem ioctls do not care for
    // the access mode, and nothing watches the descriptor, so a device that
    // vanishes while open raises nothing in the event loop; the line calls
    // on it just fail.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = OpenFault{errno, device};
        return nullptr;
    }
    // From here on a refusal closes the device as lines goes; the device is
    // not yet among the held ones, and no lock file is yet the port's own.
    std::shared_ptr<SerialLines> lines(new SerialLines);
    lines->m_handle = fd;
    lines->m_device = node.st_rdev;

    // Another program that holds the device exclusively (one that the
    // system lets this program past, as it does for root) keeps it.
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
        why = busy(device, 0);
        return nullptr;
    }
    if (!folder.isEmpty()) {
        const QString canonical = QFileInfo(device).canonicalFilePath();
        const QString lockPath = QDir(folder).filePath(lockName(canonical));
        const QByteArray lockBytes = QFile::encodeName(lockPath);
        int lock = ::open(lockBytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const bool exists = lock < 0 && errno == EEXIST;
        const qint64 holder = exists ? lockHolder(lockPath) : 0;
        if (exists && (holder == qint64(::getpid()) || !processRuns(holder))) {
            // Left behind by a program that ended without removing it (or by
            // one that had this process's number before it): this process
            // holds no device of this number, as it checked above.
            ::unlink(lockBytes.constData());
            lock = ::open(lockBytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        }
        if (lock < 0) {
            const int error = errno;
            why = error == EEXIST ? busy(device, lockHolder(lockPath)) : OpenFault{error, device};
            return nullptr;
        }
        const QByteArray content = QByteArray::number(qint64(::getpid())).rightJustified(10) + '\n';
        const bool written = ::write(lock, content.constData(), size_t(content.size())) == content.size();
        ::close(lock);
        if (!written) {
            ::unlink(lockBytes.constData());
            why = OpenFault{EIO, device};
            return nullptr;
        }
        lines->m_lockFile = lockPath;
    }
    lines->m_exclusive = ::ioctl(fd, TIOCEXCL) == 0;
    heldDevices().insert(node.st_rdev);
    lines->m_driver = serialPortDriver(device);
    return lines;
}

void SerialLines::close()
{
    if (m_handle == -1)
        return;
    if (m_exclusive)
        ::ioctl(int(m_handle), TIOCNXCL);
    ::close(int(m_handle));
    m_handle = -1;
    heldDevices().erase(m_device);
    if (!m_lockFile.isEmpty())
        ::unlink(QFile::encodeName(m_lockFile).constData());
    m_lockFile.clear();
}

void SerialLines::setOutput(ModemOutput line, bool asserted)
{
    if (m_handle == -1 || m_fault)
        return;
    int bit = line == ModemOutput::Dtr ? TIOCM_DTR : TIOCM_RTS;
    if (::ioctl(int(m_handle), asserted ? TIOCMBIS : TIOCMBIC, &bit) != 0)
        failed(asserted ? "TIOCMBIS" : "TIOCMBIC");
}

uint32_t SerialLines::status()
{
    int bits = 0;
    if (m_handle == -1 || m_fault)
        return 0;
    if (::ioctl(int(m_handle), TIOCMGET, &bits) != 0) {
        failed("TIOCMGET");
        return 0;
    }
    uint32_t result = 0;
    if (bits & TIOCM_CTS)
        result |= ModemStatus::Cts;
    if (bits & TIOCM_DSR)
        result |= ModemStatus::Dsr;
    if (bits & TIOCM_RI)
        result |= ModemStatus::Ring;
    if (bits & TIOCM_CD)
        result |= ModemStatus::Dcd;
    return result;
}

#endif
