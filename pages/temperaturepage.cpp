#include "pages/temperaturepage.h"

#include <QTimer>

TemperaturePage::TemperaturePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TS_Temperature"));
    TI_TemperatureRead = new QTimer(this);
    TI_TemperatureRead->setObjectName(QStringLiteral("TI_TemperatureRead"));
    TI_TemperatureRead->setInterval(1000);
}
