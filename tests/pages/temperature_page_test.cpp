// The temperature page end to end on a simulated LM75: the register
// transfers, the readout, the thresholds, the configuration byte, the
// status line, continuous reading by its tick, and the readings kept,
// plotted and saved.

#include "tests/pages/idlebus.h"
#include "controls/digitalanzeige.h"
#include "controls/hllabelededit.h"
#include "pages/pagewidgets.h"
#include "pages/readingsplot.h"
#include "pages/temperaturepage.h"
#include "sim/temperaturesensor.h"
#include "tests/common/filebytes.h"
#include "tests/common/filesizelimit.h"
#include "tests/pages/pagebus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct TemperatureOnBus : PageOnBus<TemperaturePage> {
    explicit TemperatureOnBus(bool withSensor = true)
    {
        if (withSensor)
            sensor = &bus->attach<SimTemperatureSensor>(0x9E);
        page->CB_AdrTemp->addItem(QStringLiteral("9E"));
        page->CB_AdrTemp->setCurrentIndex(0);
        page->setStatusLine([this](const QString &text) { status = text; });
    }
    QString readout() const { return page->DA_Temp->Value(); }
    // The readings' times come from the test: 14:00 local time on, moved
    // only by the test.
    void useTestClock() { page->setClock([this] { return now; }); }
    std::vector<readings::Segment> plotted(TemperaturePage::PlotLine line) const
    {
        return page->CH_Temp->segments(line);
    }
    SimTemperatureSensor *sensor = nullptr;
    QString status;
    qint64 now = QDateTime(QDate(2026, 12, 25), QTime(14, 0)).toMSecsSinceEpoch();
};


QString degrees(const char *text)
{
    return QString::fromUtf8(text) + QChar(0xB0) + QLatin1Char('C');
}

} // namespace

TEST(TemperaturePage, ReadsTheTemperatureWithARepeatedStart)
{
    GermanLocale german;
    TemperatureOnBus t;
    t.sensor->setTemperature(25.5);
    EXPECT_EQ(t.readout(), QStringLiteral("E"));
    t.click(t->PB_ReadTemp);
    EXPECT_EQ(t.bus->transcript(), lines({"START", "0x9E W ACK", "0x00 ACK", "RESTART", "0x9F R ACK",
                                          "READ 0x19 ACK", "READ 0x80 NACK", "STOP"}));
    EXPECT_EQ(t.readout(), degrees("25,5"));
    EXPECT_EQ(t.status, QStringLiteral("OK"));
}

TEST(TemperaturePage, TemperaturesBothSidesOfZeroInBothLocales)
{
    const struct {
        double celsius;
        const char *german;
        const char *english;
    } cases[] = {
        {25, "25", "25"},        {25.5, "25,5", "25.5"}, {0.5, "0,5", "0.5"},    {0, "0", "0"},
        {-0.5, "-0,5", "-0.5"},  {-1, "-1", "-1"},       {-25, "-25", "-25"},    {-55, "-55", "-55"},
        {-10.5, "-10,5", "-10.5"}, {125, "125", "125"},  {100.5, "100,5", "100.5"},
    };
    for (const bool german : {true, false}) {
        const GermanOrEnglishLocale locale(german);
        TemperatureOnBus t;
        for (const auto &c : cases) {
            t.sensor->setTemperature(c.celsius);
            t->PB_ReadTempClick();
            EXPECT_EQ(t.readout(), degrees(german ? c.german : c.english)) << c.celsius;
        }
    }
}

TEST(TemperaturePage, MissingSensorShowsNoTemperature)
{
    TemperatureOnBus t(false);
    t.click(t->PB_ReadTemp);
    EXPECT_EQ(t.bus->transcript(), lines({"START", "0x9E W NACK", "STOP"}));
    EXPECT_EQ(t.readout(), QStringLiteral("E"));
    EXPECT_EQ(t.status, QStringLiteral("FEHLER beim Schreiben der Adresse"));
    EXPECT_TRUE(t.dialogs->messages.isEmpty());
}

TEST(TemperaturePage, SensorVanishingMidTransferIsReported)
{
    const struct {
        int bytes; // the sensor's bytes that still go through
        const char *status;
        const char *last;
    } cases[] = {
        {1, "FEHLER beim Schreiben der Daten", "0x00 NACK"},    // the pointer
        {2, "FEHLER beim Schreiben der Adresse", "0x9F R NACK"}, // the read address
    };
    for (const auto &c : cases) {
        TemperatureOnBus t;
        t->PB_ReadTempClick();
        ASSERT_EQ(t.readout(), degrees("25"));
        t.bus->vanishAfter(0x9E, c.bytes);
        t.bus->clearTranscript();
        t->PB_ReadTempClick();
        const QStringList events = t.bus->events();
        ASSERT_GE(events.size(), 2);
        EXPECT_EQ(events[events.size() - 2], QString::fromUtf8(c.last));
        EXPECT_EQ(events.last(), QStringLiteral("STOP"));
        EXPECT_EQ(t.readout(), QStringLiteral("E"));
        EXPECT_EQ(t.status, QString::fromUtf8(c.status));
    }
}

