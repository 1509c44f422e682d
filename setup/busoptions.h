#pragma once
// The options both programs take for the bus, and putting the bus they
// choose behind COM1: the simulated adapter or a device, watched by the
// waveform trace and the transfer log when asked for.

#include "port/ports.h"
#include "setup/optionparser.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class FileError;
class FileSink;
class I2CBus;
class LineObserver;
class SimulatedBus;

struct BusOptions {
    bool simulate = false;   // the simulated adapter on COM1, no real port
    QString simulationFile;  // --simulate=FILE: the bus it describes
    QString port;            // --port DEVICE: DEVICE stands for COM1
    QString trace;           // --trace FILE.vcd
    QString log;             // --log FILE
    bool verbose = false;    // -v: the transfer log on standard error
    QString wiring;          // --wiring LEITUNGEN, as given (bus/adapter.h's form); checked
};

// One bus option: its name (null: a help line only), a second name, whether
// it takes a value, what a value left out is told, and its help lines. The
// parser, the help and the tests that hold the manual pages, the completion
// and the README to it all read this one table.
struct BusOptionEntry {
    const char *name;
    const char *alias;
    KnownOption::Value value;
    const char *missingValue; // UTF-8, for a value left out or given empty; null for a flag
    const char *usage;        // UTF-8
};
std::span<const BusOptionEntry> busOptionTable();

// The options of busOptionTable() for the parser (--simulate[=FILE], --port
// DEVICE, --wiring LEITUNGEN, --trace FILE, --log FILE, -v).
KnownOptions busKnownOptions();
// The bus options given, wherever they stand. *error is set for the first
// that lacks its value or contradicts one given before; *errorAfterFirst
// (when asked) says whether that one stood after the first argument.
BusOptions busOptions(const ParsedArguments &parsed, QString *error, bool *errorAfterFirst = nullptr);
// Why these options cannot go together (--simulate with --port); empty
// when they can.
QString conflictingBusOptions(const BusOptions &options);

// The usage lines of the bus options, for both programs' help.
QString busOptionsUsage();

// What setUpBus installed, to be ended after Close_COM.
class BusSetup {
public:
    BusSetup() = default;
    BusSetup(const BusSetup &) = delete;
    BusSetup &operator=(const BusSetup &) = delete;
    ~BusSetup();
    // Ends the trace and the log, which span the whole run over any reopening
    // of the port, writes back the simulated EEPROMs' image files, and puts
    // the previous port map back. Call it after
    // Close_COM. The problems found in storing them, one line each for a
    // terminal, with the system's reason.
    QStringList finish();
    // Called when a trace's or log's file cannot be written on the way and
    // its recording stops: the message, the system's reason as its detail;
    // finish() names it again.
    void setFailureHandler(std::function<void(const FileError &)> handler) { m_failed = std::move(handler); }

private:
    friend QString setUpBus(I2CBus &, const BusOptions &, BusSetup &, std::shared_ptr<SimulatedBus>,
                            std::function<void(const QString &)>);
    std::vector<std::shared_ptr<LineObserver>> m_observers;
    std::unique_ptr<PortMap> m_previous;
    I2CBus *m_bus = nullptr; // whose map m_previous was; outlives this
    bool m_replaced = false;
    std::shared_ptr<SimulatedBus> m_simulation; // its EEPROMs' image files are stored at the end
    const FileSink *m_traceFile = nullptr;      // the trace's, which m_observers keeps alive
    std::function<void(const FileError &)> m_failed;
};

// Puts the bus the options choose behind bus's COM1 (its wiring set first:
// the trace and the log decode the lines by it) (the simulated adapter, a
// device, or the port map as it is), with the trace and the log watching
// it. The German reason when it cannot (a refused bus description, a trace
// or log file that cannot be created, with the system's reason). simulation stands in for the default
// simulated bus of --simulate (tests); verbose takes the -v lines (standard
// error when empty).
QString setUpBus(I2CBus &bus, const BusOptions &options, BusSetup &setup, std::shared_ptr<SimulatedBus> simulation = nullptr,
                 std::function<void(const QString &)> verbose = {});
