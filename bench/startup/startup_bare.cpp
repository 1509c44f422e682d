// A bare Qt Widgets program: shows an empty main window and says when it is
// on screen, in the same way as bench_startup's child (see there).

#include <QApplication>
#include <QMainWindow>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1032, 746);
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    const auto shown = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("shown %lld\nscan 0\n", (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(shown).count());
    // As the program does with BREVATEL_STARTUP_MARK=exit: an instruction
    // count then sees the start-up alone.
    if (qEnvironmentVariable("BREVATEL_STARTUP_MARK") == QLatin1String("exit")) {
        std::fflush(stdout);
        std::_Exit(0);
    }
    return 0;
}
