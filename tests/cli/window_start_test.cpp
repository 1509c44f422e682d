// What the window program maps at start-up: its first window shows no plot,
// so neither Qt Charts nor the OpenGL libraries that come with it are
// loaded by then. The start-up mark that ends the program, for counting the
// start-up alone.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Starts a copy of the program with its files in dir, on the simulated
// adapter, offscreen, the start-up mark set to mark.
void startWindow(QProcess &window, const QTemporaryDir &dir, const QString &mark)
{
    const QString program = dir.filePath(QStringLiteral("brevatel"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVATEL_PROGRAM), program));
    for (const char *name : {"I2CDef.txt", "IOs.txt", BREVATEL_PLOTS_FILE})
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVATEL_BUILD_DIR "/") + name, dir.filePath(name)));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("BREVATEL_STARTUP_MARK"), mark);
    window.setProcessEnvironment(env);
    window.start(program, {QStringLiteral("--simulate")});
}
} // namespace

TEST(WindowStart, NoPlotsLibrariesBeforeAPlotIsShown)
{
    QTemporaryDir dir;
    QProcess window;
    ASSERT_NO_FATAL_FAILURE(startWindow(window, dir, QStringLiteral("1")));
    QByteArray out;
    while (!out.contains('\n') && window.waitForReadyRead(10000))
        out += window.readAllStandardOutput();
    ASSERT_TRUE(out.startsWith("shown ")) << out.toStdString();

    QFile maps(QStringLiteral("/proc/%1/maps").arg(window.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    window.terminate();
    ASSERT_TRUE(window.waitForFinished(10000));
    EXPECT_EQ(window.exitCode(), 0);
    EXPECT_TRUE(mapped.contains("libQt6Widgets")) << "the maps of the program itself";
    for (const char *library : {"libQt6Charts", "libQt6OpenGL", BREVATEL_PLOTS_FILE})
        EXPECT_FALSE(mapped.contains(library)) << library;
}

TEST(WindowStart, MarkedExitEndsRightAfterTheShownLineWithoutTheShutDown)
{
    QTemporaryDir dir;
    QProcess window;
    ASSERT_NO_FATAL_FAILURE(startWindow(window, dir, QStringLiteral("exit")));
    ASSERT_TRUE(window.waitForFinished(10000));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);
    EXPECT_TRUE(window.readAllStandardOutput().startsWith("shown "));
    // No close ran: no configuration written.
    EXPECT_FALSE(QDir(dir.path()).exists(QStringLiteral("QUORAN.ini")));
}
