// Saves a picture of the main window at its default size with the bus
// monitor on the simulated adapter: monitorshot OUTPUT.png [PROGRAM_FOLDER].
// The monitor is shown from the start, so it lists the start-up scan as one
// row; then the AD/DA, Display and temperature pages' buttons are pressed,
// one temperature reading at an address where no chip answers, and the last
// reading's row is chosen, so its waveform shows. Run it on a real display.

#include "app/fo_i2c.h"
#include "bus/i2cbus.h"
#include "app/pagecontrol.h"
#include "port/ports.h"
#include "controls/combobox_save.h"
#include "monitor/busmonitor.h"
#include "pages/addapage.h"
#include "pages/displaypage.h"
#include "pages/readingsplot.h"
#include "pages/temperaturepage.h"
#include "sim/simulation.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The temperature page's plot is drawn by the build's plots' library.
    setPlotLibrary(QStringLiteral(BREVATEL_PLOTS_LIBRARY));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fputs("Aufruf: monitorshot AUSGABE.png [PROGRAMMORDNER]\n", stderr);
        return 2;
    }
    Simulation simulation = createSimulation(QString());
    if (!simulation.lines) {
        std::fprintf(stderr, "%s\n", qPrintable(simulation.error));
        return 1;
    }
    I2CBus i2c(std::make_unique<SinglePortMap>(simulation.lines));

    // The monitor shown from the start, as a user who left it open.
    QTemporaryDir dir;
    const QString folder = args.size() > 2 ? args[2] + QLatin1Char('/') : dir.path() + QLatin1Char('/');
    if (args.size() <= 2) {
        for (const char *name : {"I2CDef.txt", "IOs.txt"})
            QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../../") + QLatin1String(name),
                        folder + QLatin1String(name));
    }
    QFile ini(folder + QStringLiteral("QUORAN.ini"));
    if (!ini.exists() && ini.open(QIODevice::WriteOnly))
        ini.write("[Busmonitor]\r\nVisible=1\r\n");
    ini.close();

    TFO_I2C window(i2c, folder);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.PC1->setCurrentWidget(window.TS_ADDA1);
    window.TS_ADDA1->PB_RW_Analog->click();
    window.PC1->setCurrentWidget(window.TS_Display);
    window.TS_Display->PB_SendToDisplay->click();
    window.PC1->setCurrentWidget(window.TS_Temperature);
    TemperaturePage *temperature = window.TS_Temperature;
    temperature->PB_ReadTemp->click();
    temperature->CB_AdrTemp->addItem(QStringLiteral("9C"));
    temperature->CB_AdrTemp->setCurrentText(QStringLiteral("9C"));
    temperature->PB_ReadTemp->click();
    temperature->CB_AdrTemp->setCurrentText(QStringLiteral("9E"));
    temperature->PB_ReadTemp->click();
    TBusMonitor *monitor = window.busMonitor();
    monitor->refresh();
    QTreeView *list = monitor->LV_Transfers;
    const int last = list->model()->rowCount() - 1;
    list->setCurrentIndex(list->model()->index(last, 0));
    list->scrollToBottom();
    QCoreApplication::processEvents();
    QTest::qWait(50);
    return window.grab().save(args[1]) ? 0 : 1;
}
