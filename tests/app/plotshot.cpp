// Saves a picture of the window with ten minutes of continuous reading
// plotted: plotshot OUTPUT.png [PROGRAM_FOLDER [PAGE]], PAGE TS_Temperature
// (the default) or TS_ADDA1. The default simulated bus runs on a manual
// clock with its sensor's temperature swinging and the converter's inputs
// turned slowly; each second's tick is called directly, so the picture
// takes no ten minutes. Run it on a real display (or Xvfb).

#include "pages/readingsplot.h"
#include "app/fo_i2c.h"
#include "bus/i2cbus.h"
#include "app/pagecontrol.h"
#include "controls/hllabelededit.h"
#include "port/ports.h"
#include "pages/addapage.h"
#include "pages/temperaturepage.h"
#include "sim/addaconverter.h"
#include "support/clock.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"
#include "sim/temperaturesensor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace std::chrono_literals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setPlotLibrary(QStringLiteral(BREVATEL_PLOTS_LIBRARY));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fputs("Aufruf: plotshot AUSGABE.png [PROGRAMMORDNER [SEITE]]\n", stderr);
        return 2;
    }
    auto clock = std::make_shared<ManualClock>();
    const std::shared_ptr<SimulatedBus> bus = createDefaultBus(clock);
    I2CBus i2c(std::make_unique<SinglePortMap>(bus));
    SimTemperatureSensor *sensor = bus->chip<SimTemperatureSensor>(0x9E);
    SimAddaConverter *converter = bus->chip<SimAddaConverter>(0x90);
    if (!sensor || !converter)
        return 1;
    sensor->setTemperature(23);
    sensor->setSwing(3, 300s);

    const QString folder = args.size() > 2 ? args[2] + QLatin1Char('/') : QString();
    TFO_I2C window(i2c, folder);
    window.move(0, 0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const bool adda = args.size() > 3 && args[3] == QLatin1String("TS_ADDA1");
    window.PC1->setCurrentWidget(adda ? static_cast<QWidget *>(window.TS_ADDA1) : window.TS_Temperature);

    qint64 now = QDateTime::currentMSecsSinceEpoch() - 10 * 60 * 1000;
    const auto pageClock = [&now] { return now; };
    window.TS_Temperature->setClock(pageClock);
    window.TS_ADDA1->setClock(pageClock);
    if (adda) {
        window.TS_ADDA1->CB_AutoIncADDA1->setChecked(true);
        window.TS_ADDA1->CB_ContADDA1->setChecked(true);
        window.TS_ADDA1->TI_ADDARead->stop();
    } else {
        window.TS_Temperature->CB_ContTempRead->setChecked(true);
        window.TS_Temperature->TI_TemperatureRead->stop();
    }
    for (int second = 0; second < 600; ++second) {
        clock->advance(1s);
        now += 1000;
        if (adda) {
            for (int input = 0; input < 4; ++input)
                converter->setInput(input, 2.5 + (2.0 - 0.4 * input) * std::sin(second / (40.0 + 15 * input)));
            window.TS_ADDA1->TI_ADDAReadTimer();
        } else {
            window.TS_Temperature->TI_TemperatureReadTimer();
        }
        if (second == 0 && !adda) {
            // Thresholds the swing crosses.
            window.TS_Temperature->ED_AlarmTemp->setText(QStringLiteral("25"));
            window.TS_Temperature->PB_AlarmTempWriteClick();
            window.TS_Temperature->ED_ClearTemp->setText(QStringLiteral("24"));
            window.TS_Temperature->PB_WriteTHystClick();
        }
    }
    QCoreApplication::processEvents();
    return window.grab().save(args[1]) ? 0 : 1;
}
