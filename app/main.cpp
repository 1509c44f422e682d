#include "app/fo_i2c.h"
#include "app/options.h"
#include "app/widgetdialogs.h"
#include "bus/ports.h"
#include "sim/simulation.h"
#include "support/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

namespace {
// Acts on the options: prints the usage, or puts the simulated adapter or the
// chosen device behind COM1. The exit code when the program is to end now,
// -1 when the window is to open.
int settle(const CommandLine &options, const QString &program)
{
    if (options.help) {
        std::fputs(qPrintable(usageText(program)), stdout);
        return 0;
    }
    if (options.simulate) {
        Simulation simulation = createSimulation(options.simulationFile);
        if (!simulation.lines) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(simulation.error));
            return 1;
        }
        setPortMap(std::make_unique<SinglePortMap>(std::move(simulation.lines)));
    } else if (!options.port.isEmpty()) {
        auto ports = std::make_unique<SystemPortMap>();
        ports->setDevice(1, options.port);
        setPortMap(std::move(ports));
    }
    return -1;
}
} // namespace

int main(int argc, char *argv[])
{
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    QStringList rawArgs;
    for (int i = 0; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);

    // Without Qt's own options among them the options are settled before
    // the window system is asked for, so that the usage and a refused bus
    // description reach the terminal even where there is no display.
    CommandLineResult parsed = parseCommandLine(rawArgs);
    const bool settledEarly = parsed.error.isEmpty();
    if (settledEarly) {
        if (const int code = settle(parsed.options, program); code >= 0)
            return code;
    }

    QApplication app(argc, argv);
    if (!settledEarly) {
        parsed = parseCommandLine(QCoreApplication::arguments());
        if (!parsed.error.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(program), qPrintable(parsed.error),
                         qPrintable(usageText(program)));
            return 2;
        }
        if (const int code = settle(parsed.options, program); code >= 0)
            return code;
    }

    setDialogs(std::make_unique<WidgetDialogs>([] { return static_cast<QWidget *>(FO_I2C); }));

    int code;
    {
        // The constructor runs the start-up (FO_I2C is set from its start),
        // closing the window the shut-down.
        TFO_I2C window;
        window.show();
        code = QApplication::exec();
    }
    setDialogs(nullptr);
    return code;
}
