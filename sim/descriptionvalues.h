#pragma once
// The value forms of a bus description (busdescription.h), shared by its
// reader and by the chip kinds' keys (chipkinds.h): integers as 0x40 or 64,
// reals with a point or a comma (parseDecimal), and the wording of a
// refused value.

#include "support/numbers.h"

#include <QString>
#include <cstdint>
#include <optional>

std::optional<int> parseDescriptionInteger(const QString &text);
std::optional<uint8_t> parseDescriptionByte(const QString &text);

// "\"TEXT\"": a word of the file as a message quotes it.
QString quotedWord(const QString &text);
// "\"VALUE\" ist kein gültiger Wert für KEY"
QString badValueMessage(const QString &key, const QString &value);
