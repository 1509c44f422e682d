// PCF8574-kind IO expander: pin level = latch AND outside drive (weak
// pull-up against an outside pull-down); writes latch, reads sample the pins
// at each acknowledge.

#include "sim/ioexpander.h"

void SimIoExpander::setPinPulledLow(int pin, bool pulledLow)
{
    if (pin < 0 || pin > 7)
        return;
    const uint8_t bit = uint8_t(1u << pin);
    m_outside = pulledLow ? uint8_t(m_outside & ~bit) : uint8_t(m_outside | bit);
}

bool SimIoExpander::onStart(bool)
{
    return true;
}

bool SimIoExpander::onWrite(uint8_t byte)
{
    m_latch = byte;
    return true;
}

uint8_t SimIoExpander::onRead()
{
    return pins();
}

void SimIoExpander::onPowerOn()
{
    m_latch = 0xFF;
}
