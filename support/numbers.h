#pragma once
// Reading and writing numbers as the platform's run-time library does, in
// one place for the whole program: decimal or prefixed hexadecimal integers,
// reals with the user's decimal separator, rounding halves to even.

#include <QString>
#include <cstdint>
#include <optional>

// Blanks in front, an optional sign, decimal digits; or, without a sign, "$",
// "x", "X", "0x" or "0X" followed by hexadecimal digits of either case. The
// whole text must be used and the value must fit 32 bits signed.
std::optional<int32_t> readInteger(QStringView text);

// readInteger, or ConvertError "'text' ist kein gültiger Integerwert".
int32_t StrToInt(QStringView text);

// The user's decimal separator, as the locale in force now says.
QChar localeDecimalSeparator();
QChar localeThousandsSeparator();

// Blanks in front and behind, an optional sign, digits with at most one
// decimal separator, then optionally "E" or "e", an optional sign and
// digits. No thousands separators. A value out of the extended range is no
// number.
std::optional<long double> readReal(QStringView text, QChar decimalSeparator);
inline std::optional<long double> readReal(QStringView text)
{
    return readReal(text, localeDecimalSeparator());
}

// A decimal value with a point or a comma as its decimal separator ("2.5",
// "2,5"), whatever the locale, finite; nothing else. A grouping separator
// would make "1,000" a thousand in one locale and one in another, so a text
// with two separators is no value. For what the user types on the command
// line and in a bus description, where both separators are common.
std::optional<double> parseDecimal(QStringView text);

// To the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
long double roundHalfEven(long double value);

// The rounded value when the value is below 2147483647 and the rounded
// value fits 32 bits signed; 0 otherwise (NaN included).
int32_t realToInteger(long double value);

// The platform's general form of a real: at most 15 significant digits, no
// trailing zeros, the locale's decimal separator; fixed notation for
// magnitudes from 0.0001 below 1E15, otherwise "1E20" or "1,5E-6".
QString FloatToStr(long double value, QChar decimalSeparator);
inline QString FloatToStr(long double value)
{
    return FloatToStr(value, localeDecimalSeparator());
}

// Fixed notation with `decimals` places after the separator, rounding
// halves to even at the last place kept.
QString FloatToStrFixed(long double value, int decimals, QChar decimalSeparator);
inline QString FloatToStrFixed(long double value, int decimals)
{
    return FloatToStrFixed(value, decimals, localeDecimalSeparator());
}
