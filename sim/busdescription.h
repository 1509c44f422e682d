#pragma once
// The bus description files of --simulate=FILE: which simulated chips sit
// at which addresses, their starting values, and faults. The format is
// described at the top of busdescription.cpp.

#include <QString>
#include <cstdint>
#include <optional>

class SimulatedBus;
enum class AdapterKind : uint8_t;

// Builds what the text describes onto bus. Returns an empty string, or the
// German reason for refusing it, beginning with "Zeile N: ". On refusal the
// bus may hold the chips of the lines before.
QString applyBusDescription(SimulatedBus &bus, const QString &text);

// The same for a file; a refusal names the file and the line.
QString loadBusDescription(SimulatedBus &bus, const QString &path);

// The default bus of --simulate, in this format.
QString defaultBusDescription();

// The kinds of adapter a description names (direct, live, cached, frozen,
// cdc): a kind's name, the kind a name gives (in any case), and all names
// joined by ", ".
QString adapterName(AdapterKind kind);
std::optional<AdapterKind> adapterNamed(const QString &name);
QString adapterNameList();
