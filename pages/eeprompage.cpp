#include "pages/eeprompage.h"

#include "bus/i2cbus.h"
#include "chips/eeprom.h"
#include "chips/eeprom24c02.h"
#include "files/filewriter.h"
#include "files/privateprofile.h"
#include "pages/outcometext.h"
#include "pages/pagewidgets.h"
#include "support/conversions.h"
#include "support/dialogs.h"
#include "support/dispatch.h"
#include "support/errors.h"
#include "support/text1252.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kValuesPerLine = 8;
constexpr int kHexadecimalFormat = 1; // item of RG_EEPromFormat

const QString kSection = QStringLiteral("EEPROM");
const QString kTypeKey = QStringLiteral("Type");

// The types as the chooser lists them: the 24C02 first, as designed, then
// the family in the order of its table.
QStringList typeNames()
{
    QStringList names{QLatin1String(chips::kDefaultEepromType.name)};
    for (const chips::EepromType &t : chips::kEepromTypes) {
        if (&t != &chips::kDefaultEepromType)
            names << QLatin1String(t.name);
    }
    return names;
}

// While a long read runs, the events it lets through (so that "Abbrechen"
// can be clicked) reach that button only: other input and closing the
// window are dropped, and so are the ticks of the pages' periodic timers,
// whose bus work would cut into the transfer; repainting goes on.
class OnlyTheCancelButton : public QObject {
public:
    explicit OnlyTheCancelButton(QWidget *button) : m_button(button) { qApp->installEventFilter(this); }
    ~OnlyTheCancelButton() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Timer:
            return qobject_cast<QTimer *>(watched) != nullptr;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            return watched != m_button;
        default:
            return false;
        }
    }

private:
    QWidget *m_button;
};

} // namespace

EEPROMPage::EEPROMPage(I2CBus &bus, QWidget *parent) : QWidget(parent), m_bus(bus)
{
    setObjectName(QStringLiteral("TS_EEPROM"));

    auto *addressLabel = new QLabel(QStringLiteral("Adresse:"), this);
    CB_EEPROM_ADR = newAddressSelector(QStringLiteral("CB_EEPROM_ADR"), 64, this);
    addressLabel->setBuddy(CB_EEPROM_ADR);

    auto *typeLabel = new QLabel(QStringLiteral("Typ:"), this);
    CB_EEPROMType = new QComboBox(this);
    CB_EEPROMType->setObjectName(QStringLiteral("CB_EEPROMType"));
    CB_EEPROMType->addItems(typeNames());
    typeLabel->setBuddy(CB_EEPROMType);

    PB_ReadEEProm = new QPushButton(QStringLiteral("Lesen"), this);
    PB_ReadEEProm->setObjectName(QStringLiteral("PB_ReadEEProm"));
    PB_CancelEEProm = new QPushButton(QStringLiteral("Abbrechen"), this);
    PB_CancelEEProm->setObjectName(QStringLiteral("PB_CancelEEProm"));
    PB_CancelEEProm->hide();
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
        auto *typeRow = new QHBoxLayout;
        typeRow->addWidget(typeLabel);
        typeRow->addWidget(CB_EEPROMType);
        typeRow->addStretch(1);
        controls->addLayout(typeRow);
    }
    controls->addWidget(PB_ReadEEProm);
    controls->addWidget(PB_CancelEEProm);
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
    // The stop is honoured after the byte in progress, with a stop.
    connect(PB_CancelEEProm, &QPushButton::clicked, this, [] { chips::requestStop(); });
    connect(PB_WriteEEProm, &QPushButton::clicked, this, guarded([this] { PB_WriteEEPromClick(); }));
    connect(PB_SaveContentsOfEEPROM, &QPushButton::clicked, this,
            guarded([this] { PB_SaveContentsOfEEPROMClick(); }));
}

void EEPROMPage::setProgressViews(ProgressViews views)
{
    m_progressViews = std::move(views);
}

void EEPROMPage::setStatusLine(std::function<void(const QString &)> statusLine)
{
    m_statusLine = std::move(statusLine);
}

void EEPROMPage::showStatus(const QString &text) const
{
    if (m_statusLine)
        m_statusLine(text);
}

QString EEPROMPage::Format_EEPROM_Value(uint8_t value, bool hexadecimal)
{
    return hexadecimal ? IntToHexStr(value, 2) : QString::number(value);
}

QStringList EEPROMPage::contentsLines(const std::vector<uint8_t> &bytes, bool hexadecimal)
{
    QStringList lines;
    if (bytes.empty())
        return lines;
    QString line;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        line += Format_EEPROM_Value(bytes[i], hexadecimal) + QLatin1Char(' ');
        if ((i + 1) % kValuesPerLine == 0) {
            lines << line;
            line.clear();
        }
    }
    lines << line; // the unfinished line
    lines << Format_EEPROM_Value(bytes.back(), false);
    return lines;
}

