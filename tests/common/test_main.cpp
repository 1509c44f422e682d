// One main for every test binary: a QApplication on the offscreen platform,
// so widget tests get real widgets without a display.

#include "bus/i2csiou.h"
#include "bus/ports.h"
#include "pages/readingsplot.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setPlotLibrary(QStringLiteral(BREVATEL_PLOTS_LIBRARY));
    // The bus pauses wait on the clock; tests need their order, not their
    // length, and no test waits on real time.
    defaultBus().setTurnLength(BusTurnLength::zero());
    // No port at all, until a test puts the map it needs in place: nothing a
    // test builds (the port chooser counts and probes ports at its creation)
    // reaches one of this machine's serial ports by accident.
    setPortMap(std::make_unique<NoPortMap>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
