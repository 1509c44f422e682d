#include "pages/selectoraddress.h"

#include "support/errors.h"

#include <QString>
#include <gtest/gtest.h>

TEST(SelectorAddress, LeadingHexadecimalDigitsGiveTheLowByte)
{
    const struct {
        const char *text;
        int address;
    } cases[] = {
        {"90", 0x90}, {"9E", 0x9E}, {"9e", 0x9E}, {"190", 0x90}, {"7", 0x07},  {"", 0},
        {" 90", 0},   {"$90", 0},   {"9G0", 0x09}, {"A0 ", 0xA0}, {"FFFFFFFFFF70", 0x70},
    };
    for (const auto &c : cases)
        EXPECT_EQ(selectorAddress(QString::fromUtf8(c.text)), c.address) << '"' << c.text << '"';
}

TEST(SelectorAddress, ReadAddressIsOneMoreAndDoesNotExistFor255)
{
    EXPECT_EQ(readAddressByte(0x90), 0x91);
    EXPECT_EQ(readAddressByte(0x00), 0x01);
    EXPECT_EQ(readAddressByte(0xFE), 0xFF);
    EXPECT_THROW(readAddressByte(0xFF), RangeError);
}
