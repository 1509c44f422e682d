#pragma once
// One command of brevatel-i2c: its table entry (name, options, arguments,
// help) and what its run is handed (the parsed options and arguments, the
// address parsed once, where its words go).

#include "chips/transfer.h"
#include "cli/toolio.h"
#include "setup/optionparser.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class DelayedProgress;
class I2CBus;
class ProgressView;

// The name every message of the program begins with.
inline const QString kProgram = QStringLiteral("brevatel-i2c");

// Exit codes, as the README documents them.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;   // the bus or a chip failed
constexpr int kExitRefused = 2;  // the command line was refused
constexpr int kExitInterrupted = 130; // Ctrl-C: 128 + SIGINT, as a shell reports it

// One option a command takes.
struct OptionSpec {
    const char *name;      // "y" or "size"; one letter is a short option
    const char *valueName; // the value's name in the usage; nullptr for a flag
    const char *help;      // its line in the command's help
};

// Options several commands share. Every command takes -y, as scripts
// written for the Linux tools pass it; those that ask nothing ignore it.
inline constexpr OptionSpec kYesOption{"y", nullptr, "schreibt ohne zu fragen"};
inline constexpr OptionSpec kYesTakenOption{"y", nullptr, "fragt ohnehin nicht (angenommen wie bei den Linux-I2C-Werkzeugen)"};
inline constexpr OptionSpec kForceOption{"f", nullptr, "erlaubt auch Adressen außerhalb der Art des Bausteins"};
inline constexpr OptionSpec kAllOption{"a", nullptr, "erlaubt auch die Adressen 0x00 bis 0x07 und 0x78 bis 0x7f"};

struct Run;

// The chip kind a command talks to, for the addresses it accepts without -f:
// its writes (a register pointer, a control byte) would change the state of
// another kind of chip.
struct ChipKind {
    const char *name; // "LM75"
    std::span<const chips::AddressRange> addresses;
};

struct Command {
    const char *name;
    const char *arguments; // the positional arguments in the usage: "ADR [REG]"
    const char *summary;
    std::span<const OptionSpec> options;
    int minArgs;
    int maxArgs;         // -1: any number
    int addressArgument; // the index of ADR among the arguments; -1: none
    int (*run)(Run &);
    const ChipKind *kind; // nullptr: any address

    // "get [-a] ADR [REG]"
    QString synopsis() const;
    bool takes(const QString &option) const;
};

// The hint for a bus number where the Linux tools take one (i2cget 1 0x50).
QString busNumberHint();

// The commands in the order of the help, by group.
std::span<const Command> busCommands();      // cable, detect
std::span<const Command> registerCommands(); // get, set, dump, transfer
std::span<const Command> eepromCommands();   // eeprom
std::span<const Command> chipCommands();     // temp, adc, dac, lcd, io

// One command's run.
struct Run {
    const Command &command;
    ToolIo &io;
    const ParsedArguments &parser; // the command line, parsed once
    I2CBus &bus; // the run's own bus, open on COM1
    QStringList args;
    chips::I2cAddress address; // ADR, when the command takes one
    bool yes = false;
    bool all = false;
    // The bus check and its message; 0 when the bus may be used.
    std::function<int()> busCheck;
    bool busChecked = false;
    // The reason of the port's first failed line call; empty while none failed.
    std::function<QString()> portFault;
    // The trace or the log could not be written on the way and stopped the
    // work: that stop is no Ctrl-C, and its message comes at the end.
    bool recordingFailed = false;
    // What the command prints, held back until publish().
    QString pending = {};
    QTextStream pendingStream{&pending};

    // Standard output, as far as the bus can be trusted: see publish().
    QTextStream &out() { return pendingStream; }
    bool isSet(const char *option) const;
    QString value(const char *option) const;

    // The bus check, once, before a command's first transaction: after its
    // arguments were checked and its question answered, so that a refused
    // command line or a "no" sends nothing. 0, or the exit code of a bus
    // that must not be used (its message given).
    int ensureBus();
    // 0 when every line call of the port went through; else the exit code
    // with the port's reason given. Levels read after a failed call are no
    // data: nothing is printed or stored from them.
    int trustBus() const;
    // Passes what out() gathered to standard output once trustBus() allows;
    // drops it otherwise. 0, or trustBus()'s code, or kExitFailed with the
    // message when standard output cannot be written.
    int publish();

    // The message and the command's usage on standard error; kExitRefused.
    int usage(const QString &message) const;
    // The message on standard error; kExitFailed. After a failed line call
    // the port's reason instead, which alone is true: the message was made
    // from levels that were no data.
    int fail(const QString &message) const;
    // A message on standard error that is no failure (what the cable test
    // found about a bus that works).
    void note(const QString &message) const;
    // kExitInterrupted after a stop requested from outside (kExitFailed,
    // without a word, after recordingFailed).
    int interrupted() const;
    // The outcome of a transaction with address that did not go through:
    // interrupted, or the byte that was not acknowledged (fail).
    int failed(const chips::Outcome &outcome, const std::vector<uint8_t> &data = {}) const;

    // The addresses a command takes: 0x08 to 0x77, all with -a.
    chips::AddressRange allowed() const;
    // An address in the allowed range (and in the command's chip kind's,
    // unless -f); nullopt with *code set once the usage message was given.
    std::optional<chips::I2cAddress> parseAddress(const QString &text, int *code) const;
    std::optional<uint8_t> byte(const QString &text, const QString &what, int *code) const;
    // Writes go ahead with -y; on a terminal the user is asked; without a
    // terminal they are refused. The exit code when they may not.
    std::optional<int> refuseWrite(const QString &what) const;
    // The register pointer a read writes first (get ADR REG, dump), asked
    // for as a write: a chip without registers takes it for its state.
    std::optional<int> refusePointer(int first, int last) const;
    // After a read: a chip that vanished in its middle read as 0xFF from
    // there on, so its values count only while it still acknowledges its
    // address (one probe). 0, or kExitFailed with the message given.
    int confirmAnswering() const;
};

// The progress of long work on standard error, when that is a terminal and
// the work lasts longer than kProgressDelay: "Lese EEPROM … 37 %".
class TerminalProgress {
public:
    TerminalProgress(const ToolIo &io, const QString &caption);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    // For the chip layer's counts; empty when nothing is shown.
    chips::Progress counts();
    // Whole percentages.
    void percent(int p);

private:
    std::unique_ptr<ProgressView> m_view;
    std::unique_ptr<DelayedProgress> m_delayed;
};
