#pragma once
// The four modem lines of a serial port, the only thing the I2C driver
// touches. The real port, the simulated adapter and the test fakes all sit
// behind this interface, so the protocol above cannot tell them apart.

#include <cstdint>

enum class ModemOutput { Dtr, Rts };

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
    // port; a failure is ignored.
    virtual void setOutput(ModemOutput line, bool asserted) = 0;

    // The present state of the inputs as ModemStatus bits. A port that cannot
    // be asked answers a fixed value (0: every input off).
    virtual uint32_t status() = 0;

    // Releases the device. Afterwards line calls do nothing and status()
    // answers 0.
    virtual void close() {}
};

// How the adapter wires the bus to the port: which output drives a bus line
// (asserted = released, high) and which status bit senses it (on = high).
struct BusLineWiring {
    ModemOutput output;
    uint32_t senseBit;
};
constexpr BusLineWiring kSdaWiring{ModemOutput::Dtr, ModemStatus::Cts};
constexpr BusLineWiring kSclWiring{ModemOutput::Rts, ModemStatus::Dcd};
