#include "bus/buscheck.h"

#include <algorithm>

namespace {

class SoundPauses {
public:
    explicit SoundPauses(I2CBus &bus) : m_factor(bus.Delay_Factor), m_saved(bus.Delay_Factor)
    {
        m_factor = std::max(m_factor, bus.adapter().timing.transferFactor);
    }
    ~SoundPauses() { m_factor = m_saved; }
    SoundPauses(const SoundPauses &) = delete;
    SoundPauses &operator=(const SoundPauses &) = delete;

private:
    int32_t &m_factor;
    int32_t m_saved;
};

} // namespace

LineCheck cableCheck(I2CBus &bus)
{
    const SoundPauses pauses(bus);
    LineCheck result;
    auto failed = [&result](BusLine line, LineCheck::Failure failure) {
        if (result.ok())
            result = LineCheck{failure, line};
    };
    bus.SDA_Low();
    if (bus.Read_SDA()) {
        failed(BusLine::Sda, LineCheck::Failure::NotLow);
    } else {
        bus.SDA_High();
        if (!bus.Read_SDA())
            failed(BusLine::Sda, LineCheck::Failure::NotHigh);
    }
    bus.SCL_Low();
    if (bus.Read_SCL()) {
        failed(BusLine::Scl, LineCheck::Failure::NotLow);
    } else {
        bus.SCL_High();
        if (!bus.Read_SCL())
            failed(BusLine::Scl, LineCheck::Failure::NotHigh);
    }
    bus.SDA_Low();
    bus.SCL_Low();
    return result;
}

void releaseBus(I2CBus &bus)
{
    const SoundPauses pauses(bus);
    for (int i = 0; i < 9; ++i)
        bus.Send_One();
    bus.I2C_Stop();
}

LineCheck checkBus(I2CBus &bus)
{
    const SoundPauses pauses(bus);
    const LineCheck cable = cableCheck(bus);
    if (!cable.ok())
        return cable;
    releaseBus(bus);
    // I2C_Stop left both lines released: a line that reads low now is held.
    if (!bus.Read_SDA())
        return LineCheck{LineCheck::Failure::NotIdle, BusLine::Sda};
    if (!bus.Read_SCL())
        return LineCheck{LineCheck::Failure::NotIdle, BusLine::Scl};
    return {};
}

// The member beside the check it runs: the bus itself knows nothing of it.
bool I2CBus::Check_Cable()
{
    return cableCheck(*this).ok() && !faulted();
}
