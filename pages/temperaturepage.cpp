#include "pages/temperaturepage.h"

#include "chips/lm75.h"
#include "controls/digitalanzeige.h"
#include "pages/outcometext.h"
#include "pages/pagewidgets.h"
#include "pages/readingsplot.h"
#include "pages/selectoraddress.h"
#include "support/conversions.h"
#include "support/dispatch.h"
#include "support/numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// "75 / 01001011"
QString byteText(uint8_t b)
{
    return QString::number(b) + QStringLiteral(" / ") + IntToBin(b, 8);
}

QLabel *newLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton *newButton(const QString &name, const QString &text, int width, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumWidth(width);
    return button;
}

// One threshold: its edit with the label above, read and write buttons, and
// the two register bytes last written.
struct ThresholdPanel {
    QFrame *panel;
    THLLabeledEdit *edit;
    QPushButton *read;
    QPushButton *write;
    QLabel *msb;
    QLabel *lsb;
};

ThresholdPanel newThresholdPanel(QWidget *parent, const QString &panelName, int width,
                                 const QString &editName, const QString &caption,
                                 const QString &readName, const QString &writeName,
                                 const QString (&labelNames)[4])
{
    ThresholdPanel t;
    t.panel = new QFrame(parent);
    t.panel->setObjectName(panelName);
    t.panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    t.panel->setMinimumSize(width, 137);
    const int inner = width - 24;
    t.edit = newLabeledEdit(editName, TFieldtype::Integerno, caption, THLLabeledEdit::TLabelPosition::lpAbove,
                            QStringLiteral("0"), t.panel);
    t.edit->setMinimumWidth(inner);
    t.read = newButton(readName, QStringLiteral("Lesen"), inner, t.panel);
    t.write = newButton(writeName, QStringLiteral("Schreiben"), inner, t.panel);
    t.msb = newLabel(labelNames[1], QStringLiteral("..."), t.panel);
    t.lsb = newLabel(labelNames[3], QStringLiteral("..."), t.panel);

    auto *bytes = new QGridLayout;
    bytes->setVerticalSpacing(0);
    bytes->addWidget(newLabel(labelNames[0], QStringLiteral("MSB:"), t.panel), 0, 0);
    bytes->addWidget(t.msb, 0, 1);
    bytes->addWidget(newLabel(labelNames[2], QStringLiteral("LSB:"), t.panel), 1, 0);
    bytes->addWidget(t.lsb, 1, 1);
    bytes->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(t.panel);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    layout->addWidget(labeledEditBox(t.edit));
    layout->addSpacing(2);
    layout->addWidget(t.read);
    layout->addWidget(t.write);
    layout->addSpacing(4);
    layout->addLayout(bytes);
    layout->addStretch(1);
    return t;
}

} // namespace

TemperaturePage::TemperaturePage(I2CBus &bus, QWidget *parent) : QWidget(parent), m_bus(bus)
{
    setObjectName(QStringLiteral("TS_Temperature"));
    QGroupBox *sensor = createSensorBox();
    QLayout *reading = createReading();
    QLayout *history = createHistory();

    // The plot takes the room right of the readout, the largest free part
    // of the page at the window's size.
    auto *lower = new QHBoxLayout;
    lower->addLayout(reading);
    lower->addSpacing(8);
    lower->addLayout(history, 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 8);
    page->addWidget(sensor);
    page->addSpacing(12);
    page->addLayout(lower, 1);

    connectControls();
    m_now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    plotHistory();
}

