#pragma once
// PCF8591: an 8-bit converter with four analog inputs behind a multiplexer
// and one analog output, addressed by a control byte. Brevatel writes the
// control byte and the output code in one transfer, then reads five bytes:
// the first is the result of the conversion before (the converter converts
// while it sends), the other four are the input codes AI1 to AI4.

#include "chips/transfer.h"

#include <cstdint>

namespace chips::pcf8591 {

// Control byte bits; bits 7 and 3 are always 0.
constexpr uint8_t kOutputEnable = 0x40;      // analog output on
constexpr int kInputProgrammingShift = 4;    // bits 5 and 4
constexpr uint8_t kInputProgrammingMask = 0x30;
constexpr uint8_t kAutoIncrement = 0x04;     // channel advances after each conversion
constexpr uint8_t kChannelMask = 0x03;       // bits 1 and 0

// The input programming, in the order of the page's radio group.
enum class InputProgramming : uint8_t {
    FourSingleEnded = 0,
    ThreeDifferential = 1,
    TwoSingleEndedOneDifferential = 2,
    TwoDifferential = 3,
};

constexpr int kInputs = 4;
// Bytes one read takes: the stale result, then AI1 to AI4.
constexpr int kReadBytes = kInputs + 1;
constexpr uint8_t kHighestCode = 255;

// The control byte. Only the low two bits of the input programming and of
// the channel count.
constexpr uint8_t controlByte(int inputProgramming, bool outputEnabled, bool autoIncrement, int channel = 0)
{
    return uint8_t((outputEnabled ? kOutputEnable : 0)
                   | ((inputProgramming << kInputProgrammingShift) & kInputProgrammingMask)
                   | (autoIncrement ? kAutoIncrement : 0) | (channel & kChannelMask));
}

// The control byte the ADDA page always sends, and the commands and the
// Python module with it: the four inputs single ended, the channel advancing
// after each conversion, the analog output on.
constexpr uint8_t kPageControl = controlByte(int(InputProgramming::FourSingleEnded), true, true);

// Why no output code exists for a pair of voltages, in the terms of the
// floating-point and range checks that find it.
enum class CodeFault : uint8_t {
    None,
    InvalidOperation, // 0 / 0 (or a reading that makes no number)
    DivisionByZero,   // a negative output over a zero reference
    OutOfRange,       // a negative output voltage
};

struct OutputCode {
    uint8_t code = 0;
    CodeFault fault = CodeFault::None;
    // The output voltage exceeds the reference; the code is then 0.
    bool aboveReference = false;
    bool ok() const { return fault == CodeFault::None; }
};

// The DAC drives Uref x code / 256, so the code for uout is
// uout x 256 / uref rounded to the nearest whole number, halves to even, and
// at most 255 (uout = uref gives 255). An output above the reference gives
// code 0 with aboveReference set; it is no fault.
OutputCode outputCode(double uout, double uref);

// The voltage the DAC drives for a code.
constexpr double outputVoltage(uint8_t code, double uref) { return uref * code / 256.0; }
// The input voltage an ADC code stands for: the converter counts steps of
// Uref / 256 as the DAC does.
constexpr double inputVoltage(uint8_t code, double uref) { return outputVoltage(code, uref); }

// Write transfer: address, control byte, output code (sent also while the
// output is disabled). A missing acknowledge ends it with a stop; Data index
// 0 is the control byte, 1 the output code.
Outcome writeControl(I2CBus &bus, uint8_t address, uint8_t control, uint8_t code);

// Read transfer from address + 1 (address below 255): five bytes, the last
// unacknowledged. The outcome's bytes are AI1 to AI4; the stale first byte
// is dropped.
Outcome readInputs(I2CBus &bus, uint8_t address);

} // namespace chips::pcf8591
