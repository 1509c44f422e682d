#pragma once
// The page "EEPROM": the first 256 bytes of a serial EEPROM at the address
// bytes 160 (write) and 161 (read), read into a text memo, a fixed test
// pattern written, and the memo saved to a text file. A type chooser (the
// 24C02 unless a user picks another) reads a larger EEPROM of the 24C
// family whole, from the same address byte with the block bits its type
// needs; that read can be stopped with "Abbrechen".

#include "support/progress.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class IniFileUpdate;
class TIniFile;
class TComboBox_SAVE;
class THLEdit;
class THLLabeledEdit;
class TRadioGroup;

class I2CBus;

class EEPROMPage : public QWidget {
    Q_OBJECT
public:
    // The page works on bus, which outlives it.
    explicit EEPROMPage(I2CBus &bus, QWidget *parent = nullptr);

    // Where the page's bus results go (panel 0 of the window's SB1); until
    // set, they go nowhere.
    void setStatusLine(std::function<void(const QString &)> statusLine);
    // What shows a long read's progress (a slow adapter makes the 256 bytes
    // last seconds); until set, nothing does.
    void setProgressViews(ProgressViews views);

    // A byte as the memo shows it: two upper-case hexadecimal digits, or
    // decimal digits without leading zeros.
    static QString Format_EEPROM_Value(uint8_t value, bool hexadecimal);
    // The memo's lines for the bytes read: eight values to a line, each
    // followed by a blank; then the rest but the last byte; the last byte
    // alone, always decimal, without a blank.
    static QStringList contentsLines(const std::vector<uint8_t> &bytes, bool hexadecimal);
    // What "Speichern" writes of a memo text: each line in Windows-1252
    // followed by CR LF, the last one included; nothing for an empty memo.
    static QByteArray contentsFileBytes(const QString &memoText);

    // The chosen type from QUORAN.ini's section [EEPROM], a section of its
    // own (IniFileUpdate::WriteOptionalSection): written once a type other
    // than the default was chosen, or when the file already has it.
    void loadSettings(const TIniFile &ini);
    void saveSettings(IniFileUpdate &update) const;

    void PB_ReadEEPromClick();
    void PB_WriteEEPromClick();
    void PB_SaveContentsOfEEPROMClick();

    TComboBox_SAVE *CB_EEPROM_ADR;
    QComboBox *CB_EEPROMType;
    QPushButton *PB_ReadEEProm;
    QPushButton *PB_CancelEEProm; // shown while a larger type is read
    QPushButton *PB_WriteEEProm;
    QPlainTextEdit *ME_EEProm;
    THLLabeledEdit *ED_EEPROMLength;
    THLEdit *HLEdit1;
    TRadioGroup *RG_EEPromFormat;
    QPushButton *PB_SaveContentsOfEEPROM;

private:
    I2CBus &m_bus;
    void showStatus(const QString &text) const;
    void readLargerType(const QString &typeName);

    std::function<void(const QString &)> m_statusLine;
    ProgressViews m_progressViews;
};
