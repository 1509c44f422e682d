// Saves a picture of the main window with the bus monitor after a
// temperature reading on the simulated adapter: monitorshot OUTPUT.png
// [PROGRAM_FOLDER]. The monitor is switched on before the start-up scan,
// "Temperatur Lesen" is pressed, and the reading's row is selected, so its
// waveform shows. Run it on a real display.

#include "app/fo_i2c.h"
#include "bus/i2cbus.h"
#include "app/pagecontrol.h"
#include "port/ports.h"
#include "monitor/busmonitor.h"
#include "pages/temperaturepage.h"
#include "sim/simulation.h"

#include <QPushButton>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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
        ini.write("[View]\r\nLeft=0\r\nTop=0\r\nWidth=1180\r\nHeight=900\r\n[Busmonitor]\r\nVisible=1\r\nHeight=330\r\n");
    ini.close();

    TFO_I2C window(i2c, folder);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.PC1->setCurrentWidget(window.TS_Temperature);
    window.TS_Temperature->PB_ReadTemp->click();
    TBusMonitor *monitor = window.DW_Busmonitor;
    monitor->refresh();
    QTableView *list = monitor->LV_Transfers;
    const int last = list->model()->rowCount() - 1;
    list->selectRow(last);
    list->scrollToBottom();
    QCoreApplication::processEvents();
    QTest::qWait(50);
    return window.grab().save(args[1]) ? 0 : 1;
}
