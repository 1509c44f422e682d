#pragma once
// The page "ADDA": an 8-bit converter with four analog inputs and one analog
// output. One press of "&Bearbeiten" writes the control byte and the output
// code, then reads the four input codes into the readouts DA1 to DA4;
// "Kontinuierlich" repeats that once a second. Every reading is kept and
// plotted below.

#include "chips/pcf8591.h"
#include "readings/readings.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QPushButton;
class QTimer;
class ReadingsPlot;
class TPageStatusBar;
class TDigitalanzeige;
class THLEdit;
class TRadioGroup;

class I2CBus;

class ADDAPage : public QWidget {
    Q_OBJECT
public:
    // The page works on bus, which outlives it.
    explicit ADDAPage(I2CBus &bus, QWidget *parent = nullptr);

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
    // "Kontinuierlich": the timer on or off.
    void CB_ContADDA1Click();
    // The whole operation once more; the first transfer that fails (or a
    // message about the output voltage) ends continuous operation, with
    // its message left in the status line.
    void TI_ADDAReadTimer();
    // "Verlauf speichern…": the readings kept as CSV, through the save dialog.
    void PB_SaveADDAHistoryClick();
    // "Verlauf leeren": the readings kept are forgotten.
    void PB_ClearADDAHistoryClick();

    // Where the readings' times come from; the wall clock until set.
    void setClock(std::function<qint64()> nowMsecs);
    // Every reading of this run, the last day of them.
    const readings::History<readings::InputsReading> &history() const { return m_history; }
    // Only for measuring and testing the bound: keeps the last `capacity`.
    void setHistoryCapacity(qsizetype capacity);

    QComboBox *CB_ADRADDA1;
    THLEdit *ED_UrefADDA1;
    QCheckBox *CB_AutoIncADDA1;
    TRadioGroup *RG_ainadda1;
    QCheckBox *CB_AoutAdda1;
    THLEdit *ED_UoutADDA1;
    QPushButton *PB_RW_Analog;
    QCheckBox *CB_ContADDA1;
    // One operation per second while "Kontinuierlich" is checked.
    QTimer *TI_ADDARead;
    TDigitalanzeige *DA1;
    TDigitalanzeige *DA2;
    TDigitalanzeige *DA3;
    TDigitalanzeige *DA4;
    TPageStatusBar *SB_ADDA1;
    // AI1 to AI4 over time, raw codes on the left, volts against Uref1 on
    // the right.
    ReadingsPlot *CH_ADDA1;
    // How much of the readings the plot shows; ten minutes at first.
    QComboBox *CB_ADDAHistorySpan;
    QPushButton *PB_SaveADDAHistory;
    QPushButton *PB_ClearADDAHistory;

private:
    I2CBus &m_bus;

    // The parts of the page, made in this order: the address, reference,
    // inputs' and output's settings (with their row); the operation (in
    // the constructor); the four readouts; the plot with its span and its
    // buttons; then the page's layout and its connections.
    QLayout *createSettings(QGroupBox *frame);
    QGroupBox *createInputs(QGroupBox *frame);
    void createHistory(QGroupBox *frame);
    void layOut(QGroupBox *frame, QLayout *settings, QGroupBox *inputs);
    void connectControls();

    // The output code with its faults raised, before any message.
    chips::pcf8591::OutputCode checkedOutputCode() const;
    void plotHistory();

    std::function<qint64()> m_now;
    readings::History<readings::InputsReading> m_history;
    // Whether the last operation's transfers both went through.
    bool m_lastTransfersOk = false;
};
