#pragma once
// The page "Display": a PCF8576 LCD segment driver serving an eight-
// character LCD with sixteen symbols. One press of "Display ansteuern" sends
// the command bytes, eight character positions from Segment_Table and the
// two symbol bytes in a single write transfer.

#include <QWidget>
#include <cstdint>
#include <utility>

class QGroupBox;
class QLabel;
class QPushButton;
class TCheckListBox;
class TComboBox_SAVE;
class THLLabeledEdit;
class TRadioGroup;

class I2CBus;

class DisplayPage : public QWidget {
    Q_OBJECT
public:
    // The page works on bus, which outlives it.
    explicit DisplayPage(I2CBus &bus, QWidget *parent = nullptr);

    // Fills the LCD character table (Segment_Table of chips/pcf8576.h).
    void Fill_Segment_Table();

    // One write transfer: the command bytes, eight character positions and
    // the two symbol bytes. Every character is checked before the first bus
    // byte, so a character without a table entry sends nothing.
    void PB_SendToDisplayClick();
    // The two symbol bytes: bit i for item i checked in CLB_SpecialSigns1
    // (first) and CLB_SpecialSigns2 (second).
    std::pair<uint8_t, uint8_t> Special_Sign_Values() const;
    // Both symbol lists: shows the two symbol bytes in the labels below them.
    void CLB_SpecialSigns1Click();

    TComboBox_SAVE *CB_AdrDisplay;
    THLLabeledEdit *ED_LCD_Displaytext;
    QPushButton *PB_SendToDisplay;
    TRadioGroup *RG_DisplayBlink;
    TRadioGroup *RG_BlinkMode;
    TCheckListBox *CLB_SpecialSigns1;
    TCheckListBox *CLB_SpecialSigns2;
    QLabel *LB_Specialsignval1;
    QLabel *LB_Specialsignval2;
    TRadioGroup *RG_DriveMode;
    TRadioGroup *RG_Bias;
    TRadioGroup *RG_Display;
    TRadioGroup *RG_PowerMode;
    QLabel *Label12;

private:
    I2CBus &m_bus;

    // The parts of the page, made in this order: the address, the text and
    // its button; the blinking (in the constructor); the symbols; the
    // command settings and the notice; then the page's layout.
    QGroupBox *createGeneral();
    QGroupBox *createSymbols();
    void createCommands();
    void layOut(QGroupBox *general, QGroupBox *symbols);
};
