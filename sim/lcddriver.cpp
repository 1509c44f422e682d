// PCF8576 LCD segment driver: command bytes chained by bit 7, then display
// data into the 40 x 4 RAM from the data pointer in the current drive mode.

#include "sim/lcddriver.h"

bool SimLcdDriver::onStart(bool read)
{
    m_commandNext = true;
    return !read; // write-only: a read address is not acknowledged
}

bool SimLcdDriver::onWrite(uint8_t byte)
{
    if (m_commandNext) {
        command(byte);
        ++m_commands;
        m_commandNext = (byte & 0x80) != 0;
        return true;
    }
    ++m_dataBytes;
    return storeData(byte);
}

uint8_t SimLcdDriver::onRead()
{
    return 0xFF; // never asked: the read address is refused
}

// Command codes, bit 7 being the continuation bit:
//   0 P5..P0          load data pointer
//   1 0 LP E B M1 M0  mode set
//   1 1 0 0 A2 A1 A0  device select
//   1 1 1 0 A BF1 BF0 blink
//   1 1 1 1 0 I O     bank select
void SimLcdDriver::command(uint8_t byte)
{
    const uint8_t code = byte & 0x7F;
    if ((code & 0x40) == 0) {
        m_pointer = code & 0x3F;
        if (m_pointer >= kRamSize)
            m_pointer %= kRamSize; // 40..63 lie outside the RAM
        return;
    }
    if ((code & 0x60) == 0x40) {
        static constexpr DriveMode modes[4] = {DriveMode::Mux4, DriveMode::Static, DriveMode::Mux2,
                                               DriveMode::Mux3};
        m_mode = modes[code & 3];
        m_halfBias = (code & 0x04) != 0;
        m_enabled = (code & 0x08) != 0;
        m_powerSaving = (code & 0x10) != 0;
        return;
    }
    switch (code & 0x78) {
    case 0x60:
        m_subaddressCounter = code & 7;
        break;
    case 0x70:
        m_blink = code & 3;
        m_alternation = (code & 0x04) != 0;
        break;
    case 0x78:
        if ((code & 0x04) == 0) {
            m_inputBank = (code >> 1) & 1;
            m_outputBank = code & 1;
        }
        break;
    default:
        break; // 1101xxx: no command
    }
}

// True when any of the byte went into this driver's RAM: only the driver
// the subaddress counter selects acknowledges a display byte.
bool SimLcdDriver::storeData(uint8_t byte)
{
    int rows = 4;
    int words = 2;
    switch (m_mode) {
    case DriveMode::Static: rows = 1; words = 8; break;
    case DriveMode::Mux2: rows = 2; words = 4; break;
    case DriveMode::Mux3: rows = 3; words = 3; break;
    case DriveMode::Mux4: rows = 4; words = 2; break;
    }
    // Bank 1 moves static data to row 2 and 1:2 data to rows 2-3.
    const int firstRow = (m_inputBank == 1 && (m_mode == DriveMode::Static || m_mode == DriveMode::Mux2)) ? 2 : 0;
    int bit = 7;
    bool stored = false;
    for (int w = 0; w < words; ++w) {
        if (m_subaddressCounter == m_hardwareSubaddress) {
            stored = true;
            uint8_t &word = m_ram[size_t(m_pointer)];
            for (int r = 0; r < rows && bit >= 0; ++r, --bit) {
                const uint8_t mask = uint8_t(1u << (firstRow + r));
                word = ((byte >> bit) & 1) ? uint8_t(word | mask) : uint8_t(word & ~mask);
            }
        } else {
            bit -= rows;
        }
        if (++m_pointer == kRamSize) {
            m_pointer = 0;
            m_subaddressCounter = (m_subaddressCounter + 1) & 7;
        }
    }
    return stored;
}

void SimLcdDriver::onPowerOn()
{
    m_ram.fill(0);
    m_mode = DriveMode::Mux4;
    m_halfBias = false;
    m_enabled = false;
    m_powerSaving = false;
    m_blink = 0;
    m_alternation = false;
    m_inputBank = 0;
    m_outputBank = 0;
    m_pointer = 0;
    m_subaddressCounter = 0;
    m_commandNext = true;
}
