#include "pages/selectoraddress.h"

#include "support/conversions.h"
#include "support/errors.h"

uint8_t selectorAddress(QStringView text)
{
    // Unsigned arithmetic wraps harmlessly: only the low 8 bits count.
    uint32_t value = 0;
    for (const QChar c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        value = value * 16 + uint32_t(digit);
    }
    return uint8_t(value & 0xFF);
}

uint8_t readAddressByte(uint8_t address)
{
    if (address == 0xFF)
        throw RangeError();
    return uint8_t(address + 1);
}
