#pragma once
// The serial EEPROMs of the 24C family, 128 bytes to 128 KiB, as their data
// sheets describe them: one table, read by the chip layer (chips/eeprom.h)
// and by the simulated chips (sim/eeprom.h), and nothing else about them.
//
// What the data sheets say, by row:
//   24C01, 24C02   Microchip 24LC01B/02B, Atmel AT24C01A/02: one word-address
//                  byte, 8-byte pages (ST's M24C01/02 have 16, some very old
//                  24C01 have 4: the smallest common page is the safe one);
//                  the pins A0-A2 select 0x50 to 0x57.
//   24C04          24LC04B, AT24C04, M24C04: 16-byte pages, A8 in bit 1 of
//                  the address byte; the pins A1, A2 select 0x50, 0x52,
//                  0x54, 0x56.
//   24C08          A8-A9 in bits 1-2; the pin A2 selects 0x50 or 0x54.
//   24C16          A8-A10 in bits 1-3: the chip answers at all eight of
//                  0x50 to 0x57, and only one fits on a bus.
//   24C32, 24C64   24LC32A/64, AT24C32D/64D: two word-address bytes, 32-byte
//                  pages, A0-A2 select 0x50 to 0x57.
//   24C128, 24C256 24LC128/256, AT24C128/256: 64-byte pages (the FM24C256
//                  takes up to 6 ms a write cycle).
//   24C512         24LC512, AT24C512: 128-byte pages.
//   24C1024        AT24C1024, ST M24M01: 256-byte pages, A16 in bit 1, the
//                  pins (A1, A2 or E1, E2) select 0x50, 0x52, 0x54, 0x56;
//                  the address counter runs through all 128 KiB; the older
//                  AT24C1024 takes up to 10 ms a write cycle.
//   24LC1025       Microchip 24LC1025: 128-byte pages, A16 (block select) in
//                  bit 3, the pins A0, A1 select 0x50 to 0x53 (A2 is tied
//                  high); a sequential read stays inside its 64 KiB block.
// Every type acknowledges nothing while its write cycle runs (5 ms for most,
// see writeCycleMs), not even its own address.

#include <array>
#include <cstdint>
#include <string_view>

namespace chips {

struct EepromType {
    const char *name;        // as a user writes it, in upper case: "24C256"
    int size;                // bytes
    int page;                // the smallest page of the type's common parts; a write never crosses one
    int wordAddressBytes;    // 1 or 2, high byte first
    uint8_t highBitsAt;      // the address-byte bit that carries the lowest address bit beyond the word address
    uint8_t pinBits;         // the address-byte bits the address pins set (the rest above bit 0 is 0 in the base)
    int rolloverBlock;       // the address counter rolls over at the end of such a block: the chip, or 64 KiB
    int writeCycleMs;        // the longest internal write cycle of the type's common parts

    // The bytes one word address reaches; beyond them the device address
    // carries the rest.
    constexpr int wordAddressSpan() const { return 1 << (8 * wordAddressBytes); }
    // The address-byte bits that carry high address bits; 0 for none.
    constexpr uint8_t highBits() const
    {
        return size > wordAddressSpan() ? uint8_t((size / wordAddressSpan() - 1) << highBitsAt) : 0;
    }
    // The write address byte for the cell `at` of the chip at the write
    // address byte `base` (high address bits 0).
    constexpr uint8_t addressByteFor(uint8_t base, int at) const
    {
        return size > wordAddressSpan() ? uint8_t(base | ((at / wordAddressSpan()) << highBitsAt)) : base;
    }
    // Whether the address pins can give the chip this write address byte as
    // its base.
    constexpr bool takesAddressByte(uint8_t base) const
    {
        return (base & 0xF1) == 0xA0 && (base & 0x0E & ~pinBits) == 0;
    }
};

inline constexpr std::array<EepromType, 12> kEepromTypes = {{
    // name       size    page  word  high  pins  roll-over  write ms
    {"24C01", 128, 8, 1, 0, 0x0E, 128, 5},
    {"24C02", 256, 8, 1, 0, 0x0E, 256, 5},
    {"24C04", 512, 16, 1, 1, 0x0C, 512, 5},
    {"24C08", 1024, 16, 1, 1, 0x08, 1024, 5},
    {"24C16", 2048, 16, 1, 1, 0x00, 2048, 5},
    {"24C32", 4096, 32, 2, 0, 0x0E, 4096, 5},
    {"24C64", 8192, 32, 2, 0, 0x0E, 8192, 5},
    {"24C128", 16384, 64, 2, 0, 0x0E, 16384, 5},
    {"24C256", 32768, 64, 2, 0, 0x0E, 32768, 6},
    {"24C512", 65536, 128, 2, 0, 0x0E, 65536, 5},
    {"24C1024", 131072, 256, 2, 1, 0x0C, 131072, 10},
    {"24LC1025", 131072, 128, 2, 3, 0x06, 65536, 5},
}};

// The type the window's page and the command line use unless told.
inline constexpr const EepromType &kDefaultEepromType = kEepromTypes[1];

// The type of this name, in any case; null for none.
constexpr const EepromType *findEepromType(std::string_view name)
{
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (const EepromType &type : kEepromTypes) {
        const std::string_view known = type.name;
        if (known.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < known.size() && same; ++i)
            same = upper(name[i]) == known[i];
        if (same)
            return &type;
    }
    return nullptr;
}

} // namespace chips
