#pragma once
// Which converter stands behind a serial device, as far as the port shows
// it: on Linux the kernel driver the device is bound to, which sysfs names
// (/sys/class/tty/ttyUSB0/device/driver links to .../drivers/ch341-uart).
// A port on the mainboard, a pseudo-terminal or a system without sysfs
// names no converter.

#include <QString>

// The driver of the tty device (/dev/ttyUSB0, or a link to it such as
// /dev/serial/by-id/...), such as ftdi_sio, cp210x, ch341-uart, pl2303 or
// cdc_acm; empty when the system does not say. sysfsRoot is where sysfs
// is mounted (a folder of the test's own in tests).
QString serialPortDriver(const QString &device, const QString &sysfsRoot = QStringLiteral("/sys"));
