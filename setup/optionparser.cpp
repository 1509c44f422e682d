/*
 * Parses a command line in one pass from left to right and stops at the first refusal, keeping
 * what was collected up to then. Each word is an argument, the end-of-options mark, a long option
 * or a group of single letters; options are looked up in the current table and recorded under
 * their known name. The first argument may swap that table, so the same option can be known before
 * it and unknown after it. Lookups in the result go by the known name, not by what was typed.
 */
#include "setup/optionparser.h"

namespace {
// Takes the name without its dashes; the first match in table order wins. The pointer leads into
// the table, so it must not be kept once the table is replaced.
const KnownOption *find(const KnownOptions &known, QStringView name)
{
    for (const KnownOption &o : known) {
        if (o.name == name || (!o.alias.isEmpty() && o.alias == name))
            return &o;
    }
    return nullptr;
}

QString missingValue(const KnownOption &o, const QString &typed)
{
    // The option's own text is used unchanged; just the general sentence names the option as
    // typed.
    return o.missingValue.isEmpty() ? QStringLiteral("%1 braucht einen Wert").arg(typed) : o.missingValue;
}
} // namespace

bool ParsedArguments::isSet(const QString &name) const
{
    for (const GivenOption &o : options) {
        if (o.name == name)
            return true;
    }
    return false;
}

QString ParsedArguments::value(const QString &name) const
{
    // Searched from the end, so of --port=A --port=B the value is B. A last one given without a
    // value yields empty, even if an earlier one had a value.
    for (auto it = options.rbegin(); it != options.rend(); ++it) {
        if (it->name == name)
            return it->value;
    }
    return {};
}

ParsedArguments parseArguments(const QStringList &args, const KnownOptions &known, const KnownAfterFirst &afterFirst)
{
    ParsedArguments parsed;
    KnownOptions current = known;
    bool optionsEnded = false;
    // Returns a copy of the result so far, with the refusal's place judged by whether an argument
    // has been seen.
    auto refuse = [&parsed](const QString &message) {
        parsed.error = message;
        parsed.errorAfterFirst = !parsed.positional.isEmpty();
        return parsed;
    };
    auto give = [&parsed](const KnownOption &o, const QString &typed, const QString &value, bool hasValue) {
        parsed.options.push_back({o.name, typed, value, hasValue, !parsed.positional.isEmpty()});
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // An empty word does not start with a dash, so it counts as an argument too.
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            parsed.positional << arg;
            if (parsed.positional.size() == 1 && afterFirst) {
                const std::optional<KnownOptions> next = afterFirst(arg);
                if (!next) {
                    // The remaining words are taken unparsed, even those that look like options.
                    parsed.positional << args.mid(i + 1);
                    return parsed;
                }
                // Replaces the table, not extends it: options that should stay known after the
                // first argument must be in the new one too.
                current = *next;
            }
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg.startsWith(QLatin1String("--"))) {
            const qsizetype equals = arg.indexOf(QLatin1Char('='));
            // Splits at the first equals sign: --log=a=b is the name "log" with the value "a=b".
            const QString name = arg.mid(2, equals < 0 ? -1 : equals - 2);
            const QString typed = QStringLiteral("--") + name;
            const KnownOption *o = find(current, name);
            if (!o)
                return refuse(QStringLiteral("unbekannte Option: %1").arg(typed));
            if (equals >= 0) {
                if (o->value == KnownOption::Value::None)
                    return refuse(QStringLiteral("%1 nimmt keinen Wert").arg(typed));
                // "--port=" passes here with an empty value marked as given; judging it is left to
                // the caller.
                give(*o, typed, arg.mid(equals + 1), true);
            } else if (o->value == KnownOption::Value::Required) {
                if (i + 1 == args.size())
                    return refuse(missingValue(*o, typed));
                // The next word is taken whatever it looks like: in "--log -v" the value is "-v".
                // Advancing i keeps it from being parsed again.
                give(*o, typed, args[++i], true);
            } else {
                // An optional value is not looked for in the next word, which stays an argument or
                // option of its own.
                give(*o, typed, QString(), false);
            }
            continue;
        }
        // Single letters, compacted: a letter that takes a value takes the
        // rest of the word, or else the next argument.
        for (qsizetype c = 1; c < arg.size(); ++c) {
            const QString typed = QStringLiteral("-") + arg[c];
            const KnownOption *o = find(current, QStringView(arg).mid(c, 1));
            if (!o)
                return refuse(QStringLiteral("unbekannte Option: %1").arg(typed));
            if (o->value != KnownOption::Value::Required) {
                give(*o, typed, QString(), false);
                continue;
            }
            if (c + 1 < arg.size())
                give(*o, typed, arg.mid(c + 1), true);
            else if (i + 1 < args.size())
                give(*o, typed, args[++i], true);
            else
                return refuse(missingValue(*o, typed));
            // The value used up the rest of the word, so no letters are left to read.
            break;
        }
    }
    return parsed;
}

QString optionText(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}