QGroupBox *TemperaturePage::createSensorBox()
{
    auto *sensor = new QGroupBox(QStringLiteral("v"), this);
    sensor->setObjectName(QStringLiteral("GroupBox5"));
    sensor->setMinimumHeight(201);

    auto *label13 = newLabel(QStringLiteral("Label13"), QStringLiteral("Adresse:"), sensor);
    CB_AdrTemp = newAddressSelector(QStringLiteral("CB_AdrTemp"), 64, sensor);
    label13->setBuddy(CB_AdrTemp);

    const ThresholdPanel alarm = newThresholdPanel(
        sensor, QStringLiteral("Panel1"), 145, QStringLiteral("ED_AlarmTemp"), QStringLiteral("Alarmtemperatur"),
        QStringLiteral("PB_ReadAlarmTemp"), QStringLiteral("PB_AlarmTempWrite"),
        {QStringLiteral("Label15"), QStringLiteral("LB_AlarmMSB"), QStringLiteral("Label16"),
         QStringLiteral("LB_AlarmLSB")});
    ED_AlarmTemp = alarm.edit;
    PB_ReadAlarmTemp = alarm.read;
    PB_AlarmTempWrite = alarm.write;
    LB_AlarmMSB = alarm.msb;
    LB_AlarmLSB = alarm.lsb;

    const ThresholdPanel hysteresis = newThresholdPanel(
        sensor, QStringLiteral("Panel2"), 161, QStringLiteral("ED_ClearTemp"),
        QStringLiteral("Temperatur zur Alarmlöschung"), QStringLiteral("PB_ReadTHyst"),
        QStringLiteral("PB_WriteTHyst"),
        {QStringLiteral("Label17"), QStringLiteral("LB_THYSTMSB"), QStringLiteral("Label18"),
         QStringLiteral("LB_THYSTLSB")});
    ED_ClearTemp = hysteresis.edit;
    PB_ReadTHyst = hysteresis.read;
    PB_WriteTHyst = hysteresis.write;
    LB_THYSTMSB = hysteresis.msb;
    LB_THYSTLSB = hysteresis.lsb;

    QGroupBox *config = createConfiguration(sensor);

    auto *address = new QVBoxLayout;
    address->setSpacing(2);
    address->addWidget(label13);
    address->addWidget(CB_AdrTemp);
    auto *panels = new QHBoxLayout;
    panels->addWidget(alarm.panel);
    panels->addWidget(hysteresis.panel);
    panels->addSpacing(8);
    panels->addWidget(config);
    panels->addStretch(1);
    auto *layout = new QVBoxLayout(sensor);
    layout->addLayout(address);
    layout->addSpacing(4);
    layout->addLayout(panels);
    return sensor;
}

QGroupBox *TemperaturePage::createConfiguration(QWidget *sensor)
{
    auto *config = new QGroupBox(QStringLiteral("Konfiguration"), sensor);
    config->setObjectName(QStringLiteral("GroupBox6"));
    config->setMinimumSize(353, 137);
    CLB_TempConfig = new TCheckListBox(QStringLiteral("CLB_TempConfig"),
                                       {QStringLiteral("Shutdownmodus"),
                                        QStringLiteral("Compare oder Interruptmodus"),
                                        QStringLiteral("Polarität Overtemperature Shutdown")},
                                       config);
    CLB_TempConfig->setMinimumWidth(209);
    CLB_TempConfig->setFixedHeight(std::max(49, CLB_TempConfig->fullHeight()));
    CLB_TempConfig->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RG_TempFaultQueue = new TRadioGroup(QStringLiteral("RG_TempFaultQueue"), QStringLiteral("Fehlertoleranz"),
                                        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                                         QStringLiteral("6")},
                                        0, config);
    RG_TempFaultQueue->setMinimumWidth(89);
    PB_WriteTempConfig = newButton(QStringLiteral("PB_WriteTempConfig"), QStringLiteral("IC konfigurieren"), 121,
                                   config);
    LB_Configbyte = newLabel(QStringLiteral("LB_Configbyte"), QStringLiteral("..."), config);

    auto *byteRow = new QHBoxLayout;
    byteRow->addWidget(newLabel(QStringLiteral("Label14"), QStringLiteral("Konfigurationsbyte:"), config));
    byteRow->addWidget(LB_Configbyte, 1);
    auto *button = new QHBoxLayout;
    button->addWidget(PB_WriteTempConfig);
    button->addStretch(1);
    auto *grid = new QGridLayout(config);
    grid->addWidget(CLB_TempConfig, 0, 0);
    grid->addLayout(button, 1, 0);
    grid->addLayout(byteRow, 2, 0);
    grid->setRowStretch(3, 1);
    grid->addWidget(RG_TempFaultQueue, 0, 1, 4, 1);
    grid->setColumnStretch(0, 1);
    return config;
}

