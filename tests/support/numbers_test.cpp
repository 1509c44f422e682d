#include "support/errors.h"
#include "support/numbers.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Numbers, ReadInteger)
{
    const struct {
        const char *text;
        std::optional<int32_t> value;
    } cases[] = {
        {"64", 64},
        {"  64", 64},
        {"64 ", std::nullopt},
        {"+7", 7},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"2147483648", std::nullopt},
        {"$40", 64},
        {"x40", 64},
        {"X4e", 78},
        {"0x40", 64},
        {"0X40", 64},
        {"  $ff", 255},
        {"$7FFFFFFF", INT32_MAX},
        {"$80000000", std::nullopt},
        {"-$10", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1e3", std::nullopt},
        {"12a", std::nullopt},
        {"0", 0},
        {"007", 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readInteger(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

TEST(Numbers, StrToIntRaisesThePlatformText)
{
    try {
        StrToInt(u"abc");
        FAIL() << "no error";
    } catch (const ConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'abc' ist kein gültiger Integerwert"));
    }
    EXPECT_THROW(StrToInt(u""), ConvertError);
    EXPECT_EQ(StrToInt(u"$A"), 10);
}

TEST(Numbers, ReadRealUsesTheGivenSeparator)
{
    const struct {
        const char *text;
        char separator;
        std::optional<long double> value;
    } cases[] = {
        {"1,5", ',', 1.5L},   {"1.5", ',', std::nullopt}, {"1.5", '.', 1.5L},
        {" -2,25 ", ',', -2.25L}, {"+3", ',', 3.0L},     {",5", ',', 0.5L},
        {"5,", ',', 5.0L},    {"1E3", ',', 1000.0L},     {"1,5e-2", ',', 0.015L},
        {"1e", ',', std::nullopt}, {"", ',', std::nullopt}, {",", ',', std::nullopt},
        {"1.000,5", ',', std::nullopt}, {"inf", '.', std::nullopt}, {"0x10", '.', std::nullopt},
        {"1e99999", '.', std::nullopt},
    };
    for (const auto &c : cases) {
        const auto got = readReal(QString::fromLatin1(c.text), QLatin1Char(c.separator));
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(double(*got), double(*c.value), 1e-12) << c.text;
        }
    }
}

TEST(Numbers, ReadRealFollowsTheLocaleInForce)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(readReal(u"1,5"), 1.5L);
    EXPECT_EQ(readReal(u"1.5"), std::nullopt);
    EXPECT_EQ(FloatToStr(23.5L), "23,5");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(readReal(u"1.5"), 1.5L);
    QLocale::setDefault(saved);
}

TEST(Numbers, ParseDecimalTakesAPointOrACommaWhateverTheLocale)
{
    const struct {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"2.5", 2.5}, {"2,5", 2.5}, {"-0,25", -0.25}, {"3", 3.0},
        {"1,000.5", std::nullopt}, {"1.2.3", std::nullopt}, {"", std::nullopt},
        {"2,5 V", std::nullopt}, {"inf", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German)}) {
        QLocale::setDefault(locale);
        for (const auto &c : cases)
            EXPECT_EQ(parseDecimal(QString::fromUtf8(c.text)), c.value) << c.text;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(Numbers, RealToIntegerRoundsHalvesToEven)
{
    const struct {
        long double value;
        int32_t integer;
    } cases[] = {
        {2.5L, 2},  {3.5L, 4},   {-2.5L, -2}, {1.5L, 2},   {0.49L, 0},
        {2147483646.4L, 2147483646}, {2147483646.5L, 2147483646},
        {2147483647.0L, 0}, {1e20L, 0}, {-2147483648.4L, INT32_MIN},
        {-2147483648.6L, 0}, {NAN, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(realToInteger(c.value), c.integer) << double(c.value);
}

TEST(Numbers, FloatToStrGeneralForm)
{
    const struct {
        long double value;
        const char *text;
    } cases[] = {
        {0, "0"},         {1.5L, "1,5"},       {-1.5L, "-1,5"},     {100, "100"},
        {0.0001L, "0,0001"}, {0.00001L, "1E-5"}, {1.5e-6L, "1,5E-6"}, {1e20L, "1E20"},
        {123456789012345.0L, "123456789012345"}, {1e15L, "1E15"}, {1.0L / 3, "0,333333333333333"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.value, QLatin1Char(',')), QString::fromLatin1(c.text)) << c.text;
}

TEST(Numbers, FloatToStrFixed)
{
    EXPECT_EQ(FloatToStrFixed(23.5L, 1, QLatin1Char(',')), "23,5");
    EXPECT_EQ(FloatToStrFixed(-0.5L, 1, QLatin1Char('.')), "-0.5");
    EXPECT_EQ(FloatToStrFixed(2.0L, 0, QLatin1Char(',')), "2");
}

TEST(Errors, GermanTexts)
{
    EXPECT_EQ(RangeError().message(), "Fehler bei Bereichsprüfung");
    EXPECT_EQ(FloatInvalidOpError().message(), "Ungültige Gleitkommaoperation");
    EXPECT_EQ(FloatZeroDivideError().message(), "Gleitkommadivision durch Null");
    EXPECT_EQ(FileError::cannotCreate("/x/a.txt").message(), "Datei /x/a.txt kann nicht erstellt werden");
    EXPECT_EQ(FileError::cannotWrite("/x/q.ini").message(), "In /x/q.ini kann nicht geschrieben werden");
    EXPECT_STREQ(RangeError().what(), "Fehler bei Bereichsprüfung");
}

} // namespace
