#include "cli/arguments.h"

#include <QLocale>
#include <cmath>

std::optional<long long> parseNumber(const QString &text)
{
    bool ok = false;
    const long long value = text.toLongLong(&ok, 0);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> parseDecimal(const QString &text)
{
    // A grouping separator would make "1,000" a thousand in one locale and
    // one in another: only one separator, taken as the decimal one.
    if (text.count(QLatin1Char(',')) + text.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    QString point = text;
    point.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(point, &ok);
    return ok && std::isfinite(v) ? std::optional(v) : std::nullopt;
}
