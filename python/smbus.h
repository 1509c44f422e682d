#pragma once
// brevatel.SMBus: the class smbus2 scripts are written against, on a
// Brevatel bus (pybus.h).

#include "chips/i2caddress.h"
#include "python/pybus.h"

#include <QStringList>
#include <memory>
#include <optional>

class SMBus {
public:
    // The bus options of the keyword arguments; nullopt: none were given,
    // and open() reads BREVATEL_BUS.
    std::optional<QStringList> keywordOptions;
    std::unique_ptr<PyBus> bus;
    // The simulated adapter of the last open, kept after close for a look
    // at what its chips saw.
    std::shared_ptr<SimulatedBus> simulation;
    bool force = false;
    bool pec = false;

    void open();
    void close();
    // The open bus; OSError EBADF when there is none.
    PyBus &open_bus();
};

// A 7-bit address: ValueError for none, OSError EOPNOTSUPP for a 10-bit one.
chips::I2cAddress address7(int address);
// The bytes of a list of integers, bytes, or a str (each character a byte).
std::vector<uint8_t> bytesOf(const py::handle &data, const char *what);

void bindChips(py::module_ &module);
