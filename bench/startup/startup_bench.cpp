// Start-up time to the shown window on the simulated adapter, against a
// bare Qt Widgets program that shows an empty main window.
//
//   bench_startup [RUNS]   starts itself as the child below and
//                          bench_startup_bare in turn, RUNS times each (20),
//                          and prints the medians: the time from starting
//                          the process to its window being on screen, and
//                          for Brevatel the same less the start-up scan's
//                          own bus time
//   bench_startup --child  what the program does on --simulate: the font
//                          configuration read while the application object
//                          is made, the simulated adapter on COM1, the main
//                          window with its start-up (files, cable test,
//                          scan), shown;
//                          then one more scan on the same bus, timed, as
//                          the scan's bus time
//
// Both children print the steady clock (shared by all processes) at the
// moment their window is exposed and painted. Run it on the display to
// measure (DISPLAY=:N, or QT_QPA_PLATFORM=offscreen).

#include "app/busscan.h"
#include "app/fo_i2c.h"
#include "app/fontpreload.h"
#include "app/widgetdialogs.h"
#include "bus/ports.h"
#include "files/filehandling.h"
#include "sim/simulation.h"
#include "support/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

int child(int argc, char *argv[])
{
    FontConfigPreload fonts;
    QApplication app(argc, argv);
    fonts.wait();
    Simulation simulation = createSimulation(QString());
    setPortMap(std::make_unique<SinglePortMap>(simulation.lines));
    setDialogs(std::make_unique<WidgetDialogs>([] { return static_cast<QWidget *>(FO_I2C); }));
    long long scanNs = 0;
    {
        TFO_I2C window(QStringLiteral(BREVATEL_PROGRAM_FOLDER));
        window.show();
        while (!window.windowHandle() || !window.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        std::printf("shown %lld\n", nowNs());
        const long long begin = nowNs();
        Scan_Bus(IC_List.get());
        scanNs = nowNs() - begin;
    }
    setDialogs(nullptr);
    std::printf("scan %lld\n", scanNs);
    return 0;
}

struct Run {
    double shownMs;
    double scanMs;
};

// Starts the program and reads what it prints; the time counts from just
// before the start.
bool runOnce(const QString &program, const QStringList &arguments, Run &run)
{
    QProcess process;
    const long long begin = nowNs();
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return false;
    long long shown = 0;
    long long scan = 0;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("shown "))
            shown = line.mid(6).toLongLong();
        else if (line.startsWith("scan "))
            scan = line.mid(5).toLongLong();
    }
    if (shown == 0)
        return false;
    run = {(shown - begin) / 1e6, scan / 1e6};
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QFileInfo(self).absolutePath() + QStringLiteral("/bench_startup_bare");
    std::vector<double> brevatel, lessScan, scans, yardstick;
    for (int i = 0; i < runs; ++i) {
        Run b{}, y{};
        if (!runOnce(self, {QStringLiteral("--child")}, b) || !runOnce(bare, {}, y)) {
            std::fprintf(stderr, "a run failed (is there a display?)\n");
            return 1;
        }
        brevatel.push_back(b.shownMs);
        lessScan.push_back(b.shownMs - b.scanMs);
        scans.push_back(b.scanMs);
        yardstick.push_back(y.shownMs);
    }
    const double ratio = median(lessScan) / median(yardstick);
    std::printf("medians of %d runs each, ms from process start to the shown window\n", runs);
    std::printf("  bare Qt Widgets main window     %8.1f\n", median(yardstick));
    std::printf("  Brevatel --simulate             %8.1f\n", median(brevatel));
    std::printf("  its scan's own bus time         %8.1f\n", median(scans));
    std::printf("  Brevatel less the scan          %8.1f   (%.2f x the bare program)\n", median(lessScan), ratio);
    return 0;
}
