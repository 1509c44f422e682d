#pragma once
// The page "EEPROM": the first 256 bytes of a serial EEPROM at the address
// bytes 160 (write) and 161 (read), read into a text memo, a fixed test
// pattern written, and the memo saved to a text file.

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class TComboBox_SAVE;
class THLEdit;
class THLLabeledEdit;
class TRadioGroup;

class EEPROMPage : public QWidget {
    Q_OBJECT
public:
    explicit EEPROMPage(QWidget *parent = nullptr);

    // Where the page's bus results go (panel 0 of the window's SB1); until
    // set, they go nowhere.
    void setStatusLine(std::function<void(const QString &)> statusLine);

    void PB_ReadEEPromClick();
    void PB_WriteEEPromClick();
    void PB_SaveContentsOfEEPROMClick();

    TComboBox_SAVE *CB_EEPROM_ADR;
    QPushButton *PB_ReadEEProm;
    QPushButton *PB_WriteEEProm;
    QPlainTextEdit *ME_EEProm;
    THLLabeledEdit *ED_EEPROMLength;
    THLEdit *HLEdit1;
    TRadioGroup *RG_EEPromFormat;
    QPushButton *PB_SaveContentsOfEEPROM;

private:
    std::function<void(const QString &)> m_statusLine;
};
