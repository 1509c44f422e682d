// SIGTERM and SIGINT in the middle of the window's start-up scan, on the
// slow example adapter (0.5 ms a line call): the scan ends after the probe
// in progress, and the program ends as after closing the window, with
// exit code 0, QUORAN.ini written and the log complete.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class WindowSignals : public ::testing::TestWithParam<int> {};

TEST_P(WindowSignals, EndTheStartUpScanAsAClose)
{
    // A copy of the program in a folder of its own keeps its files there.
    QTemporaryDir dir;
    const QString program = dir.filePath("brevatel");
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVATEL_PROGRAM), program));
    for (const char *name : {"I2CDef.txt", "IOs.txt"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVATEL_BUILD_DIR "/") + name, dir.filePath(name)));

    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    window.setProcessEnvironment(env);
    window.setReadChannel(QProcess::StandardError);
    const QString log = dir.filePath("bus.log");
    window.start(program, {QStringLiteral("--simulate=" BREVATEL_SOURCE_DIR "/sim/examples/usb-adapter.bus"),
                           QStringLiteral("--log"), log, QStringLiteral("-v")});
    ASSERT_TRUE(window.waitForStarted());

    // -v shows each transfer as it ends: the signal comes once the scan's
    // probes are under way.
    QByteArray verbose;
    while (!verbose.contains("START / 0x01 R NACK / STOP\n") && window.state() == QProcess::Running) {
        window.waitForReadyRead(1000);
        verbose += window.readAllStandardError();
    }
    ASSERT_EQ(::kill(pid_t(window.processId()), GetParam()), 0);
    ASSERT_TRUE(window.waitForFinished(10000));
    verbose += window.readAllStandardError();

    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Complete: every transfer made, the last one with its stop, and the
    // same as -v saw; the scan ended well before its 256 probes.
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_TRUE(lines[lines.size() - 2].endsWith("/ STOP"));
    EXPECT_LT(lines.size(), 200);
    for (const QByteArray &line : lines)
        EXPECT_TRUE(verbose.contains(line + '\n')) << line.toStdString();
    QFile config(dir.filePath("QUORAN.ini"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(config.readAll().contains("[ADDA]"));
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowSignals, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto &info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

} // namespace