QLayout *TemperaturePage::createReading()
{
    PB_ReadTemp = newButton(QStringLiteral("PB_ReadTemp"), QStringLiteral("Temperatur Lesen"), 121, this);
    CB_ContTempRead = new QCheckBox(QStringLiteral("Kontinuierlich lesen"), this);
    CB_ContTempRead->setObjectName(QStringLiteral("CB_ContTempRead"));
    CB_ContTempRead->setMinimumWidth(177);

    // Six cells at scale 3: 636 x 150 pixels.
    DA_Temp = new TDigitalanzeige(this);
    DA_Temp->setObjectName(QStringLiteral("DA_Temp"));
    {
        const TDigitalanzeige::DeferredRepaint once(*DA_Temp);
        DA_Temp->setValue(QStringLiteral("E"));
        DA_Temp->setScale(3);
        DA_Temp->setDigits(6);
        DA_Temp->setBackground(Qt::black);
        DA_Temp->setAngel(0);
        DA_Temp->setColor(QColor(255, 0, 0));
        DA_Temp->setOFFColor(QColor(70, 0, 0));
    }

    TI_TemperatureRead = new QTimer(this);
    TI_TemperatureRead->setObjectName(QStringLiteral("TI_TemperatureRead"));
    TI_TemperatureRead->setInterval(1000);

    auto *reading = new QHBoxLayout;
    reading->setContentsMargins(24, 0, 0, 0);
    reading->addWidget(PB_ReadTemp);
    reading->addSpacing(40);
    reading->addWidget(CB_ContTempRead);
    reading->addStretch(1);

    auto *readout = new QHBoxLayout;
    readout->setContentsMargins(24, 0, 0, 0);
    readout->addWidget(DA_Temp);
    readout->addStretch(1);

    auto *column = new QVBoxLayout;
    column->addLayout(reading);
    column->addSpacing(40);
    column->addLayout(readout);
    column->addStretch(1);
    return column;
}

QLayout *TemperaturePage::createHistory()
{
    CH_Temp = new ReadingsPlot(QStringLiteral("CH_Temp"), QStringLiteral("°C"),
                               {{QStringLiteral("Temperatur"), QColor(200, 0, 0)},
                                {QStringLiteral("Alarm"), QColor(230, 120, 0), Qt::DashLine},
                                {QStringLiteral("Alarmlöschung"), QColor(0, 90, 200), Qt::DashLine}},
                               this);
    // Small enough that the page needs no more height than its readout.
    CH_Temp->setMinimumSize(240, 150);
    CB_TempHistorySpan = newSpanSelector(QStringLiteral("CB_TempHistorySpan"), this);
    PB_SaveTempHistory = newButton(QStringLiteral("PB_SaveTempHistory"), QStringLiteral("Verlauf speichern…"), 121, this);
    PB_ClearTempHistory = newButton(QStringLiteral("PB_ClearTempHistory"), QStringLiteral("Verlauf leeren"), 121, this);

    auto *span = new QHBoxLayout;
    auto *spanLabel = newLabel(QStringLiteral("LB_TempHistorySpan"), QStringLiteral("Zeitraum:"), this);
    spanLabel->setBuddy(CB_TempHistorySpan);
    span->addStretch(1);
    span->addWidget(spanLabel);
    span->addWidget(CB_TempHistorySpan);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(PB_SaveTempHistory);
    buttons->addWidget(PB_ClearTempHistory);
    auto *history = new QVBoxLayout;
    history->addLayout(span);
    history->addWidget(CH_Temp, 1);
    history->addLayout(buttons);
    return history;
}

