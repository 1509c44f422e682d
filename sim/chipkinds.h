#pragma once
// The simulated chip kinds a bus description can name, one registry: each
// kind declares its part name, how a chip of it is made and the keys its
// description line takes (chipkinds.cpp holds the entries and what each key
// means). The description reader (busdescription.h) and its messages read
// the kinds and their keys only from here.

#include "sim/simchip.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One KEY=VALUE a kind takes on its description line.
struct ChipKey {
    const char *name; // as written, in lower case
    // Sets the value on a freshly made chip of the kind; returns the German
    // reason for refusing the value, empty when it was taken.
    QString (*apply)(SimChip &chip, const QString &value);
};

struct ChipKind {
    const char *partName;               // as a description spells it, "PCF8574"
    std::unique_ptr<SimChip> (*make)(); // a chip at its power-on values
    std::vector<ChipKey> keys;          // in the order a message lists them

    // KEY=VALUE on a chip of this kind (key in lower case); the German
    // refusal, empty when taken. An unknown key is refused naming the known.
    QString apply(SimChip &chip, const QString &key, const QString &value) const;
};

// Every kind, in the order a message lists them.
const std::vector<ChipKind> &chipKinds();
// The kind of this part name, in any case; null for none.
const ChipKind *findChipKind(const QString &partName);
// "PCF8574, PCF8591, ...": the part names as a message lists them.
QString chipKindList();