TEST(TemperaturePage, ThresholdsReadIntoTheirEdits)
{
    GermanLocale german;
    TemperatureOnBus t;
    t.click(t->PB_ReadAlarmTemp);
    EXPECT_EQ(t->ED_AlarmTemp->text(), QStringLiteral("80"));
    EXPECT_EQ(t.bus->events()[2], QStringLiteral("0x03 ACK"));
    t.click(t->PB_ReadTHyst);
    EXPECT_EQ(t->ED_ClearTemp->text(), QStringLiteral("75"));
    EXPECT_EQ(t.status, QStringLiteral("OK"));

    // A half degree set by another program reads as such, and is no integer
    // to write back: that writes 80.
    writeTransfer(t.bus.i2c, 0x9E, {0x02, 0xED, 0x80});
    t.click(t->PB_ReadTHyst);
    EXPECT_EQ(t->ED_ClearTemp->text(), QStringLiteral("-18,5"));
    t.click(t->PB_WriteTHyst);
    EXPECT_EQ(t.sensor->hysteresis(), 80);

    // Reading leaves the byte labels alone.
    EXPECT_EQ(t->LB_AlarmMSB->text(), QStringLiteral("..."));
}

TEST(TemperaturePage, FailedThresholdReadLeavesTheEdit)
{
    TemperatureOnBus t;
    t->ED_AlarmTemp->setText(QStringLiteral("42"));
    t.bus->setChipPresent(0x9E, false);
    t.click(t->PB_ReadAlarmTemp);
    EXPECT_EQ(t->ED_AlarmTemp->text(), QStringLiteral("42"));
    EXPECT_EQ(t.status, QStringLiteral("FEHLER beim Schreiben der Adresse"));
}

TEST(TemperaturePage, ThresholdsWrittenInTwosComplement)
{
    const struct {
        bool alarm;
        const char *text;
        int degrees;
        const char *msbLabel;
    } cases[] = {
        {true, "75", 75, "75 / 01001011"},
        {false, "-10", -10, "246 / 11110110"},
        {false, "-55", -55, "201 / 11001001"},
        {true, "125", 125, "125 / 01111101"},
        {true, "-1", -1, "255 / 11111111"},
        {false, "-56", 80, "80 / 01010000"}, // outside the sensor's range
        {true, "126", 80, "80 / 01010000"},
        {true, "abc", 80, "80 / 01010000"},  // no integer
        {false, "", 80, "80 / 01010000"},
        {true, "75,5", 80, "80 / 01010000"},
    };
    for (const auto &c : cases) {
        TemperatureOnBus t;
        THLLabeledEdit *edit = c.alarm ? t->ED_AlarmTemp : t->ED_ClearTemp;
        edit->setText(QString::fromUtf8(c.text));
        t.click(c.alarm ? t->PB_AlarmTempWrite : t->PB_WriteTHyst);
        const char pointer = c.alarm ? 3 : 2;
        const char written[] = {pointer, char(uint8_t(c.degrees)), 0};
        EXPECT_EQ(t.sensor->received(), QByteArray(written, 3)) << c.text;
        EXPECT_EQ(c.alarm ? t.sensor->overTemperature() : t.sensor->hysteresis(), c.degrees) << c.text;
        EXPECT_EQ((c.alarm ? t->LB_AlarmMSB : t->LB_THYSTMSB)->text(), QString::fromUtf8(c.msbLabel)) << c.text;
        EXPECT_EQ((c.alarm ? t->LB_THYSTMSB : t->LB_AlarmMSB)->text(), QStringLiteral("...")) << c.text;
        EXPECT_EQ(t->LB_AlarmLSB->text(), QStringLiteral("0 / 00000000"));
        EXPECT_EQ(t->LB_THYSTLSB->text(), QStringLiteral("0 / 00000000"));
        EXPECT_EQ(t.status, QStringLiteral("OK"));
    }
}

