#pragma once
// PCF8591-kind 8-bit AD/DA converter, address bytes 0x90 to 0x9E.
//
// Four analog inputs feed one successive-approximation converter through a
// multiplexer whose input programming makes four single-ended channels,
// three differential ones against AIN3, two single-ended and one
// differential, or two differential. A code step is Uref / 256 (AGND at 0 V);
// single-ended codes are 0..255, differential codes 8-bit two's complement
// -128..127; inputs beyond the range give the end codes. The DAC drives
// Uref x code / 256 on AOUT while the output is enabled, else AOUT floats.
// A conversion starts at the falling edge that ends each acknowledge clock
// of a read and runs while the previous result is being sent, so the first
// byte of a read is the result of the conversion before (0x80 after
// power-on).

#include "sim/simchip.h"

#include <array>
#include <optional>

class SimAddaConverter : public SimChip {
public:
    static constexpr const char *kPartName = "PCF8591";
    const char *partName() const override { return kPartName; }
    uint8_t firstAddress() const override { return 0x90; }
    uint8_t lastAddress() const override { return 0x9E; }

    // Input voltages AIN0..AIN3 and the reference, in volts.
    void setInput(int channel, double volts);
    double input(int channel) const;
    void setReference(double volts) { m_uref = volts; }
    double reference() const { return m_uref; }

    uint8_t control() const { return m_control; }
    bool outputEnabled() const { return (m_control & 0x40) != 0; }
    bool autoIncrement() const { return (m_control & 0x04) != 0; }
    int inputProgramming() const { return (m_control >> 4) & 3; }
    int channel() const { return m_channel; }
    uint8_t dacCode() const { return m_dac; }
    // The voltage on AOUT; none while the output is disabled (it floats).
    std::optional<double> outputVoltage() const;
    // The result waiting to be sent first by the next read.
    uint8_t pendingResult() const { return m_result; }

    // The code a conversion of this channel would give now. A channel the
    // input programming lacks is its highest channel, as on the chip.
    uint8_t convert(int channel) const;
    // Channels the input programming makes (4, 3, 3, 2).
    static int channelCount(int inputProgramming);
    // The channel a channel number selects: itself, or the highest channel
    // when the input programming has fewer (0x13 and 0x32 select channel 2
    // and channel 1).
    static int availableChannel(int channel, int inputProgramming);

protected:
    bool onStart(bool read) override;
    bool onWrite(uint8_t byte) override;
    uint8_t onRead() override;
    void onPowerOn() override;

private:
    std::array<double, 4> m_inputs{}; // AIN0..AIN3, volts; outside world, kept
    double m_uref = 5.0;              // reference voltage, volts; outside world
    uint8_t m_control = 0;            // control register; 0 at power-on
    uint8_t m_dac = 0;                // DAC data register
    int m_channel = 0;                // channel the next conversion takes
    uint8_t m_result = 0x80;          // last conversion result, sent first
    bool m_controlNext = false;       // the next byte written is the control byte
};
