// The bus scan on its own: which addresses become rows and selector entries,
// and the traffic it puts on the bus.

#include "app/busscan.h"
#include "bus/i2cbus.h"
#include "sim/simulatedbus.h"
#include "sim/temperaturesensor.h"
#include "tests/app/busfakes.h"

#include <gtest/gtest.h>

namespace {
const QList<TICDef> kDefinitions = {
    {QStringLiteral("PCF8574 IO-Erweiterung"), 64, 78},
    {QStringLiteral("PCF8576 LCD-Treiber"), 112, 112},
    {QStringLiteral("PCF8591 AD/DA-Wandler"), 144, 157},
    {QStringLiteral("LM75 Temperatursensor"), 158, 159},
    {QStringLiteral("24C02 EEPROM"), 160, 175},
    {QStringLiteral("Unbekannt"), -1, -1},
};

// "Nr | Slave | Adresse | HEX" per row, then "selector: entries" for each
// selector that got any.
QString describe(const BusScanResult &result)
{
    QStringList lines;
    for (const ScanRow &row : result.rows) {
        lines << QStringLiteral("%1 | %2 | %3 | %4")
                     .arg(row.number)
                     .arg(row.slave)
                     .arg(row.address)
                     .arg(QString::number(row.address, 16).rightJustified(2, QLatin1Char('0')).toUpper());
    }
    for (size_t i = 0; i < kScanRoutes.size(); ++i) {
        if (!result.selectorEntries[i].isEmpty())
            lines << QStringLiteral("%1: %2").arg(QLatin1String(kScanRoutes[i].selector),
                                                   result.selectorEntries[i].join(QLatin1Char(' ')));
    }
    return lines.join(QLatin1Char('\n'));
}

BusScanResult scanWith(const QSet<int> &acknowledging, const QList<TICDef> *definitions)
{
    RecordingBus bus;
    FakeChips chips(bus.lines(), acknowledging);
    return Scan_Bus(bus.bus(), definitions);
}

struct ScanCase {
    const char *name;
    QSet<int> acknowledging;
    const char *expected;
};

class ScanCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanCases, RowsAndSelectorEntries)
{
    const ScanCase &c = GetParam();
    const BusScanResult result = scanWith(c.acknowledging, &kDefinitions);
    EXPECT_TRUE(result.cableOk);
    EXPECT_EQ(describe(result), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    BusScan, ScanCases,
    ::testing::Values(
        ScanCase{"ChipAtWriteAndReadAddress", {0x40, 0x41},
                 "1 | PCF8574 IO-Erweiterung | 64 | 40\n"
                 "CB_AdrIO1: 40"},
        ScanCase{"OddAddressAloneIsNoRow", {0x43}, ""},
        ScanCase{"ConverterAndSensorSideBySide", {0x9C, 0x9D, 0x9E, 0x9F},
                 "1 | PCF8591 AD/DA-Wandler | 156 | 9C\n"
                 "2 | LM75 Temperatursensor | 158 | 9E\n"
                 "CB_ADRADDA1: 9C\n"
                 "CB_AdrTemp: 9E"},
        ScanCase{"ListedButRoutedNowhere", {0x72, 0xA0},
                 "1 | Unbekannt | 114 | 72\n"
                 "2 | 24C02 EEPROM | 160 | A0"},
        ScanCase{"SeveralExpandersLowestSelected", {0x4E, 0x40, 0x44, 0x70},
                 "1 | PCF8574 IO-Erweiterung | 64 | 40\n"
                 "2 | PCF8574 IO-Erweiterung | 68 | 44\n"
                 "3 | PCF8574 IO-Erweiterung | 78 | 4E\n"
                 "4 | PCF8576 LCD-Treiber | 112 | 70\n"
                 "CB_AdrIO1: 40 44 4E\n"
                 "CB_AdrDisplay: 70"}),
    [](const ::testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

TEST(BusScan, WithoutDefinitionsEveryChipIsUnknownAndRoutedNowhere)
{
    const QList<TICDef> none;
    const QString expected = QStringLiteral("1 | unbekannter Baustein | 64 | 40\n"
                                            "2 | unbekannter Baustein | 160 | A0");
    EXPECT_EQ(describe(scanWith({0x40, 0xA0}, &none)), expected);
    EXPECT_EQ(describe(scanWith({0x40, 0xA0}, nullptr)), expected);
}

TEST(BusScan, OverlappingDefinitionsShowTheFirstNameAndRouteOncePerDefinition)
{
    const QList<TICDef> overlapping = {
        {QStringLiteral("erste"), 0x40, 0x4E},
        {QStringLiteral("zweite"), 0x40, 0x40},
        {QStringLiteral("letzte"), -1, -1},
    };
    EXPECT_EQ(describe(scanWith({0x40}, &overlapping)),
              QStringLiteral("1 | erste | 64 | 40\n"
                             "CB_AdrIO1: 40 40"));
}

TEST(BusScan, ProbesEveryAddressByteAndStopsAfterEach)
{
    RecordingBus bus;
    FakeChips chips(bus.lines(), {0x40, 0x41});
    Scan_Bus(bus.bus(), &kDefinitions);

    // The cable test ends by pulling SDA low while SCL is high.
    QStringList expected{QStringLiteral("START")};
    for (int a = 0; a <= 255; ++a) {
        expected << QStringLiteral("START")
                 << QStringLiteral("BYTE ") + QString::number(a, 16).rightJustified(2, QLatin1Char('0')).toUpper()
                 << (a == 0x40 || a == 0x41 ? QStringLiteral("ACK") : QStringLiteral("NACK"));
        // The answered read address: one byte read to end it.
        if (a == 0x41)
            expected << QStringLiteral("BYTE FF");
        expected << QStringLiteral("STOP");
    }
    EXPECT_EQ(chips.events().join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    EXPECT_EQ(bus.bus().Delay_Factor, 10);
}

// The program is asked to end in the middle of the scan: the probe in
// progress ends with its stop, and no further probe begins.
TEST(BusScan, AStopRequestEndsTheScanAfterTheProbeInProgress)
{
    RecordingBus bus;
    FakeChips chips(bus.lines(), {0x40, 0x41});
    int asked = 0;
    const BusScanResult result = Scan_Bus(bus.bus(), &kDefinitions, {}, [&] { return ++asked > 0x42; });

    EXPECT_EQ(asked, 0x43);
    EXPECT_EQ(describe(result), QStringLiteral("1 | PCF8574 IO-Erweiterung | 64 | 40\nCB_AdrIO1: 40"));
    const QStringList events = chips.events();
    EXPECT_EQ(events.mid(events.size() - 5), (QStringList{"START", "BYTE 41", "ACK", "BYTE FF", "STOP"}));
    EXPECT_EQ(events.count(QStringLiteral("STOP")), 0x42);
}

TEST(BusScan, FailedCableTestProbesNothing)
{
    RecordingBus bus;
    FakeChips chips(bus.lines(), allAddresses());
    chips.setPowered(false);
    const BusScanResult result = Scan_Bus(bus.bus(), &kDefinitions);

    EXPECT_FALSE(result.cableOk);
    EXPECT_EQ(scanOutcome(result), ScanOutcome::CableFailed);
    EXPECT_EQ(describe(result), QString());
    EXPECT_EQ(bus.lines().runsOnce(), kFailedCableTest);
}

TEST(BusScan, ReportsEveryPercentOfTheProbesRisingToHundred)
{
    RecordingBus bus;
    FakeChips chips(bus.lines(), {0x40, 0x41});
    std::vector<int> percents;
    std::vector<qsizetype> lineOpsAt; // how far the traffic was at each report
    const BusScanResult result = Scan_Bus(bus.bus(), &kDefinitions, [&](int p) {
        percents.push_back(p);
        lineOpsAt.push_back(bus.lines().log().size());
    });
    EXPECT_EQ(describe(result), QStringLiteral("1 | PCF8574 IO-Erweiterung | 64 | 40\nCB_AdrIO1: 40"));
    ASSERT_EQ(percents.size(), 100u);
    for (size_t i = 0; i < percents.size(); ++i)
        EXPECT_EQ(percents[i], int(i) + 1);
    // Reported as the probes go, the last after the last probe's stop.
    EXPECT_LT(lineOpsAt.front(), lineOpsAt.back() / 50);
    EXPECT_EQ(lineOpsAt.back(), bus.lines().log().size());

    RecordingBus dead;
    FakeChips none(dead.lines());
    none.setPowered(false);
    bool told = false;
    Scan_Bus(dead.bus(), &kDefinitions, [&](int) { told = true; });
    EXPECT_FALSE(told) << "a failed cable test probes nothing";
}

TEST(BusScan, Outcomes)
{
    EXPECT_EQ(scanOutcome(scanWith({}, &kDefinitions)), ScanOutcome::NoSlave);
    EXPECT_EQ(scanOutcome(scanWith({0x41}, &kDefinitions)), ScanOutcome::NoSlave);
    EXPECT_EQ(scanOutcome(scanWith({0x40}, &kDefinitions)), ScanOutcome::Found);
    const BusScanResult all = scanWith(allAddresses(), &kDefinitions);
    EXPECT_EQ(all.rows.size(), 128);
    EXPECT_EQ(all.rows.last().number, 128);
    EXPECT_EQ(all.rows.last().address, 254);
    EXPECT_EQ(scanOutcome(all), ScanOutcome::AllAnswered);
}
} // namespace

namespace {
// A chip that answers its read address starts sending at once. A probe that
// stopped right after the acknowledge would leave it holding SDA low (the
// first data bit of an LM75 at room temperature is 0): the stop is lost and
// the following probes see its bits instead of an acknowledge.
TEST(BusScan, AChipThatAnswersItsReadAddressIsReleasedBeforeTheStop)
{
    auto bus = std::make_shared<SimulatedBus>();
    bus->attach<SimTemperatureSensor>(0x9E).setTemperature(22.5);
    I2CBus i2c(nullptr);
    i2c.setTurnLength(BusTurnLength::zero());
    i2c.setHandle(bus);
    const BusScanResult result = Scan_Bus(i2c, &kDefinitions);

    EXPECT_EQ(describe(result), QStringLiteral("1 | LM75 Temperatursensor | 158 | 9E\n"
                                               "CB_AdrTemp: 9E"));
    const QString transcript = bus->transcript();
    EXPECT_TRUE(transcript.contains(QStringLiteral("0x9F R ACK\nREAD 0x16 NACK\nSTOP\nSTART\n0xA0 W NACK")))
        << qPrintable(transcript);
}
} // namespace
