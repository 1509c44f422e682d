#pragma once
// The page "ADDA": an 8-bit converter with four analog inputs and one analog
// output. One press of "&Bearbeiten" writes the control byte and the output
// code, then reads the four input codes into the readouts DA1 to DA4.

#include <QWidget>
#include <cstdint>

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

    // Writes the control byte and the output code, then reads the four
    // input codes. Every refusal (the output code, an address without a read
    // address) comes before the first bus byte.
    void PB_RW_AnalogClick();
    // The control byte from the page's settings; channel 0.
    uint8_t Build_ADDA_Control() const;
    // The output code from Uout1 and Uref1. Uout above Uref shows a message
    // and gives 0; a code that cannot exist raises the floating-point or
    // range error that finds it.
    uint8_t Calc_ADDA_Output() const;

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
