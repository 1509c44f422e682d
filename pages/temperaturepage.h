#pragma once
// The page "Temperatur": a digital temperature sensor addressed through a
// register pointer (0 temperature, 1 configuration, 2 hysteresis, 3 alarm
// threshold). The temperature is read once or once a second into DA_Temp.

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class TCheckListBox;
class TComboBox_SAVE;
class TDigitalanzeige;
class THLLabeledEdit;
class TRadioGroup;

class TemperaturePage : public QWidget {
    Q_OBJECT
public:
    explicit TemperaturePage(QWidget *parent = nullptr);

    void PB_ReadTempClick();
    void PB_ReadAlarmTempClick();
    void PB_ReadTHystClick();
    void PB_AlarmTempWriteClick();
    void PB_WriteTHystClick();
    void PB_WriteTempConfigClick();
    void CB_ContTempReadClick();
    void TI_TemperatureReadTimer();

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
};
