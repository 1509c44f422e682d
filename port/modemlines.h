#pragma once
// The four modem lines of a serial port, the only thing the I2C driver
// touches. The real port, the simulated adapter and the test fakes all sit
// behind this interface, so the protocol above cannot tell them apart.

#include <QString>
#include <cstdint>

enum class ModemOutput { Dtr, Rts };

// The first line call of a port that failed: the system's error number and
// the call that gave it. A port keeps it until it is opened again; a pulled
// USB adapter (EIO) or a device without modem lines (ENOTTY) never heals
// by itself, so nothing after it can be trusted.
struct LineFault {
    int error = 0;              // errno (a Win32 error code on Windows); 0: none
    const char *call = nullptr; // what was asked, such as "TIOCMGET"

    explicit operator bool() const { return error != 0; }
};

// Bits of the modem status word, as the Windows serial driver numbers them.
namespace ModemStatus {
constexpr uint32_t Cts = 0x10;
constexpr uint32_t Dsr = 0x20;
constexpr uint32_t Ring = 0x40;
constexpr uint32_t Dcd = 0x80;
} // namespace ModemStatus

class ModemLines {
public:
    virtual ~ModemLines() = default;

    // Asserts or clears one output line at once. One system call on a real
    // port; a failure is recorded in lineFault().
    virtual void setOutput(ModemOutput line, bool asserted) = 0;

    // The present state of the inputs as ModemStatus bits. A port that cannot
    // be asked answers a fixed value (0: every input off) and records why in
    // lineFault().
    virtual uint32_t status() = 0;

    // The first line call that failed since the port was opened; none by
    // default. Whoever drives the lines asks after each call and stops at the
    // first fault instead of reading the fixed answer as levels.
    virtual LineFault lineFault() const { return {}; }

    // The driver the port's device is bound to, which names the converter
    // behind it (port/portdriver.h); empty where the port shows none.
    virtual QString driverName() const { return {}; }

    // Releases the device. Afterwards line calls do nothing and status()
    // answers 0.
    virtual void close() {}
};
