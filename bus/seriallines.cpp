#include "bus/seriallines.h"

#include <QSerialPort>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <termios.h>
#endif

SerialLines::SerialLines() : m_port(std::make_unique<QSerialPort>()) {}

SerialLines::~SerialLines()
{
    SerialLines::close();
}

std::shared_ptr<SerialLines> SerialLines::open(const QString &device)
{
    std::shared_ptr<SerialLines> lines(new SerialLines);
    lines->m_port->setPortName(device);
#ifdef Q_OS_WIN
    // The modem status call wants a handle opened for reading too, as the
    // port has always been opened (read and write, not shared).
    constexpr QIODevice::OpenMode mode = QIODevice::ReadWrite;
#else
    // Write-only: no read notifier is armed, so a device that vanishes while
    // open raises no stream of errors in the event loop; the line calls on
    // it just fail. The modem ioctls do not care for the access mode.
    constexpr QIODevice::OpenMode mode = QIODevice::WriteOnly;
#endif
    if (!lines->m_port->open(mode))
        return nullptr;
    lines->m_handle = lines->m_port->handle();
    return lines;
}

void SerialLines::close()
{
    if (m_handle == -1)
        return;
    m_handle = -1;
    m_port->close();
}

#ifdef Q_OS_WIN

bool SerialLines::exists(const QString &device)
{
    COMMCONFIG config;
    DWORD size = sizeof config;
    return GetDefaultCommConfigW(reinterpret_cast<LPCWSTR>(device.utf16()), &config, &size) != 0;
}

void SerialLines::setOutput(ModemOutput line, bool asserted)
{
    if (m_handle == -1)
        return;
    const DWORD function = line == ModemOutput::Dtr ? (asserted ? SETDTR : CLRDTR)
                                                    : (asserted ? SETRTS : CLRRTS);
    EscapeCommFunction(reinterpret_cast<HANDLE>(m_handle), function);
}

uint32_t SerialLines::status()
{
    DWORD bits = 0;
    if (m_handle == -1 || !GetCommModemStatus(reinterpret_cast<HANDLE>(m_handle), &bits))
        return 0;
    return bits & (ModemStatus::Cts | ModemStatus::Dsr | ModemStatus::Ring | ModemStatus::Dcd);
}

#else

void SerialLines::setOutput(ModemOutput line, bool asserted)
{
    if (m_handle == -1)
        return;
    int bit = line == ModemOutput::Dtr ? TIOCM_DTR : TIOCM_RTS;
    ::ioctl(int(m_handle), asserted ? TIOCMBIS : TIOCMBIC, &bit);
}

uint32_t SerialLines::status()
{
    int bits = 0;
    if (m_handle == -1 || ::ioctl(int(m_handle), TIOCMGET, &bits) != 0)
        return 0;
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
