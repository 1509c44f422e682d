#pragma once

#include <QWidget>
#include <functional>

class QTimer;

class TemperaturePage : public QWidget
{
    Q_OBJECT
public:
    explicit TemperaturePage(QWidget *parent = nullptr);

    // One reading per second while "Kontinuierlich lesen" is checked.
    QTimer *TI_TemperatureRead = nullptr;
};
