#pragma once
// The page "ADDA": an 8-bit converter with four analog inputs and one analog
// output. One press of "&Bearbeiten" writes the control byte and the output
// code, then reads the four input codes into the readouts DA1 to DA4.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class TPageStatusBar;
class TDigitalanzeige;
class THLEdit;
class TRadioGroup;

class ADDAPage : public QWidget {
    Q_OBJECT
public:
    explicit ADDAPage(QWidget *parent = nullptr);

    void PB_RW_AnalogClick();

    QComboBox *CB_ADRADDA1;
    THLEdit *ED_UrefADDA1;
    QCheckBox *CB_AutoIncADDA1;
    TRadioGroup *RG_ainadda1;
    QCheckBox *CB_AoutAdda1;
    THLEdit *ED_UoutADDA1;
    QPushButton *PB_RW_Analog;
    TDigitalanzeige *DA1;
    TDigitalanzeige *DA2;
    TDigitalanzeige *DA3;
    TDigitalanzeige *DA4;
    TPageStatusBar *SB_ADDA1;
};
