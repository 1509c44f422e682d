#pragma once
// Both programs' words for a port that cannot be used: why it did not open
// (who holds it, which group the user lacks) and which line call failed,
// each with the system's own words for the error.

#include "bus/i2cbus.h"
#include "port/ports.h"
#include "setup/busoptions.h"

#include <QString>

// "DEVICE: <the system's words>", with who holds a busy port ("belegt von
// minicom (PID 4711)") and, for a refused permission, the group the user
// needs.
QString openFaultReason(const OpenFault &fault);
// "CALL: <the system's words>", as "TIOCMGET: Input/output error".
QString lineFaultReason(const LineFault &fault);
// The bus's fault in these words: the open that failed, else the first line
// call that failed; empty while there is none.
QString busFaultReason(const BusError &fault);

// The one line for a port that failed (reason: one of the above); device
// names the port.
QString portFaultText(const QString &device, const QString &reason);

// The port the bus options put the bus on, as messages name it: COM1 for
// the simulated adapter, else the device.
QString busPortName(const BusOptions &bus);
// Without any bus option the bus runs on a real port: " (ohne Bus-Option:
// COM1, /dev/ttyS0)" says which, after a message of that port; empty with
// a bus option.
QString defaultPortNote(const BusOptions &bus);
// The one line for a port that did not open ("/dev/ttyUSB0 kann nicht
// geöffnet werden: …"), in the system's words.
QString openFaultMessage(const BusOptions &bus, OpenFault fault);
// The one line for the bus's first failed line call, or for a wait for a
// line past the bound; empty when there was neither.
QString lineFaultMessage(const BusOptions &bus, const I2CBus &i2c);
