#pragma once
// Address bytes from the text of a page's address selector.

#include <QStringView>
#include <cstdint>

// The selector's text read as hexadecimal digits of either case: reading
// stops at the first character that is no hexadecimal digit; a text that
// begins with another character (a blank included), or an empty one, gives
// 0. The address byte is the low 8 bits of the value, so "190" gives 0x90.
uint8_t selectorAddress(QStringView text);

// The read address byte of a write address byte: one more. The write address
// byte 255 has none: RangeError ("Fehler bei Bereichsprüfung"). Pages call
// this before their first bus byte, so a refused address sends nothing.
uint8_t readAddressByte(uint8_t address);
