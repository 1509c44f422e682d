#pragma once
// The page "Temperatur": a digital temperature sensor addressed through a
// register pointer (0 temperature, 1 configuration, 2 hysteresis, 3 alarm
// threshold). The temperature is read once or once a second into DA_Temp,
// and every reading is kept and plotted beside it with the thresholds last
// read or written.

#include "readings/readings.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QTimer;
class ReadingsPlot;
class TCheckListBox;
class TComboBox_SAVE;
class TDigitalanzeige;
class THLLabeledEdit;
class TRadioGroup;

class I2CBus;

class TemperaturePage : public QWidget {
    Q_OBJECT
public:
    // The page works on bus, which outlives it.
    explicit TemperaturePage(I2CBus &bus, QWidget *parent = nullptr);

    // Where the page's bus results go (panel 0 of the window's SB1): "OK"
    // or what was not acknowledged. Until set, they go nowhere.
    void setStatusLine(std::function<void(const QString &)> statusLine);

    // The sensor's two's complement register bytes as degrees.
    static double Temp_To_Degrees(uint8_t msb, uint8_t lsb);
    // From CLB_TempConfig and RG_TempFaultQueue.
    uint8_t Temp_Config_Byte() const;
    // Writes a whole-degree threshold to register 2 or 3 (outside -55 to 125
    // it becomes 80) and shows the bytes in the labels.
    void Write_Temp_Threshold(uint8_t pointer, int value);

    void PB_ReadTempClick();
    void PB_ReadAlarmTempClick();
    void PB_ReadTHystClick();
    void PB_AlarmTempWriteClick();
    void PB_WriteTHystClick();
    void PB_WriteTempConfigClick();
    void CB_ContTempReadClick();
    void TI_TemperatureReadTimer();
    // "Verlauf speichern…": the readings kept as CSV, through the save dialog.
    void PB_SaveTempHistoryClick();
    // "Verlauf leeren": the readings kept are forgotten.
    void PB_ClearTempHistoryClick();

    // Where the readings' times come from; the wall clock until set.
    void setClock(std::function<qint64()> nowMsecs);
    // Every reading of this run, the last day of them.
    const readings::History<readings::TemperatureReading> &history() const { return m_history; }
    // Only for measuring and testing the bound: keeps the last `capacity`.
    void setHistoryCapacity(qsizetype capacity);
    // The plot's lines.
    enum PlotLine { kTemperatureLine, kAlarmLine, kClearLine };

    TComboBox_SAVE *CB_AdrTemp;
    THLLabeledEdit *ED_AlarmTemp;
    QPushButton *PB_ReadAlarmTemp;
    QPushButton *PB_AlarmTempWrite;
    QLabel *LB_AlarmMSB;
    QLabel *LB_AlarmLSB;
    THLLabeledEdit *ED_ClearTemp;
    QPushButton *PB_ReadTHyst;
    QPushButton *PB_WriteTHyst;
    QLabel *LB_THYSTMSB;
    QLabel *LB_THYSTLSB;
    TCheckListBox *CLB_TempConfig;
    TRadioGroup *RG_TempFaultQueue;
    QPushButton *PB_WriteTempConfig;
    QLabel *LB_Configbyte;
    QPushButton *PB_ReadTemp;
    QCheckBox *CB_ContTempRead;
    TDigitalanzeige *DA_Temp;
    // One reading per second while "Kontinuierlich lesen" is checked;
    // disabled at start.
    QTimer *TI_TemperatureRead;
    ReadingsPlot *CH_Temp;
    // How much of the readings the plot shows; ten minutes at first.
    QComboBox *CB_TempHistorySpan;
    QPushButton *PB_SaveTempHistory;
    QPushButton *PB_ClearTempHistory;

private:
    I2CBus &m_bus;

    // The parts of the page, made in this order: the sensor's box with the
    // address, the two thresholds and the configuration; the reading with
    // its readout; the plot with its span and its buttons.
    QGroupBox *createSensorBox();
    QGroupBox *createConfiguration(QWidget *sensor);
    QLayout *createReading();
    QLayout *createHistory();
    void connectControls();

    // The selector's address byte, refused before any traffic when it has
    // no read address.
    uint8_t sensorAddress() const;
    // One register as degrees, or nothing after a missing acknowledge; the
    // status line says which.
    std::optional<double> readRegister(uint8_t pointer);
    void showStatus(const QString &text);
    void plotHistory();

    std::function<void(const QString &)> m_statusLine;
    std::function<qint64()> m_now;
    readings::History<readings::TemperatureReading> m_history;
    // The thresholds as the sensor holds them, once read or written.
    std::optional<double> m_alarm;
    std::optional<double> m_clear;
};
