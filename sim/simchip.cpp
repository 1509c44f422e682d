#include "sim/simchip.h"

const SimClock &SimChip::clock() const
{
    static const SteadySimClock steady;
    return m_clock ? *m_clock : steady;
}
