#pragma once
// A real serial port's modem lines. QSerialPort opens and locks the port
// (lock file, exclusive open); the lines are then driven on its native handle
// so that each line operation is exactly one system call, with no read before
// the set and no signal.

#include "bus/modemlines.h"

#include <QString>
#include <memory>

class QSerialPort;

class SerialLines : public ModemLines {
public:
    // Empty when the device is absent or held by someone else.
    static std::shared_ptr<SerialLines> open(const QString &device);
#ifdef Q_OS_WIN
    static bool exists(const QString &device);
#endif
    ~SerialLines() override;

    void setOutput(ModemOutput line, bool asserted) override;
    uint32_t status() override;
    void close() override;

private:
    SerialLines();
    std::unique_ptr<QSerialPort> m_port;
    qintptr m_handle = -1;
};
