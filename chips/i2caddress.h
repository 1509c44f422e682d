#pragma once
// A chip's address on the bus: the 7-bit address the Linux tools and the
// datasheets count, and the two address bytes that go on the wire (the
// address shifted left, the read/write bit 0 for a write, 1 for a read),
// which the window and I2CDef.txt count.

#include <cstdint>
#include <span>

namespace chips {

class I2cAddress {
public:
    constexpr I2cAddress() = default;
    // The 7-bit address; an eighth bit is dropped.
    constexpr explicit I2cAddress(uint8_t address) : m_address(uint8_t(address & 0x7F)) {}
    // The address a write or read address byte carries.
    static constexpr I2cAddress ofByte(uint8_t addressByte) { return I2cAddress(uint8_t(addressByte >> 1)); }

    constexpr uint8_t value() const { return m_address; }
    constexpr uint8_t writeByte() const { return uint8_t(m_address << 1); }
    constexpr uint8_t readByte() const { return uint8_t(m_address << 1 | 1); }

    friend constexpr bool operator==(I2cAddress a, I2cAddress b) { return a.m_address == b.m_address; }
    friend constexpr bool operator<(I2cAddress a, I2cAddress b) { return a.m_address < b.m_address; }
    friend constexpr bool operator<=(I2cAddress a, I2cAddress b) { return a.m_address <= b.m_address; }

private:
    uint8_t m_address = 0;
};

// The addresses from first to last, both included.
struct AddressRange {
    I2cAddress first;
    I2cAddress last;
    constexpr bool holds(I2cAddress a) const { return first <= a && a <= last; }
};

constexpr bool anyHolds(std::span<const AddressRange> ranges, I2cAddress a)
{
    for (const AddressRange &r : ranges) {
        if (r.holds(a))
            return true;
    }
    return false;
}

// The 7-bit addresses each chip kind can be strapped to. The LM75 and the
// PCF8591 share theirs, as do the PCF8574A and the PCF8576: an address
// there tells the kinds apart only on a known bus.
inline constexpr AddressRange kLm75Addresses[] = {{I2cAddress(0x48), I2cAddress(0x4F)}};
inline constexpr AddressRange kPcf8591Addresses[] = {{I2cAddress(0x48), I2cAddress(0x4F)}};
// The PCF8574 and the PCF8574A.
inline constexpr AddressRange kPcf8574Addresses[] = {{I2cAddress(0x20), I2cAddress(0x27)},
                                                     {I2cAddress(0x38), I2cAddress(0x3F)}};
inline constexpr AddressRange kPcf8576Addresses[] = {{I2cAddress(0x38), I2cAddress(0x39)}};
inline constexpr AddressRange kEepromAddresses[] = {{I2cAddress(0x50), I2cAddress(0x57)}};

} // namespace chips
