// The window program as its user runs it. SIGTERM and SIGINT in the middle
// of the start-up scan, on the slow example adapter (0.5 ms a line call):
// the scan ends after the probe in progress, and the program ends as after
// closing the window, with exit code 0, QUORAN.ini written and the log
// complete.

#include "tests/common/filebytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// A copy of the program in a folder of its own, which keeps its files there;
// its path.
QString copyProgram(const QTemporaryDir &dir)
{
    const QString program = dir.filePath("brevatel");
    EXPECT_TRUE(QFile::copy(QStringLiteral(BREVATEL_PROGRAM), program));
    for (const char *name : {"I2CDef.txt", "IOs.txt"})
        EXPECT_TRUE(QFile::copy(QStringLiteral(BREVATEL_BUILD_DIR "/") + name, dir.filePath(name)));
    return program;
}

// The window offscreen, its standard error to be read.
void prepare(QProcess &window)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    window.setProcessEnvironment(env);
    window.setReadChannel(QProcess::StandardError);
}

// Standard error as it comes, until it holds text or the program ends.
QByteArray errorUntil(QProcess &window, const QByteArray &text)
{
    QByteArray err;
    while (!err.contains(text) && window.state() == QProcess::Running) {
        if (!window.waitForReadyRead(5000))
            break;
        err += window.readAllStandardError();
    }
    return err;
}

class WindowSignals : public ::testing::TestWithParam<int> {};

TEST_P(WindowSignals, EndTheStartUpScanAsAClose)
{
    QTemporaryDir dir;
    const QString program = copyProgram(dir);
    QProcess window;
    prepare(window);
    const QString log = dir.filePath("bus.log");
    window.start(program, {QStringLiteral("--simulate=" BREVATEL_SOURCE_DIR "/sim/examples/usb-adapter.bus"),
                           QStringLiteral("--log"), log, QStringLiteral("-v")});
    ASSERT_TRUE(window.waitForStarted());

    // -v shows each transfer as it ends: the signal comes once the scan's
    // probes are under way.
    QByteArray verbose = errorUntil(window, "START / 0x01 R NACK / STOP\n");
    ASSERT_TRUE(verbose.contains("START / 0x01 R NACK / STOP\n")) << verbose.toStdString();
    ASSERT_EQ(::kill(pid_t(window.processId()), GetParam()), 0);
    ASSERT_TRUE(window.waitForFinished(10000));
    verbose += window.readAllStandardError();

    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);
    const QList<QByteArray> lines = fileBytes(log).split('\n');
    // Complete: every transfer made, the last one with its stop, and the
    // same as -v saw; the scan ended well before its 256 probes.
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_TRUE(lines[lines.size() - 2].endsWith("/ STOP"));
    EXPECT_LT(lines.size(), 200);
    for (const QByteArray &line : lines)
        EXPECT_TRUE(verbose.contains(line + '\n')) << line.toStdString();
    EXPECT_TRUE(fileBytes(dir.filePath("QUORAN.ini")).contains("[ADDA]"));
}

// QUORAN.ini cannot be written at the close a signal asks for: no message
// box could be read any more, so the message goes to standard error, and the
// program does not end as if all went well.
TEST(WindowSignalsAtAFileSizeLimit, AFailedIniWriteIsToldOnStandardErrorAndEndsWithOne)
{
    QTemporaryDir dir;
    const QString program = copyProgram(dir);
    QProcess window;
    prepare(window);
    window.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{0, 0};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    window.start(program, {QStringLiteral("--simulate=" BREVATEL_SOURCE_DIR "/sim/examples/usb-adapter.bus"),
                           QStringLiteral("-v")});
    ASSERT_TRUE(window.waitForStarted());
    QByteArray err = errorUntil(window, "START / 0x01 R NACK / STOP\n");
    ASSERT_TRUE(err.contains("START / 0x01 R NACK / STOP\n")) << err.toStdString();
    ASSERT_EQ(::kill(pid_t(window.processId()), SIGTERM), 0);
    ASSERT_TRUE(window.waitForFinished(10000));
    err += window.readAllStandardError();

    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 1);
    const QString ini = QDir(dir.path()).filePath(QStringLiteral("QUORAN.ini"));
    EXPECT_TRUE(err.contains("brevatel: In " + ini.toUtf8() + " kann nicht geschrieben werden\n"))
        << err.toStdString();
    EXPECT_FALSE(QFile::exists(ini));
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowSignals, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto &info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

} // namespace

namespace {

// The disk fills up while the window's trace records the start-up scan: the
// trace stops with its message and leaves the old trace as it was, and the
// work goes on (the log holds the whole scan); at the end the program names
// the failure once more.
TEST(WindowTrace, AFullDiskStopsTheTraceAndTheWorkGoesOn)
{
    QTemporaryDir dir;
    const QString program = copyProgram(dir);
    const QString trace = dir.filePath("bus.vcd");
    const QByteArray old = "an older trace\n";
    {
        QFile f(trace);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }

    QProcess window;
    prepare(window);
    // The scan's trace is some 100 kB; the log and QUORAN.ini fit.
    window.setChildProcessModifier([] {
        const rlimit limit{80 * 1024, 80 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    const QString log = dir.filePath("bus.log");
    window.start(program, {QStringLiteral("--simulate"), QStringLiteral("--trace"), trace, QStringLiteral("--log"), log,
                           QStringLiteral("-v")});
    ASSERT_TRUE(window.waitForStarted());
    // The last transfer is told once the next begins or the port closes.
    QByteArray err = errorUntil(window, "START / 0xFE W NACK / STOP\n");
    ASSERT_TRUE(err.contains("START / 0xFE W NACK / STOP\n")) << err.toStdString();
    ASSERT_EQ(::kill(pid_t(window.processId()), SIGTERM), 0);
    ASSERT_TRUE(window.waitForFinished(10000));
    err += window.readAllStandardError();

    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);
    EXPECT_TRUE(err.contains("brevatel: In " + trace.toUtf8() + " kann nicht geschrieben werden: " +
                             QByteArray(std::strerror(EFBIG)) + '\n'))
        << err.toStdString();
    EXPECT_EQ(fileBytes(trace), old);
    EXPECT_EQ(fileBytes(log).count('\n'), 257); // the cable test and 256 probes
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"brevatel", "bus.log", "bus.vcd", "I2CDef.txt", "IOs.txt", "QUORAN.ini"}));
}

} // namespace
