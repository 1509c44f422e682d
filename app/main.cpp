#include "app/deferredicons.h"
#include "app/fo_i2c.h"
#include "app/fontpreload.h"
#include "app/nodisplay.h"
#include "app/options.h"
#include "app/qttranslations.h"
#include "app/terminationsignals.h"
#include "app/widgetdialogs.h"
#include "bus/i2cbus.h"
#include "setup/version.h"
#include "support/dialogs.h"
#include "support/errors.h"

#include <QApplication>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <optional>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
// With BREVATEL_STARTUP_MARK set, the moment the window is first on the
// screen (exposed, and painted by the expose's handling) goes to standard
// output as "shown N", N the steady clock's nanoseconds, which every
// process shares: the start-up benchmark times the real program by it, and
// tests know when a started window can be closed. Set to "exit", the
// process ends right after the line, without the shut-down, so that a
// profiler or an instruction count sees the start-up alone.
class StartupMark : public QObject {
public:
    explicit StartupMark(QWidget &window)
        : QObject(&window), m_exit(qEnvironmentVariable("BREVATEL_STARTUP_MARK") == QLatin1String("exit"))
    {
        window.winId();
        window.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("shown %lld\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stdout);
                if (m_exit)
                    std::_Exit(0);
            });
        }
        return false;
    }

private:
    const bool m_exit;
};

// Acts on the options: prints the usage or the version, or puts the
// simulated adapter or the chosen device behind COM1, watched by the trace
// and the log. The exit code when the program is to end now, -1 when the
// window is to open.
int settle(const CommandLine &options, const QString &program, I2CBus &i2c, BusSetup &bus)
{
    if (options.help) {
        std::fputs(qPrintable(usageText(program)), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(qPrintable(versionText(program)), stdout);
        return 0;
    }
    // Given here, the wiring is known before the trace and the log decode by
    // it; a stored one the window reads with its configuration.
    if (const std::optional<AdapterWiring> wiring = parseWiring(options.wiring); wiring && !options.wiring.isEmpty())
        i2c.setWiring(*wiring);
    if (const QString error = setUpBus(i2c, options, bus); !error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(error));
        return 1;
    }
    return -1;
}
} // namespace

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // At a file size limit a write fails (EFBIG) and is reported with the
    // file's name, the old file kept, instead of the signal ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    QStringList rawArgs;
    for (int i = 0; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);

    // Without Qt's own options among them the options are settled before
    // the window system is asked for, so that the usage and a refused bus
    // description reach the terminal even where there is no display.
    // The program's bus, handed to the window; it outlives the window, so
    // the trace and the log end after the port is closed.
    I2CBus i2c;
    BusSetup bus;
    CommandLineResult parsed = parseCommandLine(rawArgs);
    const bool settledEarly = parsed.error.isEmpty();
    if (settledEarly) {
        if (const int code = settle(parsed.options, program, i2c, bus); code >= 0)
            return code;
        // No display to show the window on: one line instead of Qt's abort.
        if (const QString missing = missingDisplayMessage(program, QProcessEnvironment::systemEnvironment());
            !missing.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(missing));
            return 1;
        }
    }

    // The font configuration is read while the application object connects
    // to the window system.
    FontConfigPreload fonts;
    std::optional<DisplayConnectionGuard> displayGuard(std::in_place, program);
    QApplication app(argc, argv);
    displayGuard.reset();
    fonts.wait();
    if (!settledEarly) {
        parsed = parseCommandLine(QCoreApplication::arguments());
        if (!parsed.error.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(program), qPrintable(parsed.error),
                         qPrintable(usageText(program)));
            return 2;
        }
        if (const int code = settle(parsed.options, program, i2c, bus); code >= 0)
            return code;
    }

    // The style the application chose (or -style named), its icons read
    // when first shown: the window's start-up reads none it does not show.
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
    // The raster engine splits a fill of more than a few dozen lines into
    // parts for the global thread pool, a thread each. The window's frames
    // and panels are such fills, of microseconds, so its first paint would
    // mostly start threads (a millisecond of the start-up); one thread
    // does them all as fast.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // After the command line: its messages are Brevatel's own.
    installQtTranslations();
    // The desktop finds the installed entry's name and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.brevatel.Brevatel"));
    auto ownDialogs = std::make_unique<WidgetDialogs>([] { return static_cast<QWidget *>(FO_I2C); }, program);
    const WidgetDialogs *widgetDialogs = ownDialogs.get();
    setDialogs(std::move(ownDialogs));

    // A trace or log whose disk fills up stops with its message; the work
    // goes on. Shown once the bus work in progress is over.
    bus.setFailureHandler([](const FileError &error) {
        QTimer::singleShot(0, qApp, [error] { dialogs().messageWithDetail(error.message(), error.detail()); });
    });

    int code = 0;
    {
        // Ctrl-C or a termination ends the program as closing the window
        // does, so the shut-down runs and a trace or log is stored; during
        // the start-up as well, whose scan then ends at its next probe.
        // From then on every event loop ends at once: the window's, and a
        // message box's that is open or opens later in the start-up.
        QTimer ending;
        QObject::connect(&ending, &QTimer::timeout, [] { QCoreApplication::exit(0); });
        TerminationSignals termination([&ending] {
            QCoreApplication::exit(0);
            ending.start(0);
        });
        // The constructor runs the start-up (FO_I2C is set from its start),
        // the destructor the shut-down of a close.
        TFO_I2C window(i2c, QString(), nullptr, parsed.options.wiring);
        if (!terminationRequested()) {
            if (qEnvironmentVariableIsSet("BREVATEL_STARTUP_MARK"))
                new StartupMark(window);
            window.show();
            code = QApplication::exec();
        }
    }
    // Ended by a signal with a failure it could only tell on standard
    // error (QUORAN.ini not written, say): not a success.
    if (widgetDialogs->toldOnStandardError())
        code = 1;
    setDialogs(nullptr);
    // The port is closed by now: the trace and the log are complete.
    for (const QString &problem : bus.finish())
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(problem));
    return code;
}
