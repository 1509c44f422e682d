#include "app/fo_i2c.h"

#include "bus/i2csiou.h"

#include <QCloseEvent>

TFO_I2C *FO_I2C = nullptr;

TFO_I2C::TFO_I2C(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Brevatel"));
    move(-4, -4);
    resize(1032, 746);
    FormCreate();
}

TFO_I2C::~TFO_I2C()
{
    FormClose();
}

void TFO_I2C::FormCreate()
{
    Open_COM(1);
}

void TFO_I2C::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

void TFO_I2C::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    Close_COM();
}
