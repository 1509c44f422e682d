// Saves a picture of the System page after the start-up scan on the
// simulated adapter: systempageshot OUTPUT.png [PROGRAM_FOLDER [PAGE [BUTTON...]]],
// PAGE an object name such as TS_ADDA1 to show another page, each BUTTON the
// object name of a button on it to press first, in order (PB_ReadEEProm). Run it on a
// real display so that the first display scales as it does for a user.

#include "app/fo_i2c.h"
#include "bus/i2cbus.h"
#include "app/pagecontrol.h"
#include "app/systempage.h"
#include "port/ports.h"
#include "sim/simulation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fputs("Aufruf: systempageshot AUSGABE.png [PROGRAMMORDNER [SEITE [KNOPF...]]]\n", stderr);
        return 2;
    }
    Simulation simulation = createSimulation(QString());
    if (!simulation.lines) {
        std::fprintf(stderr, "%s\n", qPrintable(simulation.error));
        return 1;
    }
    I2CBus i2c(std::make_unique<SinglePortMap>(simulation.lines));

    const QString folder = args.size() > 2 ? args[2] + QLatin1Char('/') : QString();
    TFO_I2C window(i2c, folder);
    window.move(0, 0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QWidget *page = window.TS_System;
    if (args.size() > 3)
        page = window.PC1->findChild<QWidget *>(args[3]);
    if (!page)
        return 1;
    window.PC1->setCurrentWidget(page);
    for (qsizetype i = 4; i < args.size(); ++i) {
        auto *button = page->findChild<QAbstractButton *>(args[i]);
        if (!button)
            return 1;
        button->click();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return window.grab().save(args[1]) ? 0 : 1;
}