QByteArray EEPROMPage::contentsFileBytes(const QString &memoText)
{
    if (memoText.isEmpty())
        return {};
    QString text = memoText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    return toWindows1252(text);
}

void EEPROMPage::loadSettings(const TIniFile &ini)
{
    const QString stored = ini.ReadString(kSection, kTypeKey, QString());
    const chips::EepromType *type = chips::findEepromType(stored.toStdString());
    CB_EEPROMType->setCurrentText(QLatin1String(type ? type->name : chips::kDefaultEepromType.name));
}

void EEPROMPage::saveSettings(IniFileUpdate &update) const
{
    update.WriteOptionalSection(kSection, {OptionalKey::text(kTypeKey, CB_EEPROMType->currentText(),
                                                             QLatin1String(chips::kDefaultEepromType.name))});
}

void EEPROMPage::PB_ReadEEPromClick()
{
    const QString typeName = CB_EEPROMType->currentText();
    if (typeName != QLatin1String(chips::kDefaultEepromType.name)) {
        readLargerType(typeName);
        return;
    }
    ME_EEProm->clear();
    chips::Outcome read;
    {
        LongWorkProgress progress(m_progressViews, QStringLiteral("Lese EEPROM"));
        read = chips::eeprom24c02::readContents(m_bus, countsAsPercent(progress.reporter()));
    }
    showStatus(outcomeText(read));
    if (!read.ok())
        return;
    const bool hexadecimal = RG_EEPromFormat->ItemIndex() == kHexadecimalFormat;
    ME_EEProm->setPlainText(contentsLines(read.bytes, hexadecimal).join(QLatin1Char('\n')));
}

void EEPROMPage::readLargerType(const QString &typeName)
{
    const chips::EepromType *type = chips::findEepromType(typeName.toStdString());
    if (!type)
        return;
    const chips::eeprom::Eeprom chip{type, chips::eeprom24c02::kAddress};
    chips::eeprom::MemoryOutcome read;
    {
        // Bulk work beyond the page's designed 24C02 sequences.
        const chips::LeanTransfers lean(m_bus);
        LongWorkProgress progress(m_progressViews, QStringLiteral("Lese EEPROM"));
        const auto percent = countsAsPercent(progress.reporter());
        PB_CancelEEProm->show();
        PB_CancelEEProm->setEnabled(true);
        OnlyTheCancelButton exclusive(PB_CancelEEProm);
        read = chips::eeprom::read(m_bus, chip, 0, type->size, [&](int done, int total) {
            if (percent)
                percent(done, total);
            // Where "Abbrechen" can be clicked.
            QCoreApplication::processEvents();
        });
        PB_CancelEEProm->hide();
    }
    chips::clearStopRequest();
    // Stopped: the memo stays as it was.
    if (read.outcome.interrupted) {
        showStatus(QStringLiteral("Abgebrochen"));
        return;
    }
    showStatus(outcomeText(read.outcome));
    if (!read.ok())
        return;
    const bool hexadecimal = RG_EEPromFormat->ItemIndex() == kHexadecimalFormat;
    ME_EEProm->setPlainText(contentsLines(read.outcome.bytes, hexadecimal).join(QLatin1Char('\n')));
}

void EEPROMPage::PB_WriteEEPromClick()
{
    // A chip that never answered again after a write cycle is not there:
    // its address is what went unanswered.
    const chips::EepromType *type = chips::findEepromType(CB_EEPROMType->currentText().toStdString());
    if (!type || type == &chips::kDefaultEepromType) {
        showStatus(outcomeText(chips::eeprom24c02::writeTestPattern(m_bus)));
        return;
    }
    // A larger type takes the same cells with its own word address bytes;
    // the 24C02's two writes would put their second byte into its cells.
    const chips::eeprom::Eeprom chip{type, chips::eeprom24c02::kAddress};
    const chips::LeanTransfers lean(m_bus);
    const chips::eeprom::MemoryOutcome written =
        chips::eeprom::writeImage(m_bus, chip, chips::eeprom24c02::testPatternImage());
    showStatus(outcomeText(written.stillBusy ? chips::Outcome::failed(chips::Nack::Address) : written.outcome));
}

void EEPROMPage::PB_SaveContentsOfEEPROMClick()
{
    const QString path = dialogs().saveFileName({});
    if (path.isEmpty())
        return;
    FileWriter::saveFile(path, contentsFileBytes(ME_EEProm->toPlainText()));
}
