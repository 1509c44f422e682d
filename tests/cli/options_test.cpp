// The command line: the options beyond the default run on COM1, and what the
// program does with bad ones.

#include "app/options.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(CommandLine, Options)
{
    const struct {
        QStringList args;
        bool simulate;
        QString file;
        QString port;
        bool help;
        bool refused;
    } cases[] = {
        {{}, false, {}, {}, false, false},
        {{"--simulate"}, true, {}, {}, false, false},
        {{"--simulate=bus.txt"}, true, "bus.txt", {}, false, false},
        {{"--port", "/dev/ttyUSB0"}, false, {}, "/dev/ttyUSB0", false, false},
        {{"--port=/dev/ttyUSB1"}, false, {}, "/dev/ttyUSB1", false, false},
        {{"--help"}, false, {}, {}, true, false},
        {{"-h"}, false, {}, {}, true, false},
        {{"--port"}, false, {}, {}, false, true},
        {{"--port="}, false, {}, {}, false, true},
        {{"--simulate="}, true, {}, {}, false, true},
        {{"--bogus"}, false, {}, {}, false, true},
        {{"extra"}, false, {}, {}, false, true},
        {{"--simulate", "--port", "/dev/ttyUSB0"}, true, {}, "/dev/ttyUSB0", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        const CommandLineResult r = parseCommandLine(QStringList{"brevatel"} + c.args);
        EXPECT_EQ(!r.error.isEmpty(), c.refused) << qPrintable(r.error);
        if (c.refused)
            continue;
        EXPECT_EQ(r.options.simulate, c.simulate);
        EXPECT_EQ(r.options.simulationFile, c.file);
        EXPECT_EQ(r.options.port, c.port);
        EXPECT_EQ(r.options.help, c.help);
    }
}

// The one pass over the arguments: a value only after "=" for an optional
// one, compacted letters, "--", and the options known from the first
// argument on (a command's own) or the parse ended there (an unknown one).
TEST(CommandLine, OnePassOverTheArguments)
{
    KnownOptions before = busKnownOptions();
    before.push_back({QStringLiteral("h"), QStringLiteral("help")});
    before.push_back({QStringLiteral("version")});
    const auto after = [before](const QString &first) -> std::optional<KnownOptions> {
        if (first != QLatin1String("cmd"))
            return std::nullopt;
        KnownOptions known(before.begin(), before.end() - 1);
        known.push_back({QStringLiteral("size"), {}, KnownOption::Value::Required});
        known.push_back({QStringLiteral("y")});
        return known;
    };
    const struct {
        QStringList args;
        const char *options; // name=value as typed, ^ after the first argument
        const char *positional;
        const char *error;   // ^ after the first argument
    } cases[] = {
        {{"--port", "x", "cmd", "--size", "3", "a", "--log=l"}, "--port=x --size=3^ --log=l^", "cmd a", ""},
        {{"--simulate=f.txt", "--simulate"}, "--simulate=f.txt --simulate", "", ""},
        {{"--simulate", "f.txt"}, "--simulate", "f.txt", ""},
        {{"--port", "--trace"}, "--port=--trace", "", ""},
        {{"--verbose", "-hv"}, "--verbose -h -v", "", ""},
        {{"cmd", "-yv", "-", "--", "--size"}, "-y^ -v^", "cmd - --size", ""},
        {{"other", "--size", "3"}, "", "other --size 3", ""},
        {{"-vy", "cmd"}, "-v", "", "unbekannte Option: -y"},
        {{"--size", "3", "cmd"}, "", "", "unbekannte Option: --size"},
        {{"cmd", "--version"}, "", "cmd", "^unbekannte Option: --version"},
        {{"--port"}, "", "", "--port braucht ein Gerät, zum Beispiel /dev/ttyUSB0"},
        {{"cmd", "--size"}, "", "cmd", "^--size braucht einen Wert"},
        {{"--help=x"}, "", "", "--help nimmt keinen Wert"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        const ParsedArguments parsed = parseArguments(c.args, before, after);
        QStringList options;
        for (const GivenOption &o : parsed.options)
            options << o.typed + (o.hasValue ? QLatin1Char('=') + o.value : QString()) + (o.afterFirst ? "^" : "");
        EXPECT_EQ(options.join(' '), QLatin1String(c.options));
        EXPECT_EQ(parsed.positional.join(' '), QLatin1String(c.positional));
        EXPECT_EQ((parsed.errorAfterFirst ? "^" : "") + parsed.error, QString::fromUtf8(c.error));
    }
}

struct ProgramRun {
    int code;
    QString out;
    QString err;
};

ProgramRun runProgram(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral(BREVATEL_PROGRAM));
    p.setArguments(args);
    p.start();
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(CommandLine, HelpPrintsTheUsageAndBadOptionsExitWithTwo)
{
    const ProgramRun help = runProgram({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--simulate")) << qPrintable(help.out);
    EXPECT_TRUE(help.out.contains("--port")) << qPrintable(help.out);

    for (const QStringList &bad : {QStringList{"--bogus"}, QStringList{"--port"}}) {
        const ProgramRun r = runProgram(bad);
        EXPECT_EQ(r.code, 2) << qPrintable(bad.join(' '));
        EXPECT_TRUE(r.err.contains("Aufruf:")) << qPrintable(r.err);
    }
}

TEST(CommandLine, WhatNeedsNoWindowWorksWithoutADisplay)
{
    QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
    headless.remove(QStringLiteral("DISPLAY"));
    headless.remove(QStringLiteral("WAYLAND_DISPLAY"));
    headless.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    EXPECT_EQ(runProgram({"--help"}, headless).code, 0);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.bus"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("LM75 0x9E temperature=warm\n");
    f.close();
    const ProgramRun refused = runProgram({"--simulate=" + file}, headless);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Zeile 1"))) << qPrintable(refused.err);
}

} // namespace
