#pragma once
// PCF8576 LCD segment driver, address bytes 0x70 (SA0 low) and 0x72 (SA0
// high); it is written only and does not acknowledge a read address.
//
// After its address come command bytes, each with the continuation bit 7:
// set, another command follows; clear, every further byte of the transfer is
// display data. Data bits go MSB first into the 40 x 4 bit display RAM from
// the data pointer: in static drive into row 0 of eight successive
// addresses, in 1:2 multiplex into rows 0-1 of four, in 1:3 into rows 0-2 of
// three (row 2 of the third left alone), in 1:4 into rows 0-3 of two; the
// pointer advances by 8, 4, 3 or 2 per byte and wraps from 39 to 0, which
// also advances the subaddress counter. Data is stored, and acknowledged,
// only while the subaddress counter matches the chip's hardware subaddress
// (pins A0-A2); the address and command bytes every driver acknowledges.
// The RAM row bits are the backplanes BP0-BP3, the addresses the segment
// outputs S0-S39.

#include "sim/simchip.h"

#include <array>

class SimLcdDriver : public SimChip {
public:
    static constexpr int kRamSize = 40;

    enum class DriveMode : uint8_t { Static, Mux2, Mux3, Mux4 };

    static constexpr const char *kPartName = "PCF8576";
    const char *partName() const override { return kPartName; }
    uint8_t firstAddress() const override { return 0x70; }
    uint8_t lastAddress() const override { return 0x72; }

    // Mode set: drive mode, bias (true = 1/2, false = 1/3), display enable,
    // power-saving mode.
    DriveMode driveMode() const { return m_mode; }
    bool halfBias() const { return m_halfBias; }
    bool displayEnabled() const { return m_enabled; }
    bool powerSaving() const { return m_powerSaving; }
    // Blink: frequency 0 off, 1 = 2 Hz, 2 = 1 Hz, 3 = 0.5 Hz; alternation
    // blinking.
    int blinkFrequency() const { return m_blink; }
    bool alternation() const { return m_alternation; }
    // Bank select (static and 1:2 drive): input and output bank, 0 or 1.
    int inputBank() const { return m_inputBank; }
    int outputBank() const { return m_outputBank; }

    int dataPointer() const { return m_pointer; }
    int subaddressCounter() const { return m_subaddressCounter; }
    int hardwareSubaddress() const { return m_hardwareSubaddress; }
    void setHardwareSubaddress(int a) { m_hardwareSubaddress = a & 7; }

    // Display RAM: one 4-bit word per segment output, bit n = backplane n.
    uint8_t ram(int address) const { return m_ram[size_t(address % kRamSize)]; }
    const std::array<uint8_t, kRamSize> &ramWords() const { return m_ram; }

    // Command bytes and display data bytes taken since attaching, for tests
    // that want them apart.
    int commandCount() const { return m_commands; }
    int dataByteCount() const { return m_dataBytes; }

protected:
    bool onStart(bool read) override;
    bool onWrite(uint8_t byte) override;
    uint8_t onRead() override;
    void onPowerOn() override;

private:
    void command(uint8_t byte);
    bool storeData(uint8_t byte);

    std::array<uint8_t, kRamSize> m_ram{}; // display RAM (undefined at power-on; 0 here)
    DriveMode m_mode = DriveMode::Mux4;    // power-on: 1:4 multiplex
    bool m_halfBias = false;               // power-on: 1/3 bias
    bool m_enabled = false;                // power-on: display blank
    bool m_powerSaving = false;
    int m_blink = 0;                       // power-on: blinking off
    bool m_alternation = false;
    int m_inputBank = 0;
    int m_outputBank = 0;
    int m_pointer = 0;                     // data pointer, 0..39
    int m_subaddressCounter = 0;
    int m_hardwareSubaddress = 0;          // pins A0-A2; not reset by power-on
    bool m_commandNext = true;             // within a transfer: still in command bytes
    int m_commands = 0;
    int m_dataBytes = 0;
};
