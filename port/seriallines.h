#pragma once
// A real serial port's modem lines, each line operation exactly one system
// call on the open device, with no read before the set and no signal.
//
// Exclusive use goes by the device, not by its name: a port reached through
// a link or another node of the same device (as /dev/serial/by-id/... links
// are for USB adapters) is the same port. The open refuses a device that
// this program already holds, one named in a lock file of another running
// program (the UUCP lock files LCK..NAME other serial programs write) and one
// held exclusively (TIOCEXCL); it writes the lock file and takes the
// exclusive hold itself, and its close releases only what it took.

#include "port/modemlines.h"
#include "port/portfault.h"

#include <QString>
#include <memory>
#ifndef Q_OS_WIN
#include <sys/types.h>
#endif

class QSerialPort;

class SerialLines : public ModemLines {
public:
    // Empty when the device is absent, refused or held by someone else;
    // *fault (if given) then says why.
    static std::shared_ptr<SerialLines> open(const QString &device, OpenFault *fault = nullptr);
#ifdef Q_OS_WIN
    static bool exists(const QString &device);
#else
    // Where the lock files are looked for and written; the system's lock
    // folder (/run/lock, /var/lock) unless set (tests).
    static void setLockFolder(const QString &folder);
    static QString lockFolder();
#endif
    ~SerialLines() override;

    void setOutput(ModemOutput line, bool asserted) override;
    uint32_t status() override;
    // The first line call that failed; once there is one, no line call makes
    // a system call any more.
    LineFault lineFault() const override { return m_fault; }
    // The driver of the device, read at the open.
    QString driverName() const override { return m_driver; }
    void close() override;

private:
    SerialLines();
    void failed(const char *call);

#ifdef Q_OS_WIN
    std::unique_ptr<QSerialPort> m_port;
#else
    QString m_lockFile;       // the lock file this port wrote; empty: none
    dev_t m_device = 0;       // the device number it holds
    bool m_exclusive = false; // the exclusive hold is this port's own
#endif
    qintptr m_handle = -1;
    LineFault m_fault;
    QString m_driver;
};
