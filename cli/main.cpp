// brevatel-i2c: the bus from the command line (cli/i2ctool.h). No window, no
// display: Qt Core only.

#include "chips/transfer.h"
#include "cli/i2ctool.h"
#include "files/filesfolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <cerrno>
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
// Ctrl-C and SIGTERM stop the command after the byte in progress; the
// transfer ends with a stop, the trace and the log are still completed.
void interrupted(int)
{
    chips::requestStop();
}

void stopOnSignals()
{
#ifdef Q_OS_WIN
    std::signal(SIGINT, interrupted);
    std::signal(SIGTERM, interrupted);
#else
    // Without SA_RESTART, so that a question waiting for its answer gives up.
    struct sigaction action = {};
    action.sa_handler = interrupted;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}
} // namespace

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // At a file size limit a write fails (EFBIG) and is reported with the
    // file's name, the old file kept, instead of the signal ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QCoreApplication app(argc, argv);

    QTextStream out(stdout);
    QTextStream err(stderr);
#ifdef Q_OS_WIN
    QTextStream in(stdin);
#endif

    stopOnSignals();

    ToolIo io;
    io.out = &out;
    io.err = &err;
    io.terminal = ::isatty(0) && ::isatty(2);
    io.progressTerminal = ::isatty(2);
#ifdef Q_OS_WIN
    io.readLine = [&in] { return in.readLine(); };
#else
    // Read by hand: Qt's reads go on after a signal, and Ctrl-C at the
    // question must end the wait for the answer.
    io.readLine = [] {
        QByteArray line;
        char c = 0;
        for (;;) {
            const ssize_t n = ::read(0, &c, 1);
            if (n == 1 && c != '\n') {
                line += c;
                continue;
            }
            if (n < 0 && errno == EINTR && !chips::stopRequested())
                continue;
            return QString::fromLocal8Bit(line);
        }
    };
#endif
    // The window's I2CDef.txt (files/filesfolder.h).
    io.definitionsFile = filesFolder() + QStringLiteral("I2CDef.txt");
    io.configFile = filesFolder() + QStringLiteral("QUORAN.ini");
    io.wait = [](std::chrono::milliseconds interval) {
        // In short steps, so that Ctrl-C ends the wait at once.
        const auto end = std::chrono::steady_clock::now() + interval;
        while (!chips::stopRequested()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= end)
                return true;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20)));
        }
        return false;
    };
    io.nowMsecs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return runI2cTool(QCoreApplication::arguments(), io);
}