TEST(TemperaturePage, ThresholdWrittenToNoSensorIsReported)
{
    TemperatureOnBus t(false);
    t->ED_AlarmTemp->setText(QStringLiteral("75"));
    t.click(t->PB_AlarmTempWrite);
    EXPECT_EQ(t.bus->transcript(), lines({"START", "0x9E W NACK", "STOP"}));
    EXPECT_EQ(t.status, QStringLiteral("FEHLER beim Schreiben der Adresse"));
}

TEST(TemperaturePage, ConfigurationByteFromTheSettings)
{
    const struct {
        bool checked[3];
        int queue;
        uint8_t byte;
        const char *label;
    } cases[] = {
        {{false, false, false}, 0, 0, "0 / 00000000"},
        {{true, true, true}, 3, 31, "31 / 00011111"},
        {{false, true, false}, 2, 18, "18 / 00010010"},
        {{false, false, true}, 1, 12, "12 / 00001100"},
    };
    for (const auto &c : cases) {
        TemperatureOnBus t;
        for (int i = 0; i < 3; ++i)
            t->CLB_TempConfig->setChecked(i, c.checked[i]);
        t.clickIndicator(t->RG_TempFaultQueue->button(c.queue));
        EXPECT_EQ(t->Temp_Config_Byte(), c.byte);
        t.click(t->PB_WriteTempConfig);
        EXPECT_EQ(t->LB_Configbyte->text(), QString::fromUtf8(c.label));
        const char written[] = {1, char(c.byte)};
        EXPECT_EQ(t.sensor->received(), QByteArray(written, 2));
        EXPECT_EQ(t.sensor->configuration(), c.byte);
        EXPECT_EQ(t.status, QStringLiteral("OK"));
    }
}

TEST(TemperaturePage, EmptySelectorAddressesZero)
{
    TemperatureOnBus t(false);
    t->CB_AdrTemp->clear();
    t.click(t->PB_WriteTempConfig);
    EXPECT_EQ(t.bus->transcript(), lines({"START", "0x00 W NACK", "STOP"}));
    EXPECT_EQ(t.status, QStringLiteral("FEHLER beim Schreiben der Adresse"));
}

TEST(TemperaturePage, ContinuousReadingSwitchesTimerAndButton)
{
    TemperatureOnBus t;
    EXPECT_FALSE(t->TI_TemperatureRead->isActive());
    EXPECT_EQ(t->TI_TemperatureRead->interval(), 1000);
    t.clickIndicator(t->CB_ContTempRead);
    ASSERT_TRUE(t->CB_ContTempRead->isChecked());
    EXPECT_TRUE(t->TI_TemperatureRead->isActive());
    EXPECT_FALSE(t->PB_ReadTemp->isEnabled());
    t.clickIndicator(t->CB_ContTempRead);
    EXPECT_FALSE(t->TI_TemperatureRead->isActive());
    EXPECT_TRUE(t->PB_ReadTemp->isEnabled());
    EXPECT_EQ(t.bus->transcript(), QString()) << "switching reads nothing by itself";
}

TEST(TemperaturePage, EachTickReadsAcrossASensorThatVanishesAndReturns)
{
    GermanLocale german;
    TemperatureOnBus t;
    t.sensor->setTemperature(22.5);
    t.clickIndicator(t->CB_ContTempRead);
    // The timer goes on while the page is disabled.
    t->setEnabled(false);
    EXPECT_TRUE(t->TI_TemperatureRead->isActive());

    t->TI_TemperatureReadTimer();
    EXPECT_EQ(t.readout(), degrees("22,5"));
    EXPECT_EQ(t.status, QStringLiteral("OK"));

    t.bus->setChipPresent(0x9E, false);
    for (int tick = 0; tick < 2; ++tick) {
        t->TI_TemperatureReadTimer();
        EXPECT_EQ(t.readout(), QStringLiteral("E"));
        EXPECT_EQ(t.status, QStringLiteral("FEHLER beim Schreiben der Adresse"));
    }

    t.bus->setChipPresent(0x9E, true);
    t.sensor->setTemperature(-3.5);
    t->TI_TemperatureReadTimer();
    EXPECT_EQ(t.readout(), degrees("-3,5"));
    EXPECT_EQ(t.status, QStringLiteral("OK"));
    EXPECT_TRUE(t->TI_TemperatureRead->isActive());
    EXPECT_TRUE(t.dialogs->messages.isEmpty());
}

TEST(TemperaturePage, TimerTicksReachTheReadout)
{
    TemperatureOnBus t;
    t.clickIndicator(t->CB_ContTempRead);
    // No waiting for a second: the next tick comes at once.
    t->TI_TemperatureRead->setInterval(0);
    t->TI_TemperatureRead->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.readout() == degrees("25"); }, 10000));
}

