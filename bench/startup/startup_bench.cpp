// Start-up time of the real program to its shown window, on the simulated
// adapter and on a port, against a bare Qt Widgets program that shows an
// empty main window.
//
//   bench_startup [RUNS [OTHER]]
//                          starts, RUNS times each (20) and in turn,
//                            each start after a pause for the machine to
//                            settle,
//                            bench_startup_bare,
//                            brevatel --simulate,
//                            brevatel --port PTY (a pseudo-terminal: a real
//                              port with no adapter, so the cable test fails
//                              and no scan runs),
//                          and the same two of the build in the folder
//                          OTHER, when given (another build to compare),
//                          and prints the fastest and the median of the
//                          times from starting the process to its window
//                          being on the screen;
//                          for --simulate also less the start-up scan's own
//                          bus time, measured here by one scan of the same
//                          simulated bus.
//
// brevatel runs from a copy of the build's program and files in a folder of
// its own, so its QUORAN.ini is not the build's; it reports the moment its
// window is exposed and painted (BREVATEL_STARTUP_MARK, app/main.cpp) and is
// then ended by SIGTERM, as by closing. Run it on the display to measure
// (DISPLAY=:N, or QT_QPA_PLATFORM=offscreen).

#include "app/busscan.h"
#include "bus/i2cbus.h"
#include "port/ports.h"
#include "files/filehandling.h"
#include "sim/simulation.h"
#include "support/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A start right after another program has ended is some 10 ms slower, the
// bare program's most of all (the display server is still tidying up after
// its last client): each start waits this long first, so that every start
// meets the same settled machine.
constexpr unsigned long kSettleMs = 200;

// Starts the program, waits for its "shown N" line, ends it; the time from
// just before the start to N, in ms, or a negative number when it failed.
double shownAfter(const QString &program, const QStringList &arguments)
{
    QThread::msleep(kSettleMs);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BREVATEL_STARTUP_MARK"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long begin = nowNs();
    process.start(program, arguments);
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(60000))
        out += process.readAllStandardOutput();
    process.terminate();
    if (!process.waitForFinished(60000))
        process.kill();
    const qsizetype at = out.indexOf("shown ");
    if (at < 0)
        return -1;
    const qsizetype end = out.indexOf('\n', at);
    return (out.mid(at + 6, end - at - 6).toLongLong() - begin) / 1e6;
}

// The start-up scan's own bus time: one scan of the default simulated bus.
double scanMs(const QString &definitions)
{
    Simulation simulation = createSimulation(QString());
    I2CBus i2c(std::make_unique<SinglePortMap>(simulation.lines));
    QList<TICDef> list;
    Read_ICDef_File(definitions, list);
    i2c.Open_COM(1);
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const long long begin = nowNs();
        Scan_Bus(i2c, &list);
        times.push_back((nowNs() - begin) / 1e6);
    }
    i2c.Close_COM();
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double fastest(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// A copy of the program with its files, in a folder of its own.
bool copyProgram(const QString &build, const QString &folder)
{
    for (const char *name : {"brevatel", "I2CDef.txt", "IOs.txt"}) {
        if (!QFile::copy(build + QLatin1String(name), folder + QLatin1String(name)))
            return false;
    }
    // The plots' library, where the build has one (an older build may not).
    const QString plots = QStringLiteral(BREVATEL_PLOTS_FILE);
    return !QFile::exists(build + plots) || QFile::copy(build + plots, folder + plots);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_bare");

    QStringList builds{QStringLiteral(BREVATEL_PROGRAM_FOLDER)};
    if (argc >= 3)
        builds << QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
    QTemporaryDir dir;
    QStringList programs;
    for (qsizetype b = 0; b < builds.size(); ++b) {
        const QString folder = dir.filePath(QString::number(b)) + QLatin1Char('/');
        if (!dir.isValid() || !QDir().mkpath(folder) || !copyProgram(builds[b], folder)) {
            std::fprintf(stderr, "cannot copy the program from %s\n", qPrintable(builds[b]));
            return 1;
        }
        programs << folder + QStringLiteral("brevatel");
    }

    // The port: a pseudo-terminal, opened like a serial port, without modem
    // lines.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    const QString pty = QString::fromLocal8Bit(ptsname(master));

    std::vector<double> yardstick;
    std::vector<std::vector<double>> simulated(programs.size()), onPort(programs.size());
    for (int i = 0; i < runs; ++i) {
        const double y = shownAfter(bare, {});
        yardstick.push_back(y);
        bool failed = y < 0;
        for (qsizetype b = 0; b < programs.size(); ++b) {
            simulated[b].push_back(shownAfter(programs[b], {QStringLiteral("--simulate")}));
            onPort[b].push_back(shownAfter(programs[b], {QStringLiteral("--port"), pty}));
            failed = failed || simulated[b].back() < 0 || onPort[b].back() < 0;
        }
        if (failed) {
            std::fprintf(stderr, "a run failed (is there a display?)\n");
            return 1;
        }
    }
    ::close(master);

    setDialogs(nullptr);
    const double scan = scanMs(QStringLiteral(BREVATEL_PROGRAM_FOLDER "I2CDef.txt"));
    const double bareMs = median(yardstick);
    // The fastest run is the one least disturbed by whatever else the
    // machine does; the medians show the spread.
    const double bareFastest = fastest(yardstick);
    std::printf("%d runs each, ms from process start to the shown window: the fastest (the median)\n", runs);
    std::printf("  bare Qt Widgets main window         %8.1f (%6.1f)\n", bareFastest, bareMs);
    std::printf("  the scan's own bus time (--simulate) %7.1f\n", scan);
    for (qsizetype b = 0; b < programs.size(); ++b) {
        const double lessScan = fastest(simulated[b]) - scan, medianLessScan = median(simulated[b]) - scan;
        std::printf("%s\n", qPrintable(builds[b]));
        std::printf("  brevatel --simulate                 %8.1f (%6.1f)\n", fastest(simulated[b]), median(simulated[b]));
        std::printf("    less the scan                     %8.1f (%6.1f)   %.2f x the bare program (%.2f x)\n",
                    lessScan, medianLessScan, lessScan / bareFastest, medianLessScan / bareMs);
        std::printf("  brevatel --port (pseudo-terminal)   %8.1f (%6.1f)   %.2f x the bare program (%.2f x)\n",
                    fastest(onPort[b]), median(onPort[b]), fastest(onPort[b]) / bareFastest, median(onPort[b]) / bareMs);
    }
    return 0;
}
