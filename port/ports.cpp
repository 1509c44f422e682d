/*
 * Turns a port number into a device name, an existence answer or a set of modem lines open for one
 * user. SystemPortMap looks the number up in m_devices, falls back to the platform's default name
 * and passes the result to SerialLines. SinglePortMap hands out the lines it was given through a
 * handle that marks them held until it closes. Both maps overwrite their recorded fault at each
 * open(), so lastOpenFault() speaks only of the latest one.
 */
#include "port/ports.h"

#include "port/seriallines.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

OpenFault NoPortMap::lastOpenFault() const
{
    return OpenFault{ENODEV, {}};
}

QString SystemPortMap::defaultDevice(int n)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(n);
#else
    // Ports count from 1 and ttyS nodes from 0, so port 1 is /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}

QString SystemPortMap::device(int n) const
{
    return m_devices.value(n, defaultDevice(n));
}

void SystemPortMap::setDevice(int n, const QString &device)
{
    m_devices.insert(n, device);
}

QList<int> PortMap::existing(int highest) const
{
    QList<int> ports;
    for (int n = 1; n <= highest; ++n)
        if (exists(n))
            ports << n;
    return ports;
}

bool SystemPortMap::exists(int n) const
{
#ifdef Q_OS_WIN
    return n >= 1 && SerialLines::exists(device(n));
#else
    // An overridden or impossible number is settled without the listing, so the slow query is
    // skipped for it.
    return existsAmong(n, n >= 1 && !m_devices.contains(n) ? listedDevices() : QStringList());
#endif
}

QList<int> SystemPortMap::existing(int highest) const
{
#ifdef Q_OS_WIN
    return PortMap::existing(highest);
#else
    bool listingNeeded = false;
    for (int n = 1; n <= highest; ++n)
        listingNeeded = listingNeeded || !m_devices.contains(n);
    const QStringList listed = listingNeeded ? listedDevices() : QStringList();
    QList<int> ports;
    for (int n = 1; n <= highest; ++n)
        if (existsAmong(n, listed))
            ports << n;
    return ports;
#endif
}

QStringList SystemPortMap::listedDevices() const
{
    QStringList devices;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        devices << port.systemLocation();
    return devices;
}

bool SystemPortMap::existsAmong(int n, const QStringList &listed) const
{
    if (n < 1)
        return false;
    if (m_devices.contains(n))
        return QFileInfo::exists(device(n));
    // Every /dev/ttySn node is there whether or not a UART stands behind
    // it; the port exists when the system reports hardware for it.
    return listed.contains(device(n));
}

std::shared_ptr<ModemLines> SystemPortMap::open(int n)
{
    // Cleared first because SerialLines::open() on Windows fills the fault only when it fails; an
    // old error would otherwise outlive a successful open.
    m_lastFault = {};
    if (n < 1) {
        m_lastFault = OpenFault{ENODEV, {}};
        return nullptr;
    }
    return SerialLines::open(device(n), &m_lastFault);
}

struct SinglePortMap::State {
    std::shared_ptr<ModemLines> lines;
    bool held = false;
    int lastError = 0;
};

namespace {
// The handle one user holds; closing it frees the port for the next.
class HeldLines : public ModemLines {
public:
    explicit HeldLines(std::shared_ptr<void> owner, ModemLines *lines, bool *held)
        : m_owner(std::move(owner)), m_lines(lines), m_held(held)
    {
    }
    ~HeldLines() override { HeldLines::close(); }

    void setOutput(ModemOutput line, bool asserted) override
    {
        if (m_lines)
            m_lines->setOutput(line, asserted);
    }
    uint32_t status() override { return m_lines ? m_lines->status() : 0; }
    LineFault lineFault() const override { return m_lines ? m_lines->lineFault() : LineFault{}; }
    QString driverName() const override { return m_lines ? m_lines->driverName() : QString(); }
    // The underlying lines stay open for the next user. Dropping m_lines makes a second close do
    // nothing, so a handle closed early cannot free the port under a later holder when it is
    // destroyed.
    void close() override
    {
        if (m_lines) {
            m_lines = nullptr;
            *m_held = false;
        }
    }

private:
    std::shared_ptr<void> m_owner; // keeps m_lines and m_held alive
    ModemLines *m_lines;
    bool *m_held;
};

} // namespace

SinglePortMap::SinglePortMap(std::shared_ptr<ModemLines> lines)
    : m_state(std::make_shared<State>())
{
    m_state->lines = std::move(lines);
}

bool SinglePortMap::exists(int n) const
{
    return n == 1;
}

std::shared_ptr<ModemLines> SinglePortMap::open(int n)
{
    // ENODEV goes before EBUSY, so open(2) reports a missing port even while port 1 is held.
    m_state->lastError = n != 1 ? ENODEV : m_state->held ? EBUSY : 0;
    if (m_state->lastError)
        return nullptr;
    m_state->held = true;
    // The handle shares m_state, so the map may be destroyed while the handle is in use.
    return std::make_shared<HeldLines>(m_state, m_state->lines.get(), &m_state->held);
}

OpenFault SinglePortMap::lastOpenFault() const
{
    return OpenFault{m_state->lastError, {}};
}
