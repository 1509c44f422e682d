#include "pages/eeprompage.h"

#include "pages/pagewidgets.h"
#include "support/dispatch.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

EEPROMPage::EEPROMPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TS_EEPROM"));

    auto *addressLabel = new QLabel(QStringLiteral("Adresse:"), this);
    CB_EEPROM_ADR = newAddressSelector(QStringLiteral("CB_EEPROM_ADR"), 64, this);
    addressLabel->setBuddy(CB_EEPROM_ADR);

    PB_ReadEEProm = new QPushButton(QStringLiteral("Lesen"), this);
    PB_ReadEEProm->setObjectName(QStringLiteral("PB_ReadEEProm"));
    PB_WriteEEProm = new QPushButton(QStringLiteral("Schreiben"), this);
    PB_WriteEEProm->setObjectName(QStringLiteral("PB_WriteEEProm"));

    ED_EEPROMLength = newLabeledEdit(QStringLiteral("ED_EEPROMLength"), TFieldtype::Integerno,
                                     QStringLiteral("Länge des EEPROM"),
                                     THLLabeledEdit::TLabelPosition::lpAbove, QStringLiteral("256"), this);
    HLEdit1 = newHLEdit(QStringLiteral("HLEdit1"), TFieldtype::Integerno, QStringLiteral("5"), this);

    RG_EEPromFormat = new TRadioGroup(QStringLiteral("RG_EEPromFormat"), QStringLiteral("EEPROM Format"),
                                      {QStringLiteral("Dezimal"), QStringLiteral("Hexadezimal")}, 0, this);

    PB_SaveContentsOfEEPROM = new QPushButton(QStringLiteral("Speichern"), this);
    PB_SaveContentsOfEEPROM->setObjectName(QStringLiteral("PB_SaveContentsOfEEPROM"));

    ME_EEProm = new QPlainTextEdit(this);
    ME_EEProm->setObjectName(QStringLiteral("ME_EEProm"));
    {
        QFont courier(QStringLiteral("Courier"));
        courier.setStyleHint(QFont::TypeWriter);
        courier.setFixedPitch(true);
        courier.setPixelSize(15);
        ME_EEProm->setFont(courier);
    }
    // One line of the memo is one row of eight values; it is never wrapped.
    ME_EEProm->setLineWrapMode(QPlainTextEdit::NoWrap);
    ME_EEProm->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ME_EEProm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ME_EEProm->setMinimumWidth(ME_EEProm->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);

    auto *controls = new QVBoxLayout;
    {
        auto *addressRow = new QHBoxLayout;
        addressRow->addWidget(addressLabel);
        addressRow->addWidget(CB_EEPROM_ADR);
        addressRow->addStretch(1);
        controls->addLayout(addressRow);
    }
    controls->addWidget(PB_ReadEEProm);
    controls->addWidget(PB_WriteEEProm);
    controls->addSpacing(12);
    controls->addWidget(labeledEditBox(ED_EEPROMLength));
    controls->addWidget(HLEdit1);
    controls->addSpacing(12);
    controls->addWidget(RG_EEPromFormat);
    controls->addWidget(PB_SaveContentsOfEEPROM);
    controls->addStretch(1);

    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addLayout(controls);
    page->addSpacing(8);
    page->addWidget(ME_EEProm, 1);

    connect(PB_ReadEEProm, &QPushButton::clicked, this, guarded([this] { PB_ReadEEPromClick(); }));
    connect(PB_WriteEEProm, &QPushButton::clicked, this, guarded([this] { PB_WriteEEPromClick(); }));
    connect(PB_SaveContentsOfEEPROM, &QPushButton::clicked, this,
            guarded([this] { PB_SaveContentsOfEEPROMClick(); }));
}

void EEPROMPage::setStatusLine(std::function<void(const QString &)> statusLine)
{
    m_statusLine = std::move(statusLine);
}

void EEPROMPage::PB_ReadEEPromClick() {}

void EEPROMPage::PB_WriteEEPromClick() {}

void EEPROMPage::PB_SaveContentsOfEEPROMClick() {}