void TemperaturePage::connectControls()
{
    connect(PB_ReadTemp, &QPushButton::clicked, this, guarded([this] { PB_ReadTempClick(); }));
    connect(PB_ReadAlarmTemp, &QPushButton::clicked, this, guarded([this] { PB_ReadAlarmTempClick(); }));
    connect(PB_ReadTHyst, &QPushButton::clicked, this, guarded([this] { PB_ReadTHystClick(); }));
    connect(PB_AlarmTempWrite, &QPushButton::clicked, this, guarded([this] { PB_AlarmTempWriteClick(); }));
    connect(PB_WriteTHyst, &QPushButton::clicked, this, guarded([this] { PB_WriteTHystClick(); }));
    connect(PB_WriteTempConfig, &QPushButton::clicked, this, guarded([this] { PB_WriteTempConfigClick(); }));
    // Each change of the check mark.
    connect(CB_ContTempRead, &QCheckBox::toggled, this, guarded([this] { CB_ContTempReadClick(); }));
    connect(TI_TemperatureRead, &QTimer::timeout, this, guarded([this] { TI_TemperatureReadTimer(); }));
    connect(PB_SaveTempHistory, &QPushButton::clicked, this, guarded([this] { PB_SaveTempHistoryClick(); }));
    connect(PB_ClearTempHistory, &QPushButton::clicked, this, guarded([this] { PB_ClearTempHistoryClick(); }));
    connect(CB_TempHistorySpan, &QComboBox::currentIndexChanged, this, [this] { plotHistory(); });
}

void TemperaturePage::setClock(std::function<qint64()> nowMsecs)
{
    m_now = std::move(nowMsecs);
    plotHistory();
}

void TemperaturePage::setHistoryCapacity(qsizetype capacity)
{
    m_history = readings::History<readings::TemperatureReading>(capacity);
    plotHistory();
}

void TemperaturePage::setStatusLine(std::function<void(const QString &)> statusLine)
{
    m_statusLine = std::move(statusLine);
}

void TemperaturePage::showStatus(const QString &text)
{
    if (m_statusLine)
        m_statusLine(text);
}

uint8_t TemperaturePage::sensorAddress() const
{
    const uint8_t address = selectorAddress(CB_AdrTemp->currentText());
    readAddressByte(address);
    return address;
}

double TemperaturePage::Temp_To_Degrees(uint8_t msb, uint8_t lsb)
{
    return chips::lm75::toDegrees(msb, lsb);
}

uint8_t TemperaturePage::Temp_Config_Byte() const
{
    return chips::lm75::configurationByte(CLB_TempConfig->Checked(0), CLB_TempConfig->Checked(1),
                                          CLB_TempConfig->Checked(2), RG_TempFaultQueue->ItemIndex());
}

std::optional<double> TemperaturePage::readRegister(uint8_t pointer)
{
    const chips::Outcome read = chips::lm75::readRegister(m_bus, sensorAddress(), pointer);
    showStatus(outcomeText(read));
    if (!read.ok())
        return std::nullopt;
    return Temp_To_Degrees(read.bytes[0], read.bytes[1]);
}

void TemperaturePage::PB_ReadTempClick()
{
    // "E" rather than a temperature nobody measured.
    const std::optional<double> degrees = readRegister(chips::lm75::kTemperature);
    DA_Temp->setValue(degrees ? FloatToStr(*degrees) + QChar(0xB0) + QLatin1Char('C') : QStringLiteral("E"));
    m_history.append({m_now(), degrees});
    plotHistory();
}

void TemperaturePage::PB_ReadAlarmTempClick()
{
    if (const std::optional<double> degrees = readRegister(chips::lm75::kOverTemperature)) {
        ED_AlarmTemp->setText(FloatToStr(*degrees));
        m_alarm = degrees;
        plotHistory();
    }
}

