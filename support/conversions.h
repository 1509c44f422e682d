#pragma once
// Binary and hexadecimal digit texts of 32-bit integers, and two powers.
// Pure functions; all hexadecimal output is upper case.

#include <QString>
#include <cstdint>

// x to the power y as e^(y ln x); defined for x > 0 only.
long double Power(long double x, long double y);

// 2^n for n in 1..30, 1 for n <= 0. Throws IntOverflowError for n >= 31.
int32_t PowerOfTwo(int32_t n);

// Binary digits of value, most significant first, padded with zeros in front
// to at least `digits` characters and never cut. value <= 0 gives only the
// padding zeros.
QString IntToBin(int32_t value, int32_t digits);

// The same in base 16.
QString IntToHexStr(int32_t value, int32_t digits);

// 0-15 for "0"-"9", "A"-"F" and "a"-"f"; -1 for any other character.
int hexDigitValue(QChar c);

// Exactly two hexadecimal digits.
QString ByteToHex(uint8_t b);

// Texts of 32 characters or more give 0; any character other than '0' and
// '1' gives -1; the empty text gives 0.
int32_t BinToInt(QStringView text);

// More than 10 characters, or a value that would reach 2147483647, give 0.
// Characters that are no hexadecimal digit add nothing but keep their place.
int32_t HexToInt(QStringView text);