TEST(TemperaturePage, EveryReadingIsPlottedAndAFailedOneIsAGap)
{
    TemperatureOnBus t;
    t.useTestClock();
    const qint64 start = t.now;
    EXPECT_EQ(t.plotted(TemperaturePage::kTemperatureLine), std::vector<readings::Segment>());
    t.clickIndicator(t->CB_ContTempRead);
    const std::optional<double> ticks[] = {20, 20.5, std::nullopt, 21, std::nullopt, 22};
    for (const std::optional<double> &degrees : ticks) {
        t.bus->setChipPresent(0x9E, degrees.has_value());
        t.sensor->setTemperature(degrees.value_or(0));
        t->TI_TemperatureReadTimer();
        t.now += 1000;
    }
    // "Temperatur Lesen" adds its reading too.
    t.clickIndicator(t->CB_ContTempRead);
    t.sensor->setTemperature(23);
    t.click(t->PB_ReadTemp);

    EXPECT_EQ(t.plotted(TemperaturePage::kTemperatureLine),
              (std::vector<readings::Segment>{{{double(start), 20}, {double(start + 1000), 20.5}},
                                              {{double(start + 3000), 21}},
                                              {{double(start + 5000), 22}, {double(start + 6000), 23}}}));
    EXPECT_EQ(t->history().size(), 7);
    // From the first reading on, a minute at least, all the readings shown.
    EXPECT_EQ(t->CH_Temp->timeWindow().first, start);
    EXPECT_EQ(t->CH_Temp->timeWindow().second, start + 60 * 1000);
    EXPECT_EQ(t->CH_Temp->valueRange().first, 19);
    EXPECT_EQ(t->CH_Temp->valueRange().second, 24);
}

TEST(TemperaturePage, ThePlotShowsTheSpanChosen)
{
    TemperatureOnBus t;
    t.useTestClock();
    const qint64 start = t.now;
    for (int i = 0; i < 3; ++i) {
        t->PB_ReadTempClick();
        t.now += 30 * 60 * 1000;
    }
    const qint64 last = start + 60 * 60 * 1000;
    QComboBox *span = t->CB_TempHistorySpan;
    const struct {
        const char *text;
        qint64 msecs;
        size_t points;
    } cases[] = {{"1 Minute", 60000, 1}, {"10 Minuten", 600000, 1}, {"1 Stunde", 3600000, 3}, {"24 Stunden", 86400000, 3}};
    ASSERT_EQ(span->count(), 4);
    for (int i = 0; i < 4; ++i) {
        span->setFocus();
        QTest::keyClick(span, i == 0 ? Qt::Key_Home : Qt::Key_Down);
        ASSERT_EQ(span->currentText(), QString::fromUtf8(cases[i].text));
        EXPECT_EQ(t->CH_Temp->timeWindow().second, last);
        // No earlier than the first reading.
        EXPECT_EQ(t->CH_Temp->timeWindow().first, std::max(start, last - cases[i].msecs)) << cases[i].text;
        const std::vector<readings::Segment> shown = t.plotted(TemperaturePage::kTemperatureLine);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(size_t(shown[0].size()), cases[i].points) << cases[i].text;
    }
}

TEST(TemperaturePage, ThresholdsLastWrittenOrReadAreLevelsAcrossThePlot)
{
    TemperatureOnBus t;
    t.useTestClock();
    t->PB_ReadTempClick();
    const double from = double(t.now), to = double(t.now + 60 * 1000);
    EXPECT_TRUE(t.plotted(TemperaturePage::kAlarmLine).empty());
    EXPECT_TRUE(t.plotted(TemperaturePage::kClearLine).empty());

    t->ED_AlarmTemp->setText(QStringLiteral("75"));
    t.click(t->PB_AlarmTempWrite);
    EXPECT_EQ(t.plotted(TemperaturePage::kAlarmLine), (std::vector<readings::Segment>{{{from, 75}, {to, 75}}}));
    EXPECT_TRUE(t.plotted(TemperaturePage::kClearLine).empty());
    EXPECT_EQ(t->CH_Temp->valueRange().second, 76);

    // Set by another program, then read.
    writeTransfer(t.bus.i2c, 0x9E, {0x02, 0x3C, 0x00});
    t.click(t->PB_ReadTHyst);
    EXPECT_EQ(t.plotted(TemperaturePage::kClearLine), (std::vector<readings::Segment>{{{from, 60}, {to, 60}}}));

    // A threshold the sensor never took is not drawn.
    t.bus->setChipPresent(0x9E, false);
    t->ED_AlarmTemp->setText(QStringLiteral("100"));
    t.click(t->PB_AlarmTempWrite);
    t.click(t->PB_ReadTHyst);
    EXPECT_EQ(t.plotted(TemperaturePage::kAlarmLine), (std::vector<readings::Segment>{{{from, 75}, {to, 75}}}));
    EXPECT_EQ(t.plotted(TemperaturePage::kClearLine), (std::vector<readings::Segment>{{{from, 60}, {to, 60}}}));

    // The levels follow the time axis as it grows.
    t.now += 70 * 1000;
    t->PB_ReadTempClick();
    EXPECT_EQ(t.plotted(TemperaturePage::kAlarmLine),
              (std::vector<readings::Segment>{{{from, 75}, {to + 10 * 1000, 75}}}));
}

