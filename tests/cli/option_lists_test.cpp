// The option lists written by hand beside the tables the programs parse by:
// the bash completion of brevatel-i2c and the README's table of the
// window's options name exactly the options the programs take. (The manual
// pages are held to the help, which the tables make.)

#include "app/options.h"
#include "cli/command.h"
#include "cli/i2ctool.h"
#include "setup/busoptions.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

namespace {

QString sourceFile(const char *path)
{
    QFile f(QStringLiteral(BREVATEL_SOURCE_DIR "/") + QLatin1String(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(f.readAll());
}

using Names = std::set<QString>;

// How an option is typed: "-v", "--port", "--simulate=" for a value that
// only follows "="; with its second name when asked.
Names forms(const KnownOption &o, bool withAlias)
{
    Names names{optionText(o.name)};
    if (withAlias && !o.alias.isEmpty())
        names.insert(optionText(o.alias));
    if (o.value == KnownOption::Value::Optional)
        names.insert(QStringLiteral("--%1=").arg(o.name));
    return names;
}

Names forms(const KnownOptions &options, bool withAlias)
{
    Names names;
    for (const KnownOption &o : options)
        names.merge(forms(o, withAlias));
    return names;
}

Names valued(const KnownOptions &options)
{
    Names names;
    for (const KnownOption &o : options) {
        if (o.value == KnownOption::Value::Required)
            names.insert(optionText(o.name));
    }
    return names;
}

std::string joined(const Names &names)
{
    return QStringList(names.begin(), names.end()).join(QLatin1Char(' ')).toStdString();
}

Names words(const QString &text, const QRegularExpression &separator)
{
    const QStringList list = text.split(separator, Qt::SkipEmptyParts);
    return Names(list.begin(), list.end());
}

// Every bus option of the table is named (as the help shows it), and every
// name is one the program takes.
void expectNamesTheOptions(const Names &named, const KnownOptions &taken)
{
    for (const QString &option : forms(busKnownOptions(), false))
        EXPECT_TRUE(named.count(option)) << "missing " << option.toStdString();
    const Names known = forms(taken, true);
    for (const QString &option : named)
        EXPECT_TRUE(known.count(option)) << "not an option: " << option.toStdString();
}

TEST(OptionLists, TheCompletionOffersTheOptionsBrevatelI2cTakes)
{
    const QString script = sourceFile("dist/brevatel-i2c.bash-completion");
    const KnownOptions global = i2cToolOptions();

    const QRegularExpressionMatch busList = QRegularExpression(QStringLiteral("local bus_options='([^']*)'")).match(script);
    ASSERT_TRUE(busList.hasMatch());
    const Names offered = words(busList.captured(1), QRegularExpression(QStringLiteral(" ")));
    expectNamesTheOptions(offered, global);
    EXPECT_EQ(joined(offered), joined(forms(global, true))) << "each option the program takes before the command";

    // The options whose value the completion skips when it looks for the
    // command, then for the command's arguments.
    KnownOptions commandOptions;
    for (auto group : {busCommands(), registerCommands(), eepromCommands(), chipCommands()}) {
        for (const Command &c : group) {
            for (const OptionSpec &o : c.options)
                commandOptions.push_back({QLatin1String(o.name), {},
                                          o.valueName ? KnownOption::Value::Required : KnownOption::Value::None});
        }
    }
    const QRegularExpression skipped(QStringLiteral("\\n *([-a-z |]+)\\) \\(\\(i\\+\\+\\)\\) ;;"));
    const QRegularExpression bar(QStringLiteral(" \\| "));
    auto it = skipped.globalMatch(script);
    ASSERT_TRUE(it.hasNext());
    EXPECT_EQ(joined(words(it.next().captured(1), bar)), joined(valued(global))) << "before the command";
    ASSERT_TRUE(it.hasNext());
    EXPECT_EQ(joined(words(it.next().captured(1), bar)), joined(valued(commandOptions))) << "after the command";

    // Each option that takes a value has its branch for the value.
    const QString values = script.section(QStringLiteral("case $prev in\n"), 1).section(QStringLiteral("\n    esac"), 0, 0);
    Names branches;
    for (auto m = QRegularExpression(QStringLiteral("\\n {8}([-a-z |]+)\\)")).globalMatch(QLatin1Char('\n') + values);
         m.hasNext();)
        branches.merge(words(m.next().captured(1), bar));
    Names expected = valued(global);
    expected.merge(valued(commandOptions));
    EXPECT_EQ(joined(branches), joined(expected));
}

TEST(OptionLists, TheReadmeTableNamesTheWindowsOptions)
{
    const QString readme = sourceFile("README.md");
    const QString table = readme.section(QStringLiteral("| Option | Meaning |\n|---|---|\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    ASSERT_FALSE(table.isEmpty());
    Names named;
    for (auto m = QRegularExpression(QStringLiteral("^\\| `(--?[a-z-]+=?)"), QRegularExpression::MultilineOption)
                      .globalMatch(table);
         m.hasNext();)
        named.insert(m.next().captured(1));
    expectNamesTheOptions(named, windowOptions());
    EXPECT_TRUE(named.count(QStringLiteral("--version")) && named.count(QStringLiteral("--help")));
}

TEST(OptionLists, TheWindowsSynopsisNamesEveryBusOption)
{
    const QString synopsis = usageText(QStringLiteral("brevatel")).section(QLatin1Char('\n'), 0, 0);
    for (const KnownOption &o : busKnownOptions())
        EXPECT_TRUE(synopsis.contains(QLatin1Char('[') + optionText(o.name)) || synopsis.contains(QLatin1String("| ") + optionText(o.name)))
            << o.name.toStdString();
}

} // namespace
