#pragma once
// A simulated bus on a manual clock, installed as COM_Handle for one test,
// with the driver's globals at their program-start values.

#include "bus/i2csiou.h"
#include "sim/simulatedbus.h"

#include <QString>
#include <QStringList>
#include <ostream>
#include <memory>
#include <vector>

class SimTestBus {
public:
    SimTestBus()
        : clock(std::make_shared<ManualClock>()), bus(std::make_shared<SimulatedBus>(clock)), m_previous(COM_Handle)
    {
        COM_Handle = bus;
        Delay_Factor = 0;
        Ack_Received = false;
    }
    ~SimTestBus() { COM_Handle = m_previous; }
    SimTestBus(const SimTestBus &) = delete;
    SimTestBus &operator=(const SimTestBus &) = delete;

    SimulatedBus *operator->() const { return bus.get(); }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SimulatedBus> bus;

private:
    std::shared_ptr<ModemLines> m_previous;
};

inline QString lines(std::initializer_list<const char *> entries)
{
    QStringList list;
    for (const char *e : entries)
        list << QString::fromUtf8(e);
    return list.join(QLatin1Char('\n'));
}

// The driver's transfer shapes.
inline bool writeTransfer(uint8_t address, std::initializer_list<uint8_t> data)
{
    I2C_Start(10);
    I2C_WriteByte(address);
    const bool ack = Ack_Received;
    for (uint8_t b : data)
        I2C_WriteByte(b);
    I2C_Stop();
    return ack;
}

// Reads n bytes from the read address, all acknowledged but the last.
inline std::vector<int> readTransfer(uint8_t readAddress, int n)
{
    std::vector<int> out;
    I2C_Start(10);
    I2C_WriteByte(readAddress);
    for (int i = 0; i < n; ++i)
        out.push_back(i + 1 < n ? I2C_ReadByte_Ack() : I2C_ReadByte_NoAck());
    I2C_Stop();
    return out;
}

// Start, address, register pointer, repeated start, read address, n bytes.
inline std::vector<int> registerRead(uint8_t address, uint8_t pointer, int n)
{
    std::vector<int> out;
    I2C_Start(10);
    I2C_WriteByte(address);
    I2C_WriteByte(pointer);
    I2C_Start(10);
    I2C_WriteByte(uint8_t(address + 1));
    for (int i = 0; i < n; ++i)
        out.push_back(i + 1 < n ? I2C_ReadByte_Ack() : I2C_ReadByte_NoAck());
    I2C_Stop();
    return out;
}

// Readable failure messages for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
