#include "sim/simchip.h"

const Clock &SimChip::clock() const
{
    return m_clock ? *m_clock : steadyClock();
}
