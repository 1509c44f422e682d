#include "numbers.h"

#include "conversions.h"
#include "errors.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {
bool isDecimal(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QChar firstChar(const QString &s, QChar fallback)
{
    return s.isEmpty() ? fallback : s.front();
}
} // namespace

std::optional<int32_t> readInteger(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    bool hex = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    } else if (i < n && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x')
                         || text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return std::nullopt;

    // Accumulate as a negative magnitude so that -2147483648 fits.
    const int64_t limit = negative ? int64_t(2147483648) : int64_t(2147483647);
    int64_t magnitude = 0;
    for (; i < n; ++i) {
        const int digit = hex ? hexDigitValue(text[i]) : (isDecimal(text[i]) ? text[i].unicode() - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return int32_t(negative ? -magnitude : magnitude);
}

int32_t StrToInt(QStringView text)
{
    if (const auto value = readInteger(text))
        return *value;
    throw ConvertError::notAnInteger(text.toString());
}

QChar localeDecimalSeparator()
{
    return firstChar(QLocale().decimalPoint(), QLatin1Char('.'));
}

QChar localeThousandsSeparator()
{
    return firstChar(QLocale().groupSeparator(), QLatin1Char(','));
}

std::optional<long double> readReal(QStringView text, QChar decimalSeparator)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;

    // Rebuild the number in the C form that strtold reads, checking the
    // grammar on the way so that strtold never sees anything it could
    // read differently (hex floats, "inf", "nan").
    std::string c;
    qsizetype i = begin;
    if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        c += char(text[i++].unicode());
    int mantissaDigits = 0;
    while (i < end && isDecimal(text[i])) {
        c += char(text[i++].unicode());
        ++mantissaDigits;
    }
    if (i < end && text[i] == decimalSeparator) {
        c += '.';
        ++i;
        while (i < end && isDecimal(text[i])) {
            c += char(text[i++].unicode());
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < end && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        c += 'e';
        ++i;
        if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            c += char(text[i++].unicode());
        int exponentDigits = 0;
        while (i < end && isDecimal(text[i])) {
            c += char(text[i++].unicode());
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != end)
        return std::nullopt;

    const long double value = std::strtold(c.c_str(), nullptr);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

long double roundHalfEven(long double value)
{
    // The default floating-point environment rounds to nearest, ties to even.
    return std::nearbyint(value);
}

int32_t realToInteger(long double value)
{
    if (!(value < 2147483647.0L))
        return 0;
    const long double rounded = roundHalfEven(value);
    if (rounded < -2147483648.0L)
        return 0;
    return int32_t(rounded);
}

QString FloatToStr(long double value, QChar decimalSeparator)
{
    if (value == 0)
        return QStringLiteral("0");
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15Lg", value);
    QString text = QString::fromLatin1(buffer);

    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = text.left(e);
        const int exponent = text.mid(e + 1).toInt();
        text = mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

QString FloatToStrFixed(long double value, int decimals, QChar decimalSeparator)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, value);
    QString text = QString::fromLatin1(buffer);
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

std::optional<double> parseDecimal(QStringView text)
{
    if (text.count(QLatin1Char(',')) + text.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    QString point = text.toString();
    point.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(point, &ok);
    return ok && std::isfinite(v) ? std::optional(v) : std::nullopt;
}
