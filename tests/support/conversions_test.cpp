#include "support/conversions.h"
#include "support/errors.h"

#include <gtest/gtest.h>

namespace {

struct DigitsCase {
    int32_t value;
    int32_t digits;
    const char *bin;
    const char *hex;
};

TEST(Conversions, DigitTextsPadButNeverCut)
{
    const DigitsCase cases[] = {
        {5, 8, "00000101", "00000005"},
        {5, 0, "101", "5"},
        {9, 2, "1001", "09"},
        {0, 0, "", ""},
        {0, 8, "00000000", "00000000"},
        {-3, 4, "0000", "0000"},
        {255, 2, "11111111", "FF"},
        {10, 4, "1010", "000A"},
        {4096, 2, "1000000000000", "1000"},
        {2147483647, 0, "1111111111111111111111111111111", "7FFFFFFF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << ", " << c.digits);
        EXPECT_EQ(IntToBin(c.value, c.digits), QString::fromLatin1(c.bin));
        EXPECT_EQ(IntToHexStr(c.value, c.digits), QString::fromLatin1(c.hex));
    }
}

TEST(Conversions, ByteToHexAlwaysTwoUpperCaseDigits)
{
    EXPECT_EQ(ByteToHex(0), "00");
    EXPECT_EQ(ByteToHex(10), "0A");
    EXPECT_EQ(ByteToHex(0x9E), "9E");
    EXPECT_EQ(ByteToHex(255), "FF");
}

TEST(Conversions, BinToInt)
{
    const struct {
        QString text;
        int32_t value;
    } cases[] = {
        {"101", 5},
        {"00000101", 5},
        {"", 0},
        {"-101", -1},
        {"12", -1},
        {QString(31, '1'), 2147483647},
        {QString(32, '0'), 0},
        {QString(32, 'x'), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BinToInt(c.text), c.value) << qPrintable(c.text);
}

TEST(Conversions, HexToIntStopsShortOfTheLargestInteger)
{
    const struct {
        const char *text;
        int32_t value;
    } cases[] = {
        {"FF", 255},          {"ff", 255},         {"7FFFFFFE", 2147483646},
        {"7FFFFFFF", 0},      {"80000000", 0},     {"100000000", 0},
        {"0000000010", 16},   {"00000000010", 0},  {"", 0},
        {"-1F", 31},          {"1G", 16},          {"G1", 1},
        {"9E", 158},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HexToInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Conversions, PowerOfTwo)
{
    EXPECT_EQ(PowerOfTwo(0), 1);
    EXPECT_EQ(PowerOfTwo(-5), 1);
    EXPECT_EQ(PowerOfTwo(7), 128);
    EXPECT_EQ(PowerOfTwo(30), 1073741824);
    EXPECT_THROW(PowerOfTwo(31), IntOverflowError);
}

TEST(Conversions, PowerGivesTheExactPlaceValuesWhenRounded)
{
    for (int y = 0; y <= 30; ++y) {
        EXPECT_EQ(std::llround(Power(2, y)), 1LL << y) << y;
        if (y <= 7) {
            EXPECT_EQ(std::llround(Power(16, y)), 1LL << (4 * y)) << y;
        }
    }
}

} // namespace
