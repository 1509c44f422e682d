// Every example of brevatel-i2c in the README and the manual page, run as
// it stands against the simulated adapter: what it prints is what the
// documentation shows. The examples are read from the files themselves, so
// they cannot drift.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One "$ command" line and the lines shown after it.
struct Example {
    QString command;
    QString output;
};

// The examples of a file, block by block; each block runs in a folder of
// its own, its commands in turn (a later one may read what an earlier wrote).
using Blocks = std::vector<std::vector<Example>>;

QString fileText(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    return QString::fromUtf8(f.readAll());
}

Blocks examplesIn(const QStringList &lines, const QString &open, const QString &close)
{
    Blocks blocks;
    bool inside = false;
    for (const QString &line : lines) {
        if (!inside) {
            if (line == open) {
                inside = true;
                blocks.emplace_back();
            }
            continue;
        }
        if (line == close) {
            inside = false;
            continue;
        }
        if (line.startsWith(QLatin1String("$ ")))
            blocks.back().push_back({line.mid(2), QString()});
        else if (!blocks.back().empty())
            blocks.back().back().output += line + QLatin1Char('\n');
    }
    return blocks;
}

// The README's console blocks.
Blocks readmeExamples()
{
    return examplesIn(fileText(QStringLiteral(BREVATEL_SOURCE_DIR "/README.md")).split(QLatin1Char('\n')),
                      QStringLiteral("```console"), QStringLiteral("```"));
}

// The manual page's .EX blocks, with the escapes groff would print plainly.
Blocks manualExamples()
{
    QString text = fileText(QStringLiteral(BREVATEL_SOURCE_DIR "/dist/brevatel-i2c.1"));
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    text.replace(QLatin1String("\\(dq"), QLatin1String("\""));
    text.replace(QRegularExpression(QStringLiteral("\\\\f[BIRP]")), QString());
    return examplesIn(text.split(QLatin1Char('\n')), QStringLiteral(".EX"), QStringLiteral(".EE"));
}

void runExamples(const Blocks &blocks, const char *where)
{
    const bool sigrok = !QStandardPaths::findExecutable(QStringLiteral("sigrok-cli")).isEmpty();
    int run = 0;
    for (const auto &block : blocks) {
        QTemporaryDir dir;
        // "build/brevatel-i2c" as the README calls it, "brevatel-i2c" as
        // installed.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("build")));
        ASSERT_TRUE(QFile::link(QStringLiteral(BREVATEL_I2C_PROGRAM), dir.filePath(QStringLiteral("build/brevatel-i2c"))));
        // The README runs in the source folder, the manual page beside the
        // example bus descriptions.
        const QString examples = QStringLiteral(BREVATEL_SOURCE_DIR "/sim/examples");
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sim")));
        ASSERT_TRUE(QFile::link(examples, dir.filePath(QStringLiteral("sim/examples"))));
        for (const QString &name : QDir(examples).entryList(QDir::Files))
            ASSERT_TRUE(QFile::link(examples + QLatin1Char('/') + name, dir.filePath(name)));
        for (const Example &e : block) {
            SCOPED_TRACE(std::string(where) + ": $ " + e.command.toStdString());
            // Without --simulate an example reaches for a real port.
            if (e.command.contains(QLatin1String("brevatel-i2c")) && !e.command.contains(QLatin1String("--simulate")))
                continue;
            if (e.command.startsWith(QLatin1String("sigrok-cli")) && !sigrok)
                continue;
            QProcess shell;
            shell.setWorkingDirectory(dir.path());
            shell.setProcessChannelMode(QProcess::MergedChannels);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("build")) + QLatin1Char(':') + env.value("PATH"));
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
            shell.setProcessEnvironment(env);
            // A watch runs until Ctrl-C, which the example's user presses.
            const QString command = e.command.contains(QLatin1String("--watch"))
                                        ? QStringLiteral("timeout -s INT 0.7 ") + e.command
                                        : e.command;
            shell.start(QStringLiteral("bash"), {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), command});
            ASSERT_TRUE(shell.waitForFinished(20000));
            // As a terminal shows it: a CR before the line end is not seen.
            EXPECT_EQ(QString::fromUtf8(shell.readAll()).replace(QLatin1String("\r\n"), QLatin1String("\n")), e.output);
            ++run;
        }
    }
    EXPECT_GT(run, 3) << "no examples found";
}

TEST(Examples, TheReadmesAreWhatTheProgramPrints)
{
    runExamples(readmeExamples(), "README.md");
}

TEST(Examples, TheManualPagesAreWhatTheProgramPrints)
{
    runExamples(manualExamples(), "brevatel-i2c.1");
}

} // namespace