void TemperaturePage::PB_ReadTHystClick()
{
    if (const std::optional<double> degrees = readRegister(chips::lm75::kHysteresis)) {
        ED_ClearTemp->setText(FloatToStr(*degrees));
        m_clear = degrees;
        plotHistory();
    }
}

void TemperaturePage::PB_AlarmTempWriteClick()
{
    Write_Temp_Threshold(chips::lm75::kOverTemperature, readInteger(ED_AlarmTemp->text()).value_or(80));
}

void TemperaturePage::PB_WriteTHystClick()
{
    Write_Temp_Threshold(chips::lm75::kHysteresis, readInteger(ED_ClearTemp->text()).value_or(80));
}

void TemperaturePage::Write_Temp_Threshold(uint8_t pointer, int value)
{
    if (value < chips::lm75::kLowestDegrees || value > chips::lm75::kHighestDegrees)
        value = 80;
    const std::array<uint8_t, 2> bytes = chips::lm75::thresholdBytes(value);
    const chips::Outcome written = chips::lm75::writeThreshold(m_bus, sensorAddress(), pointer, bytes);
    showStatus(outcomeText(written));
    // A threshold the sensor did not take is not drawn as if it held it.
    if (written.ok()) {
        if (pointer == chips::lm75::kOverTemperature)
            m_alarm = value;
        else if (pointer == chips::lm75::kHysteresis)
            m_clear = value;
        plotHistory();
    }
    if (pointer == chips::lm75::kOverTemperature)
        LB_AlarmMSB->setText(byteText(bytes[0]));
    else if (pointer == chips::lm75::kHysteresis)
        LB_THYSTMSB->setText(byteText(bytes[0]));
    LB_AlarmLSB->setText(byteText(bytes[1]));
    LB_THYSTLSB->setText(byteText(bytes[1]));
}

void TemperaturePage::PB_WriteTempConfigClick()
{
    const uint8_t address = sensorAddress();
    const uint8_t b = Temp_Config_Byte();
    LB_Configbyte->setText(byteText(b));
    showStatus(outcomeText(chips::lm75::writeConfiguration(m_bus, address, b)));
}

void TemperaturePage::CB_ContTempReadClick()
{
    const bool on = CB_ContTempRead->isChecked();
    if (on)
        TI_TemperatureRead->start();
    else
        TI_TemperatureRead->stop();
    PB_ReadTemp->setEnabled(!on);
}

// Runs on while the page is disabled; a missing sensor shows as "E" and the
// status line, and the next tick tries again.
void TemperaturePage::TI_TemperatureReadTimer()
{
    PB_ReadTempClick();
}

void TemperaturePage::PB_SaveTempHistoryClick()
{
    saveHistoryFile(readings::csvText(m_history));
}

void TemperaturePage::PB_ClearTempHistoryClick()
{
    m_history.clear();
    plotHistory();
}

void TemperaturePage::plotHistory()
{
    const auto [from, to] = readings::timeWindow(m_history, chosenSpanMsecs(CB_TempHistorySpan), m_now());
    const int columns = CH_Temp->thinningColumns(m_history.size() - m_history.indexFrom(from));
    const std::vector<readings::Segment> segments = readings::temperatureSegments(m_history, {from, to, columns});
    std::vector<double> levels;
    for (const std::optional<double> &t : {m_alarm, m_clear}) {
        if (t)
            levels.push_back(*t);
    }
    const auto [low, high] = readings::valueRange(segments, levels, 1, {15, 30});
    CH_Temp->setTimeWindow(from, to);
    CH_Temp->setValueRange(low, high);
    CH_Temp->setSegments(kTemperatureLine, segments);
    CH_Temp->setLevel(kAlarmLine, m_alarm);
    CH_Temp->setLevel(kClearLine, m_clear);
}
