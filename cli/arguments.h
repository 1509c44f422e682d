#pragma once
// One parse helper per fact of the command line, so that every command
// takes a number or a decimal value in the same forms.

#include <QString>
#include <optional>

// A number as the Linux tools take it: decimal, 0x hexadecimal or 0 octal.
std::optional<long long> parseNumber(const QString &text);

// A decimal value with a point or a comma as its decimal separator
// ("2.5", "2,5"), finite; nothing else.
std::optional<double> parseDecimal(const QString &text);
