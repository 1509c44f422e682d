// The window's command line through the one parser: the messages for refused
// arguments, the trace and log options, --version, and what is settled
// before a display is asked for.

#include "app/options.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(WindowCommandLine, RefusalsKeepTheirMessages)
{
    const struct {
        QStringList args;
        const char *error;
    } cases[] = {
        {{"--bogus"}, "unbekannte Option: --bogus"},
        {{"-x"}, "unbekannte Option: -x"},
        {{"extra"}, "unbekannte Option: extra"},
        {{"--port"}, "--port braucht ein Gerät, zum Beispiel /dev/ttyUSB0"},
        {{"--port="}, "--port braucht ein Gerät, zum Beispiel /dev/ttyUSB0"},
        {{"--port", ""}, "--port braucht ein Gerät, zum Beispiel /dev/ttyUSB0"},
        {{"--simulate="}, "--simulate= braucht einen Dateinamen"},
        {{"--simulate", "--port", "/dev/ttyUSB0"}, "--simulate und --port schließen einander aus"},
        {{"--trace"}, "--trace braucht einen Dateinamen"},
        {{"--log="}, "--log braucht einen Dateinamen"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        EXPECT_EQ(parseCommandLine(QStringList{"brevatel"} + c.args).error.toStdString(), c.error);
    }
}

TEST(WindowCommandLine, TraceLogVerboseAndVersion)
{
    const CommandLineResult r =
        parseCommandLine({"brevatel", "--simulate=bus.txt", "--trace", "bus.vcd", "--log=bus.log", "-v", "--version"});
    ASSERT_EQ(r.error, QString());
    EXPECT_TRUE(r.options.simulate);
    EXPECT_EQ(r.options.simulationFile, QStringLiteral("bus.txt"));
    EXPECT_EQ(r.options.trace, QStringLiteral("bus.vcd"));
    EXPECT_EQ(r.options.log, QStringLiteral("bus.log"));
    EXPECT_TRUE(r.options.verbose);
    EXPECT_TRUE(r.options.version);
    EXPECT_TRUE(usageText("brevatel").contains("--trace"));
}

QProcess *start(const QStringList &args, const QString &display = QString())
{
    auto *p = new QProcess;
    QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
    headless.remove(QStringLiteral("DISPLAY"));
    headless.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!display.isEmpty())
        headless.insert(QStringLiteral("DISPLAY"), display);
    headless.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p->setProcessEnvironment(headless);
    p->start(QStringLiteral(BREVATEL_PROGRAM), args);
    p->waitForFinished(30000);
    return p;
}

TEST(WindowCommandLine, VersionAndAnUncreatableTraceAreSettledWithoutADisplay)
{
    std::unique_ptr<QProcess> version(start({"--version"}));
    EXPECT_EQ(version->exitCode(), 0);
    const QString versionOut = QString::fromUtf8(version->readAllStandardOutput());
    EXPECT_TRUE(versionOut.startsWith("brevatel ")) << qPrintable(versionOut);
    EXPECT_TRUE(versionOut.contains("\nLizenz GPLv3+: GNU GPL Version 3 oder später")) << qPrintable(versionOut);

    std::unique_ptr<QProcess> trace(start({"--simulate", "--trace", "/nonexistent/dir/bus.vcd"}));
    EXPECT_EQ(trace->exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(trace->readAllStandardError()).contains("/nonexistent/dir/bus.vcd"));
}

// Over SSH, say: no display, or one that cannot be reached. One German line
// that says so and how to start, exit 1, and nothing of Qt's abort.
TEST(WindowCommandLine, WithoutADisplayOneLineSaysHowToStart)
{
    // A display number no X server here serves.
    int number = 977;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    const QString unreachable = QStringLiteral(":%1").arg(number);
    const struct {
        QString display;
        QStringList args;
        const char *says;
    } cases[] = {
        {QString(), {"--simulate"}, "keine Anzeige (DISPLAY ist nicht gesetzt)"},
        {QString(), {}, "keine Anzeige (DISPLAY ist nicht gesetzt)"},
        {unreachable, {"--simulate"}, "ist nicht erreichbar"},
        // Qt's own option: the check is Qt's, the line the same.
        {unreachable, {"-platform", "xcb", "--simulate"}, "ist nicht erreichbar"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.display + QLatin1Char(' ') + c.args.join(' ')));
        std::unique_ptr<QProcess> p(start(c.args, c.display));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 1);
        const QString err = QString::fromUtf8(p->readAllStandardError());
        const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("brevatel: "))) << err.toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.says))) << err.toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("xvfb-run brevatel --simulate"))) << err.toStdString();
        if (!c.display.isEmpty()) {
            EXPECT_TRUE(lines[0].contains(c.display)) << err.toStdString();
        }
    }
}

} // namespace
