#pragma once
// A bus without any port, for pages whose tests look at them but send
// nothing: every line call does nothing, nothing is acknowledged.

#include "bus/i2cbus.h"

inline I2CBus &idleBus()
{
    static I2CBus bus{nullptr};
    return bus;
}
