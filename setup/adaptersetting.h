#pragma once
// Where the adapter's wiring comes from, one rule for every program: the
// --wiring option given on the command line wins; otherwise the wiring
// stored in QUORAN.ini's own section [Adapter] (key Wiring, in the form of
// --wiring); otherwise the default. The window writes the section only once
// the user has changed the wiring, so a file written after a plain run holds
// no such section.

#include "bus/adapter.h"

#include <QString>

class IniFileUpdate;
class TIniFile;

inline const QString kAdapterSection = QStringLiteral("Adapter");
inline const QString kWiringKey = QStringLiteral("Wiring");

struct WiringChoice {
    enum class Source { Option, Stored, Default };
    AdapterWiring wiring;
    Source source = Source::Default;
    // A stored wiring that cannot be read, in words; the default stands.
    QString problem;
};

// option: the --wiring text as given, already checked (busOptions); empty
// when not given.
WiringChoice chooseWiring(const QString &option, const TIniFile &ini);

// Writes the wiring into the [Adapter] section with the close's update.
void storeWiring(IniFileUpdate &update, const AdapterWiring &wiring);

// What a result says of a wiring other than the default, after the result
// itself: " (Verdrahtung: sda=rts,...)"; empty for the default, so every
// text stays as it is then.
QString wiringNote(const AdapterWiring &wiring);
