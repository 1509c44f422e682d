// One main for every test binary: a QApplication on the offscreen platform,
// so widget tests get real widgets without a display.

#include "pages/readingsplot.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Plots shown in a test are drawn by the build's plots' library.
    setPlotLibrary(QStringLiteral(BREVATEL_PLOTS_LIBRARY));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
