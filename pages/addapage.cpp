#include "pages/addapage.h"

#include "chips/pcf8591.h"
#include "controls/digitalanzeige.h"
#include "pages/outcometext.h"
#include "pages/pagewidgets.h"
#include "pages/readingsplot.h"
#include "pages/selectoraddress.h"
#include "support/conversions.h"
#include "support/dialogs.h"
#include "support/dispatch.h"
#include "support/errors.h"
#include "support/numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

THLEdit *newVoltageEdit(const QString &name, const QString &text, QWidget *parent)
{
    THLEdit *edit = newHLEdit(name, TFieldtype::Realno, text, parent);
    edit->setFixedWidth(64);
    return edit;
}

// A raw input code 0 to 255: three small cells.
TDigitalanzeige *newReadout(const QString &name, QWidget *parent)
{
    auto *readout = new TDigitalanzeige(parent);
    readout->setObjectName(name);
    {
        const TDigitalanzeige::DeferredRepaint once(*readout);
        readout->setScale(1);
        readout->setDigits(3);
        readout->setValue(QStringLiteral("0"));
    }
    return readout;
}

} // namespace

ADDAPage::ADDAPage(I2CBus &bus, QWidget *parent) : QWidget(parent), m_bus(bus)
{
    setObjectName(QStringLiteral("TS_ADDA1"));

    auto *frame = new QGroupBox(QStringLiteral("ADDA1"), this);
    QLayout *settings = createSettings(frame);
    PB_RW_Analog = new QPushButton(QStringLiteral("&Bearbeiten"), frame);
    PB_RW_Analog->setObjectName(QStringLiteral("PB_RW_Analog"));
    PB_RW_Analog->setMinimumWidth(121);
    CB_ContADDA1 = new QCheckBox(QStringLiteral("Kontinuierlich"), frame);
    CB_ContADDA1->setObjectName(QStringLiteral("CB_ContADDA1"));
    TI_ADDARead = new QTimer(this);
    TI_ADDARead->setObjectName(QStringLiteral("TI_ADDARead"));
    TI_ADDARead->setInterval(1000);
    QGroupBox *inputs = createInputs(frame);
    createHistory(frame);
    SB_ADDA1 = new TPageStatusBar(QStringLiteral("SB_ADDA1"), QStringLiteral("Status"), 300, this);
    layOut(frame, settings, inputs);
    connectControls();

    m_now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    plotHistory();
}