TEST(TemperaturePage, TheReadingsKeptAreBoundedOldestFirstOut)
{
    EXPECT_EQ(TemperaturePage(idleBus()).history().capacity(), 24 * 60 * 60);
    TemperatureOnBus t;
    t.useTestClock();
    t->setHistoryCapacity(4);
    const qint64 start = t.now;
    for (int i = 0; i < 7; ++i) {
        t.sensor->setTemperature(20 + i);
        t->TI_TemperatureReadTimer();
        t.now += 1000;
    }
    EXPECT_EQ(t->history().size(), 4);
    const std::vector<readings::Segment> plotted = t.plotted(TemperaturePage::kTemperatureLine);
    ASSERT_EQ(plotted.size(), 1u);
    EXPECT_EQ(plotted[0].first(), QPointF(double(start + 3000), 23));
    EXPECT_EQ(plotted[0].last(), QPointF(double(start + 6000), 26));
}

TEST(TemperaturePage, TheReadingsAreSavedAsCsvInBothLocalesAndCleared)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("verlauf.csv"));
    for (const bool german : {true, false}) {
        const GermanOrEnglishLocale locale(german);
        TemperatureOnBus t;
        t.useTestClock();
        t.now += 250;
        for (const std::optional<double> &degrees : {std::optional<double>(21.5), std::optional<double>(),
                                                     std::optional<double>(-0.5)}) {
            t.bus->setChipPresent(0x9E, degrees.has_value());
            t.sensor->setTemperature(degrees.value_or(0));
            t->TI_TemperatureReadTimer();
            t.now += 1000;
        }
        t.dialogs->saveAnswers.push_back(path);
        t.click(t->PB_SaveTempHistory);
        EXPECT_EQ(fileBytes(path), german ? QByteArray("Zeit;Temperatur in Grad Celsius\r\n"
                                                       "2026-12-25T14:00:00.250;21,5\r\n"
                                                       "2026-12-25T14:00:01.250;\r\n"
                                                       "2026-12-25T14:00:02.250;-0,5\r\n")
                                          : QByteArray("Zeit;Temperatur in Grad Celsius\r\n"
                                                       "2026-12-25T14:00:00.250;21.5\r\n"
                                                       "2026-12-25T14:00:01.250;\r\n"
                                                       "2026-12-25T14:00:02.250;-0.5\r\n"));
        EXPECT_TRUE(t.dialogs->messages.isEmpty());

        t.click(t->PB_ClearTempHistory);
        EXPECT_TRUE(t.plotted(TemperaturePage::kTemperatureLine).empty());
        t.dialogs->saveAnswers.push_back(path);
        t.click(t->PB_SaveTempHistory);
        EXPECT_EQ(fileBytes(path), QByteArray("Zeit;Temperatur in Grad Celsius\r\n"));
    }
}

TEST(TemperaturePage, AFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("verlauf.csv"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt\r\n");
    }
    TemperatureOnBus t;
    for (int i = 0; i < 10; ++i)
        t->TI_TemperatureReadTimer();
    {
        FileSizeLimit full(64);
        t.dialogs->saveAnswers.push_back(path);
        t.click(t->PB_SaveTempHistory);
    }
    EXPECT_EQ(t.dialogs->messages, QStringList{"In " + path + " kann nicht geschrieben werden"});
    EXPECT_EQ(fileBytes(path), QByteArray("alt\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"verlauf.csv"});

    // Cancelled: nothing written, nothing said.
    t.dialogs->messages.clear();
    t.click(t->PB_SaveTempHistory);
    EXPECT_EQ(t.dialogs->saveDialogs, 2);
    EXPECT_EQ(t.dialogs->saveKinds, QStringList(2, QStringLiteral("CSV-Dateien (*.csv)|csv")));
    EXPECT_TRUE(t.dialogs->messages.isEmpty());
    EXPECT_EQ(fileBytes(path), QByteArray("alt\r\n"));
}
