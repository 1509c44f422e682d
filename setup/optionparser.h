#pragma once
// The one parser of both programs' command lines, in one pass over the
// arguments: the bus options wherever they stand, and for brevatel-i2c the
// command's own options after its name. QCommandLineParser knows neither an
// optional value (--simulate=FILE) nor where an option stood, so this takes
// its forms itself: --name, --name=VALUE, --name VALUE, -v, -ya (compacted
// single letters), "--" ending the options, "-" as an argument.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct KnownOption {
    enum class Value {
        None,     // a flag
        Required, // --name VALUE or --name=VALUE
        Optional, // only as --name=VALUE
    };
    KnownOption(QString name, QString alias = {}, Value value = Value::None, QString missingValue = {})
        : name(std::move(name)), alias(std::move(alias)), value(value), missingValue(std::move(missingValue))
    {
    }
    QString name;         // as isSet() asks for it: "port", "v"
    QString alias;        // a second name ("verbose" for "v"); may be empty
    Value value;
    QString missingValue; // the refusal of a value left out; empty: "--x braucht einen Wert"
};
using KnownOptions = std::vector<KnownOption>;

struct GivenOption {
    QString name;      // the known name (an alias given counts as it)
    QString typed;     // as typed, for messages: "--verbose", "-v"
    QString value;
    bool hasValue = false;
    bool afterFirst = false; // after the first argument (brevatel-i2c's command)
};

struct ParsedArguments {
    std::vector<GivenOption> options; // in the order given
    QStringList positional;
    QString error;             // the refusal, in German; empty when parsed
    bool errorAfterFirst = false;

    bool isSet(const QString &name) const;
    // The value given last; empty when none.
    QString value(const QString &name) const;
};

// What is known after the first argument, given the argument; nullopt ends
// the parse there, the rest taken as arguments (a command that is unknown).
using KnownAfterFirst = std::function<std::optional<KnownOptions>(const QString &first)>;

// args without the program's name. The options known before the first
// argument are known; from it on, afterFirst's (when given).
ParsedArguments parseArguments(const QStringList &args, const KnownOptions &known,
                               const KnownAfterFirst &afterFirst = {});

// An option's name as typed: "-v" for a single letter, "--port" otherwise.
QString optionText(const QString &name);
