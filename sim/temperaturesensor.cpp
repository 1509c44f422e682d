// LM75-kind temperature sensor: pointer register, 9-bit two's complement
// temperatures MSB first, thresholds, O.S. as comparator or interrupt.

#include "sim/temperaturesensor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

uint16_t SimTemperatureSensor::toRegister(double celsius)
{
    if (std::isnan(celsius))
        celsius = 0.0;
    const double halves = std::round(std::clamp(celsius, -55.0, 125.0) * 2.0);
    return uint16_t(int16_t(int(halves) * 128));
}

double SimTemperatureSensor::toCelsius(uint16_t word)
{
    return int16_t(word & 0xFF80) / 256.0;
}

void SimTemperatureSensor::setTemperature(double celsius)
{
    m_celsius = celsius;
    convert();
}

void SimTemperatureSensor::setSwing(double degrees, std::chrono::nanoseconds period)
{
    m_swing = degrees;
    if (period.count() > 0)
        m_swingPeriod = period;
    convert();
}

uint16_t SimTemperatureSensor::registerWord(int pointer) const
{
    switch (pointer & 3) {
    case 0:
        return m_temp;
    case 1:
        return uint16_t(m_config << 8);
    case 2:
        return m_thyst;
    default:
        return m_tos;
    }
}

void SimTemperatureSensor::convert()
{
    if (m_config & 0x01)
        return; // shutdown: no conversions
    double celsius = m_celsius;
    if (m_swing != 0.0) {
        const double phase = double((clock().now() % m_swingPeriod).count()) / double(m_swingPeriod.count());
        celsius += m_swing * std::sin(2.0 * std::numbers::pi * phase);
    }
    m_temp = toRegister(celsius);
    compare();
}

void SimTemperatureSensor::compare()
{
    const double t = toCelsius(m_temp);
    if (!(m_config & 0x02)) {
        if (t >= toCelsius(m_tos))
            m_osActive = true;
        else if (t < toCelsius(m_thyst))
            m_osActive = false;
        return;
    }
    // Interrupt: an event at crossing Tos upwards, then at falling below
    // Thyst; each stays active until a read.
    if (!m_osLatchedHigh && t >= toCelsius(m_tos)) {
        m_osActive = true;
        m_osLatchedHigh = true;
    } else if (m_osLatchedHigh && t < toCelsius(m_thyst)) {
        m_osActive = true;
        m_osLatchedHigh = false;
    }
}

bool SimTemperatureSensor::onStart(bool read)
{
    m_writeIndex = 0;
    m_readIndex = 0;
    if (m_swing != 0.0)
        convert();
    if (read && (m_config & 0x02))
        m_osActive = false;
    return true;
}

bool SimTemperatureSensor::onWrite(uint8_t byte)
{
    const int index = m_writeIndex++;
    if (index == 0) {
        m_pointer = byte & 3;
        return true;
    }
    switch (m_pointer) {
    case 1:
        if (index == 1) {
            const bool wasShutdown = m_config & 0x01;
            m_config = byte & 0x1F;
            const bool shutdown = m_config & 0x01;
            if (wasShutdown && !shutdown) {
                convert();
            } else if (!wasShutdown && shutdown && (m_config & 0x02)) {
                // Entering shutdown resets an interrupt, like a read does.
                m_osActive = false;
            } else {
                compare();
            }
        }
        break;
    case 2:
    case 3: {
        uint16_t &reg = m_pointer == 2 ? m_thyst : m_tos;
        if (index == 1)
            reg = uint16_t((byte << 8) | (reg & 0x80));
        else if (index == 2)
            reg = uint16_t((reg & 0xFF00) | (byte & 0x80));
        if (index <= 2)
            compare();
        break;
    }
    default:
        break; // the temperature register is read-only
    }
    return true;
}

uint8_t SimTemperatureSensor::onRead()
{
    const uint16_t word = registerWord(m_pointer);
    const int index = m_readIndex++;
    if (m_pointer == 1)
        return m_config;
    return (index % 2 == 0) ? uint8_t(word >> 8) : uint8_t(word & 0xFF);
}

void SimTemperatureSensor::onPowerOn()
{
    m_thyst = 0x4B00;
    m_tos = 0x5000;
    m_config = 0;
    m_pointer = 0;
    m_writeIndex = 0;
    m_readIndex = 0;
    m_osActive = false;
    m_osLatchedHigh = false;
    convert();
}
