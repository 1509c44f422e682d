#include "app/fo_i2c.h"
#include "app/options.h"
#include "app/widgetdialogs.h"
#include "bus/i2csiou.h"
#include "bus/ports.h"
#include "sim/simulation.h"
#include "support/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();

    const CommandLineResult parsed = parseCommandLine(QCoreApplication::arguments());
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(program), qPrintable(parsed.error),
                     qPrintable(usageText(program)));
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(qPrintable(usageText(program)), stdout);
        return 0;
    }

    if (parsed.options.simulate) {
        Simulation simulation = createSimulation(parsed.options.simulationFile);
        if (!simulation.lines) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(simulation.error));
            return 1;
        }
        setPortMap(std::make_unique<SinglePortMap>(std::move(simulation.lines)));
    } else if (!parsed.options.port.isEmpty()) {
        auto ports = std::make_unique<SystemPortMap>();
        ports->setDevice(1, parsed.options.port);
        setPortMap(std::move(ports));
    }

    calibrateBusDelay();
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
