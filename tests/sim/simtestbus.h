#pragma once
// A simulated bus on a manual clock behind a bus of its own, at its
// program-start state with pauses of no length.

#include "bus/i2cbus.h"
#include "sim/simulatedbus.h"

#include <QString>
#include <QStringList>
#include <ostream>
#include <memory>
#include <vector>

class SimTestBus {
public:
    SimTestBus() : clock(std::make_shared<ManualClock>()), bus(std::make_shared<SimulatedBus>(clock))
    {
        i2c.setTurnLength(BusTurnLength::zero());
        i2c.setHandle(bus);
    }
    SimTestBus(const SimTestBus &) = delete;
    SimTestBus &operator=(const SimTestBus &) = delete;

    SimulatedBus *operator->() const { return bus.get(); }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SimulatedBus> bus;
    I2CBus i2c{nullptr}; // the driver's state on this bus
};

inline QString lines(std::initializer_list<const char *> entries)
{
    QStringList list;
    for (const char *e : entries)
        list << QString::fromUtf8(e);
    return list.join(QLatin1Char('\n'));
}

// The driver's transfer shapes.
inline bool writeTransfer(I2CBus &bus, uint8_t address, std::initializer_list<uint8_t> data)
{
    bus.I2C_Start(10);
    bus.I2C_WriteByte(address);
    const bool ack = bus.Ack_Received;
    for (uint8_t b : data)
        bus.I2C_WriteByte(b);
    bus.I2C_Stop();
    return ack;
}

// Reads n bytes from the read address, all acknowledged but the last.
inline std::vector<int> readTransfer(I2CBus &bus, uint8_t readAddress, int n)
{
    std::vector<int> out;
    bus.I2C_Start(10);
    bus.I2C_WriteByte(readAddress);
    for (int i = 0; i < n; ++i)
        out.push_back(i + 1 < n ? bus.I2C_ReadByte_Ack() : bus.I2C_ReadByte_NoAck());
    bus.I2C_Stop();
    return out;
}

// Start, address, register pointer, repeated start, read address, n bytes.
inline std::vector<int> registerRead(I2CBus &bus, uint8_t address, uint8_t pointer, int n)
{
    std::vector<int> out;
    bus.I2C_Start(10);
    bus.I2C_WriteByte(address);
    bus.I2C_WriteByte(pointer);
    bus.I2C_Start(10);
    bus.I2C_WriteByte(uint8_t(address + 1));
    for (int i = 0; i < n; ++i)
        out.push_back(i + 1 < n ? bus.I2C_ReadByte_Ack() : bus.I2C_ReadByte_NoAck());
    bus.I2C_Stop();
    return out;
}

// Readable failure messages for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
