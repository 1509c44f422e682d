#include "conversions.h"

#include "errors.h"

#include <cmath>

namespace {
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

QString digitsText(int32_t value, int32_t digits, int32_t base)
{
    QString text;
    while (value > 0) {
        text.prepend(QChar(kHexDigits[value % base]));
        value /= base;
    }
    if (text.size() < digits)
        text.prepend(QString(digits - text.size(), QLatin1Char('0')));
    return text;
}

} // namespace

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

long double Power(long double x, long double y)
{
    return std::exp(y * std::log(x));
}

int32_t PowerOfTwo(int32_t n)
{
    if (n >= 31)
        throw IntOverflowError();
    int32_t result = 1;
    for (int32_t i = 0; i < n; ++i)
        result *= 2;
    return result;
}

QString IntToBin(int32_t value, int32_t digits)
{
    return digitsText(value, digits, 2);
}

QString IntToHexStr(int32_t value, int32_t digits)
{
    return digitsText(value, digits, 16);
}

QString ByteToHex(uint8_t b)
{
    const QChar digits[2] = {QChar(kHexDigits[b / 16]), QChar(kHexDigits[b % 16])};
    return QString(digits, 2);
}

int32_t BinToInt(QStringView text)
{
    const qsizetype n = text.size();
    if (n >= 32)
        return 0;
    int32_t result = 0;
    for (qsizetype p = 0; p < n; ++p) {
        const QChar c = text[p];
        if (c == QLatin1Char('1'))
            result += int32_t(1) << (n - 1 - p);
        else if (c != QLatin1Char('0'))
            return -1;
    }
    return result;
}

int32_t HexToInt(QStringView text)
{
    constexpr int64_t kLimit = 2147483647;
    const qsizetype n = text.size();
    if (n > 10) // the length of "2147483647"
        return 0;
    int64_t result = 0;
    int64_t placeValue = 1;
    for (qsizetype p = n - 1; p >= 0; --p, placeValue *= 16) {
        const int digit = hexDigitValue(text[p]);
        if (digit < 0)
            continue;
        const int64_t contribution = digit * placeValue;
        if (contribution >= kLimit - result)
            return 0;
        result += contribution;
    }
    return int32_t(result);
}
