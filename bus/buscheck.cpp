#include "bus/buscheck.h"

#include "bus/i2csiou.h"

LineCheck cableCheck()
{
    LineCheck result;
    auto failed = [&result](BusLine line, LineCheck::Failure failure) {
        if (result.ok())
            result = LineCheck{failure, line};
    };
    SDA_Low();
    if (Read_SDA()) {
        failed(BusLine::Sda, LineCheck::Failure::NotLow);
    } else {
        SDA_High();
        if (!Read_SDA())
            failed(BusLine::Sda, LineCheck::Failure::NotHigh);
    }
    SCL_Low();
    if (Read_SCL()) {
        failed(BusLine::Scl, LineCheck::Failure::NotLow);
    } else {
        SCL_High();
        if (!Read_SCL())
            failed(BusLine::Scl, LineCheck::Failure::NotHigh);
    }
    SDA_Low();
    SCL_Low();
    return result;
}

void releaseBus()
{
    for (int i = 0; i < 9; ++i)
        Send_One();
    I2C_Stop();
}

LineCheck checkBus()
{
    const LineCheck cable = cableCheck();
    if (!cable.ok())
        return cable;
    releaseBus();
    // I2C_Stop left both lines released: a line that reads low now is held.
    if (!Read_SDA())
        return LineCheck{LineCheck::Failure::NotIdle, BusLine::Sda};
    if (!Read_SCL())
        return LineCheck{LineCheck::Failure::NotIdle, BusLine::Scl};
    return {};
}
