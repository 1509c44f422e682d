// PCF8591-kind AD/DA converter: control byte first, DAC codes after it;
// each read byte is the conversion started one acknowledge earlier, with the
// channel advanced after every conversion when auto-increment is on. A
// channel number the input programming does not have selects its highest
// channel, from which auto-increment goes on to channel 0.

#include "sim/addaconverter.h"

#include <algorithm>
#include <cmath>

void SimAddaConverter::setInput(int channel, double volts)
{
    if (channel >= 0 && channel < 4)
        m_inputs[size_t(channel)] = volts;
}

double SimAddaConverter::input(int channel) const
{
    return channel >= 0 && channel < 4 ? m_inputs[size_t(channel)] : 0.0;
}

std::optional<double> SimAddaConverter::outputVoltage() const
{
    if (!outputEnabled())
        return std::nullopt;
    return m_uref * m_dac / 256.0;
}

int SimAddaConverter::channelCount(int inputProgramming)
{
    static constexpr int counts[4] = {4, 3, 3, 2};
    return counts[inputProgramming & 3];
}

int SimAddaConverter::availableChannel(int channel, int inputProgramming)
{
    return std::clamp(channel, 0, channelCount(inputProgramming) - 1);
}

uint8_t SimAddaConverter::convert(int channel) const
{
    const int mode = inputProgramming();
    channel = availableChannel(channel, mode);
    double plus = 0.0;
    double minus = 0.0;
    bool differential = false;
    switch (mode) {
    case 0:
        plus = m_inputs[size_t(channel)];
        break;
    case 1:
        plus = m_inputs[size_t(channel)];
        minus = m_inputs[3];
        differential = true;
        break;
    case 2:
        if (channel < 2) {
            plus = m_inputs[size_t(channel)];
        } else {
            plus = m_inputs[2];
            minus = m_inputs[3];
            differential = true;
        }
        break;
    default:
        plus = m_inputs[size_t(2 * channel)];
        minus = m_inputs[size_t(2 * channel + 1)];
        differential = true;
        break;
    }
    if (!(m_uref > 0.0))
        return 0; // no reference: the converter resolves nothing
    const double steps = std::floor((plus - minus) * 256.0 / m_uref);
    if (std::isnan(steps))
        return 0;
    if (differential) {
        const double code = std::clamp(steps, -128.0, 127.0);
        return uint8_t(int8_t(code));
    }
    return uint8_t(std::clamp(steps, 0.0, 255.0));
}

bool SimAddaConverter::onStart(bool read)
{
    m_controlNext = !read;
    return true;
}

bool SimAddaConverter::onWrite(uint8_t byte)
{
    if (m_controlNext) {
        m_control = byte;
        m_channel = availableChannel(byte & 3, inputProgramming());
        m_controlNext = false;
    } else {
        m_dac = byte;
    }
    return true;
}

uint8_t SimAddaConverter::onRead()
{
    const uint8_t out = m_result;
    m_result = convert(m_channel);
    if (autoIncrement())
        m_channel = (m_channel + 1) % channelCount(inputProgramming());
    return out;
}

void SimAddaConverter::onPowerOn()
{
    m_control = 0;
    m_dac = 0;
    m_channel = 0;
    m_result = 0x80;
    m_controlNext = false;
}
