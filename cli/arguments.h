#pragma once
// One parse helper per fact of the command line, so that every command
// takes a number or a decimal value (support/numbers.h) in the same forms.

#include "support/numbers.h"

#include <QString>
#include <optional>

// A number as the Linux tools take it: decimal, 0x hexadecimal or 0 octal.
std::optional<long long> parseNumber(const QString &text);