QLayout *ADDAPage::createSettings(QGroupBox *frame)
{
    // Address, reference and auto-increment.
    auto *general = new QGroupBox(QStringLiteral("Allgemein"), frame);
    CB_ADRADDA1 = new QComboBox(general);
    CB_ADRADDA1->setObjectName(QStringLiteral("CB_ADRADDA1"));
    CB_ADRADDA1->setEditable(true);
    CB_ADRADDA1->setFixedWidth(64);
    ED_UrefADDA1 = newVoltageEdit(QStringLiteral("ED_UrefADDA1"), QStringLiteral("5"), general);
    CB_AutoIncADDA1 = new QCheckBox(QStringLiteral("Autoincrement"), general);
    CB_AutoIncADDA1->setObjectName(QStringLiteral("CB_AutoIncADDA1"));
    {
        auto *addressLabel = new QLabel(QStringLiteral("Adresse:"), general);
        addressLabel->setBuddy(CB_ADRADDA1);
        auto *urefLabel = new QLabel(QStringLiteral("Uref1:"), general);
        urefLabel->setBuddy(ED_UrefADDA1);
        auto *grid = new QGridLayout(general);
        grid->addWidget(addressLabel, 0, 0);
        grid->addWidget(CB_ADRADDA1, 0, 1);
        grid->addWidget(urefLabel, 1, 0);
        grid->addWidget(ED_UrefADDA1, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Volt"), general), 1, 2);
        grid->addWidget(CB_AutoIncADDA1, 2, 0, 1, 3);
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(3, 1);
    }

    RG_ainadda1 = new TRadioGroup(QStringLiteral("RG_ainadda1"), QStringLiteral("Analog Eingänge"),
                                  {QStringLiteral("4 unabhängige Eingänge"),
                                   QStringLiteral("3 Differenzeingänge"),
                                   QStringLiteral("2 unabhängige und ein Differenzeingang"),
                                   QStringLiteral("2 Differenzeingänge")},
                                  0, frame);

    auto *output = new QGroupBox(QStringLiteral("Analog Ausgang"), frame);
    CB_AoutAdda1 = new QCheckBox(QStringLiteral("Analog Ausgang"), output);
    CB_AoutAdda1->setObjectName(QStringLiteral("CB_AoutAdda1"));
    ED_UoutADDA1 = newVoltageEdit(QStringLiteral("ED_UoutADDA1"), QStringLiteral("1"), output);
    {
        auto *uoutLabel = new QLabel(QStringLiteral("Uout1:"), output);
        uoutLabel->setBuddy(ED_UoutADDA1);
        auto *grid = new QGridLayout(output);
        grid->addWidget(CB_AoutAdda1, 0, 0, 1, 3);
        grid->addWidget(uoutLabel, 1, 0);
        grid->addWidget(ED_UoutADDA1, 1, 1);
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(2, 1);
    }

    auto *settings = new QHBoxLayout;
    settings->addWidget(general);
    settings->addWidget(RG_ainadda1);
    settings->addWidget(output);
    settings->addStretch(1);
    return settings;
}

QGroupBox *ADDAPage::createInputs(QGroupBox *frame)
{
    // The four input codes as read, raw.
    auto *inputs = new QGroupBox(QStringLiteral("Analog Eingänge"), frame);
    DA1 = newReadout(QStringLiteral("DA1"), inputs);
    DA2 = newReadout(QStringLiteral("DA2"), inputs);
    DA3 = newReadout(QStringLiteral("DA3"), inputs);
    DA4 = newReadout(QStringLiteral("DA4"), inputs);
    {
        auto *row = new QHBoxLayout(inputs);
        TDigitalanzeige *const readouts[] = {DA1, DA2, DA3, DA4};
        for (int i = 0; i < 4; ++i) {
            auto *caption = new QLabel(QStringLiteral("AI%1:").arg(i + 1), inputs);
            row->addWidget(caption);
            row->addWidget(readouts[i]);
            row->addSpacing(16);
        }
        row->addStretch(1);
    }
    return inputs;
}

void ADDAPage::createHistory(QGroupBox *frame)
{
    CH_ADDA1 = new ReadingsPlot(QStringLiteral("CH_ADDA1"), QStringLiteral("Code"),
                                {{QStringLiteral("AI1"), QColor(200, 0, 0)},
                                 {QStringLiteral("AI2"), QColor(0, 140, 0)},
                                 {QStringLiteral("AI3"), QColor(0, 70, 200)},
                                 {QStringLiteral("AI4"), QColor(200, 130, 0)}},
                                this);
    // Room for the bus monitor below the page at the window's default size.
    CH_ADDA1->setMinimumHeight(100);
    CH_ADDA1->setValueRange(0, chips::pcf8591::kHighestCode);
    CB_ADDAHistorySpan = newSpanSelector(QStringLiteral("CB_ADDAHistorySpan"), frame);
    PB_SaveADDAHistory = new QPushButton(QStringLiteral("Verlauf speichern…"), frame);
    PB_SaveADDAHistory->setObjectName(QStringLiteral("PB_SaveADDAHistory"));
    PB_SaveADDAHistory->setMinimumWidth(121);
    PB_ClearADDAHistory = new QPushButton(QStringLiteral("Verlauf leeren"), frame);
    PB_ClearADDAHistory->setObjectName(QStringLiteral("PB_ClearADDAHistory"));
    PB_ClearADDAHistory->setMinimumWidth(121);
}

void ADDAPage::layOut(QGroupBox *frame, QLayout *settings, QGroupBox *inputs)
{
    auto *action = new QHBoxLayout;
    action->addWidget(PB_RW_Analog);
    action->addSpacing(16);
    action->addWidget(CB_ContADDA1);
    action->addStretch(1);
    {
        auto *spanLabel = new QLabel(QStringLiteral("Zeitraum:"), frame);
        spanLabel->setBuddy(CB_ADDAHistorySpan);
        action->addWidget(spanLabel);
        action->addWidget(CB_ADDAHistorySpan);
    }
    action->addWidget(PB_SaveADDAHistory);
    action->addWidget(PB_ClearADDAHistory);

    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(settings);
    frameLayout->addLayout(action);
    frameLayout->addWidget(inputs);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(8, 8, 8, 8);
    content->addWidget(frame);
    content->addWidget(CH_ADDA1, 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(content, 1);
    page->addWidget(SB_ADDA1);
}

void ADDAPage::connectControls()
{
    connect(PB_RW_Analog, &QPushButton::clicked, this, guarded([this] { PB_RW_AnalogClick(); }));
    connect(CB_ContADDA1, &QCheckBox::toggled, this, guarded([this] { CB_ContADDA1Click(); }));
    connect(TI_ADDARead, &QTimer::timeout, this, guarded([this] { TI_ADDAReadTimer(); }));
    connect(PB_SaveADDAHistory, &QPushButton::clicked, this, guarded([this] { PB_SaveADDAHistoryClick(); }));
    connect(PB_ClearADDAHistory, &QPushButton::clicked, this, guarded([this] { PB_ClearADDAHistoryClick(); }));
    connect(CB_ADDAHistorySpan, &QComboBox::currentIndexChanged, this, [this] { plotHistory(); });
    // The volts axis follows Uref1 as it is typed.
    connect(ED_UrefADDA1, &QLineEdit::textChanged, this, [this] { plotHistory(); });
}

void ADDAPage::setClock(std::function<qint64()> nowMsecs)
{
    m_now = std::move(nowMsecs);
    plotHistory();
}

void ADDAPage::setHistoryCapacity(qsizetype capacity)
{
    m_history = readings::History<readings::InputsReading>(capacity);
    plotHistory();
}

uint8_t ADDAPage::Build_ADDA_Control() const
{
    return chips::pcf8591::controlByte(RG_ainadda1->ItemIndex(), CB_AoutAdda1->isChecked(),
                                       CB_AutoIncADDA1->isChecked());
}

chips::pcf8591::OutputCode ADDAPage::checkedOutputCode() const
{
    // A text that is no number counts as 0.
    const double uref = double(readReal(ED_UrefADDA1->text()).value_or(0));
    const double uout = double(readReal(ED_UoutADDA1->text()).value_or(0));
    const chips::pcf8591::OutputCode out = chips::pcf8591::outputCode(uout, uref);
    switch (out.fault) {
    case chips::pcf8591::CodeFault::None:
        break;
    case chips::pcf8591::CodeFault::InvalidOperation:
        throw FloatInvalidOpError();
    case chips::pcf8591::CodeFault::DivisionByZero:
        throw FloatZeroDivideError();
    case chips::pcf8591::CodeFault::OutOfRange:
        throw RangeError();
    }
    return out;
}

uint8_t ADDAPage::Calc_ADDA_Output() const
{
    const chips::pcf8591::OutputCode out = checkedOutputCode();
    if (out.aboveReference)
        dialogs().message(QStringLiteral("Fehler: Ausgangsspannung ist grösser als Referenzspannung!"));
    return out.code;
}

void ADDAPage::PB_RW_AnalogClick()
{
    const uint8_t address = selectorAddress(CB_ADRADDA1->currentText());
    const uint8_t control = Build_ADDA_Control();
    const uint8_t code = Calc_ADDA_Output();
    const uint8_t readAddress = readAddressByte(address);
    m_lastTransfersOk = false;

    // A failed write does not stop the read. A failed read's message
    // replaces the write's, but a read that works does not turn a refused
    // write into "OK": the readouts show the inputs, the status line the
    // write's fault.
    const chips::Outcome written = chips::pcf8591::writeControl(m_bus, address, control, code);
    if (!written.ok())
        SB_ADDA1->setPanelText(outcomeText(
            written, {.data = {QStringLiteral("FEHLER beim Schreiben des Mode-Byte"),
                               QStringLiteral("FEHLER beim Schreiben des Analogout-Wertes")}}));

    const chips::Outcome read = chips::pcf8591::readInputs(m_bus, address);
    QString status = outcomeText(
        read, {.readAddress = QStringLiteral("FEHLER Kein ACK fuer Lesen von Adr ") + ByteToHex(readAddress)});
    if (!read.ok()) {
        SB_ADDA1->setPanelText(status);
        m_history.append({m_now(), std::nullopt});
        plotHistory();
        return;
    }
    TDigitalanzeige *const readouts[] = {DA1, DA2, DA3, DA4};
    readings::InputCodes codes{};
    for (int i = 0; i < chips::pcf8591::kInputs; ++i) {
        const uint8_t value = read.bytes[size_t(i)];
        codes[size_t(i)] = value;
        status += QLatin1Char(' ') + ByteToHex(value);
        readouts[i]->setValue(QString::number(value));
    }
    if (written.ok())
        SB_ADDA1->setPanelText(status);
    m_lastTransfersOk = written.ok();
    m_history.append({m_now(), codes});
    plotHistory();
}

void ADDAPage::CB_ContADDA1Click()
{
    if (CB_ContADDA1->isChecked())
        TI_ADDARead->start();
    else
        TI_ADDARead->stop();
}

void ADDAPage::TI_ADDAReadTimer()
{
    // Stopped while the operation runs, so that no tick comes while one of
    // its message boxes is open; started again only when all went well.
    TI_ADDARead->stop();
    bool carryOn = false;
    const auto next = qScopeGuard([&] {
        if (carryOn)
            TI_ADDARead->start();
        else
            CB_ContADDA1->setChecked(false);
    });
    const bool warns = checkedOutputCode().aboveReference;
    m_lastTransfersOk = false;
    PB_RW_AnalogClick();
    carryOn = m_lastTransfersOk && !warns && CB_ContADDA1->isChecked();
}

void ADDAPage::PB_SaveADDAHistoryClick()
{
    saveHistoryFile(readings::csvText(m_history));
}

void ADDAPage::PB_ClearADDAHistoryClick()
{
    m_history.clear();
    plotHistory();
}

void ADDAPage::plotHistory()
{
    const auto [from, to] = readings::timeWindow(m_history, chosenSpanMsecs(CB_ADDAHistorySpan), m_now());
    const int columns = CH_ADDA1->thinningColumns(m_history.size() - m_history.indexFrom(from));
    CH_ADDA1->setTimeWindow(from, to);
    for (int input = 0; input < chips::pcf8591::kInputs; ++input)
        CH_ADDA1->setSegments(input, readings::inputSegments(m_history, {from, to, columns}, input));
    // A reference that is no positive number has no volts to show.
    const double uref = double(readReal(ED_UrefADDA1->text()).value_or(0));
    if (uref > 0)
        CH_ADDA1->setSecondAxis(QStringLiteral("Volt"), 0, chips::pcf8591::inputVoltage(chips::pcf8591::kHighestCode, uref));
}
