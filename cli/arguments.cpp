/*
 * Parses a whole number by its prefix: 010 gives 8.
 */
#include "cli/arguments.h"

std::optional<long long> parseNumber(const QString &text)
{
    bool ok = false;
    const long long value = text.toLongLong(&ok, 0);
    if (!ok)
        return std::nullopt;
    return value;
}

