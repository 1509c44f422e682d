#pragma once
// LM75-kind digital temperature sensor, address bytes 0x90 to 0x9E.
//
// The first byte written after the address is the pointer register (0
// temperature, read-only; 1 configuration, one byte; 2 hysteresis and 3
// over-temperature threshold, two bytes each); bytes after it are written
// into the register it selects, MSB first; a pointer-only write just sets
// the pointer. Reads send the register the latched pointer selects, MSB
// first, round and round for as long as the master acknowledges.
// Temperatures are 9-bit two's complement in steps of 0.5 degrees, left
// aligned in two bytes: +25 = 19 00, -0.5 = FF 80, -25 = E7 00. The
// converter covers -55 to +125 degrees. Power-on: pointer 0, configuration
// 0, hysteresis 75, over-temperature 80. In shutdown (configuration bit 0)
// the temperature register keeps its last reading. The O.S. output follows
// the thresholds, as a comparator (bit 1 clear) or as an interrupt (bit 1
// set) that a read of any register or entering shutdown resets; the fault
// queue is not modelled. A swing makes the die's temperature rise and fall
// slowly around the one set, as a finger or a draught would; the register
// follows it at the start of every transfer.

#include "sim/simchip.h"

#include <chrono>

class SimTemperatureSensor : public SimChip {
public:
    static constexpr const char *kPartName = "LM75";
    const char *partName() const override { return kPartName; }
    uint8_t firstAddress() const override { return 0x90; }
    uint8_t lastAddress() const override { return 0x9E; }

    // The temperature at the die, degrees Celsius. The register takes it at
    // once (in shutdown: when shutdown ends), rounded to 0.5 and held to the
    // converter's range.
    void setTemperature(double celsius);
    double temperature() const { return m_celsius; }
    // The die's temperature moves by up to `degrees` either way around the
    // one set, as a sine over `period` of the bus's clock (from time 0);
    // 0 degrees keeps it still.
    void setSwing(double degrees, std::chrono::nanoseconds period);
    double swing() const { return m_swing; }
    std::chrono::nanoseconds swingPeriod() const { return m_swingPeriod; }

    uint8_t pointer() const { return m_pointer; }
    uint8_t configuration() const { return m_config; }
    // Registers as 16-bit words, MSB first on the bus (0..3 by pointer).
    uint16_t registerWord(int pointer) const;
    // Thresholds in degrees.
    double hysteresis() const { return toCelsius(m_thyst); }
    double overTemperature() const { return toCelsius(m_tos); }
    // The O.S. output is active (whatever its polarity makes of the pin).
    bool osActive() const { return m_osActive; }

    static uint16_t toRegister(double celsius);
    static double toCelsius(uint16_t word);

protected:
    bool onStart(bool read) override;
    bool onWrite(uint8_t byte) override;
    uint8_t onRead() override;
    void onPowerOn() override;

private:
    void convert();
    void compare();

    double m_celsius = 25.0;    // the outside world's temperature; kept
    double m_swing = 0.0;       // degrees either way around m_celsius
    std::chrono::nanoseconds m_swingPeriod{std::chrono::minutes(10)};
    uint16_t m_temp = 0x1900;   // temperature register
    uint16_t m_thyst = 0x4B00;  // 75 degrees
    uint16_t m_tos = 0x5000;    // 80 degrees
    uint8_t m_config = 0;
    uint8_t m_pointer = 0;
    int m_writeIndex = 0;       // bytes written in this transfer, pointer included
    int m_readIndex = 0;        // bytes sent in this read
    bool m_osActive = false;
    bool m_osLatchedHigh = false; // interrupt mode: armed for the falling threshold
};
