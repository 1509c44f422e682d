#pragma once
// PCF8574-kind 8-bit IO expander, address bytes 0x40 to 0x4E.
//
// Its eight pins are quasi-bidirectional: a latch bit 0 drives the pin hard
// low, a latch bit 1 leaves it on a weak pull-up that anything outside can
// pull down. So a pin reads latch AND outside drive, and a pin meant as an
// input must have its latch bit at 1 (as at power-on). Each byte written is
// latched after its acknowledge; a read sends the pin levels as sampled at
// each acknowledge, for as long as the master acknowledges.

#include "sim/simchip.h"

class SimIoExpander : public SimChip {
public:
    static constexpr const char *kPartName = "PCF8574";
    const char *partName() const override { return kPartName; }
    uint8_t firstAddress() const override { return 0x40; }
    uint8_t lastAddress() const override { return 0x4E; }

    uint8_t latch() const { return m_latch; }
    // What the outside world does to the pins: a 0 bit pulls that pin low,
    // a 1 bit leaves it alone. 0xFF (nothing connected) unless set.
    uint8_t outsideDrive() const { return m_outside; }
    void setOutsideDrive(uint8_t drive) { m_outside = drive; }
    void setPinPulledLow(int pin, bool pulledLow);
    // The levels on the pins now.
    uint8_t pins() const { return m_latch & m_outside; }

protected:
    bool onStart(bool read) override;
    bool onWrite(uint8_t byte) override;
    uint8_t onRead() override;
    void onPowerOn() override;

private:
    uint8_t m_latch = 0xFF;   // output latch; all 1 at power-on
    uint8_t m_outside = 0xFF; // outside drive; kept over a power loss (not the chip's)
};
