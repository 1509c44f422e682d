#pragma once
// The bus description files of --simulate=FILE: which simulated chips sit
// at which addresses, their starting values, and faults. The format is
// described at the top of busdescription.cpp.

#include <QString>

class SimulatedBus;

// Builds what the text describes onto bus. Returns an empty string, or the
// German reason for refusing it, beginning with "Zeile N: ". On refusal the
// bus may hold the chips of the lines before.
QString applyBusDescription(SimulatedBus &bus, const QString &text);

// The same for a file; a refusal names the file and the line.
QString loadBusDescription(SimulatedBus &bus, const QString &path);

// The default bus of --simulate, in this format.
QString defaultBusDescription();
