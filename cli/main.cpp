// brevatel-i2c: the bus from the command line (cli/i2ctool.h). No window, no
// display: Qt Core only.

#include "cli/i2ctool.h"
#include "files/filesfolder.h"

#include <QCoreApplication>
#include <QTextStream>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace {
std::atomic<bool> g_interrupted{false};

void interrupted(int)
{
    g_interrupted = true;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);

    // Ctrl-C ends temp --watch after the running read, so the trace and the
    // log are still completed and stored.
    std::signal(SIGINT, interrupted);
    std::signal(SIGTERM, interrupted);

    ToolIo io;
    io.out = &out;
    io.err = &err;
    io.terminal = ::isatty(0) && ::isatty(2);
    io.readLine = [&in] { return in.readLine(); };
    // The window's I2CDef.txt (files/filesfolder.h).
    io.definitionsFile = filesFolder() + QStringLiteral("I2CDef.txt");
    io.waitSecond = [] {
        for (int i = 0; i < 20 && !g_interrupted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !g_interrupted.load();
    };
    return runI2cTool(QCoreApplication::arguments(), io);
}
