// Bus description files: what a good one builds, how a bad one is refused.

#include "sim/addaconverter.h"
#include "sim/busdescription.h"
#include "sim/eeprom.h"
#include "sim/ioexpander.h"
#include "sim/lcddriver.h"
#include "sim/simulation.h"
#include "sim/temperaturesensor.h"
#include "tests/sim/simtestbus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(BusDescription, BuildsChipsWithTheirStartingValues)
{
    SimulatedBus bus;
    const QString error = applyBusDescription(bus, QStringLiteral(
        "# comment line\n"
        "\n"
        "pcf8574 0x4e outside=0x0F   # trailing comment\n"
        "PCF8591 144 uref=2,5 ain0=1.25 ain3=0,5\n"
        "24C02 0xA2 fill=0x00 data=0xFE:01,0x02 write_cycle_ms=0\n"
        "PCF8576 0x72 subaddress=3\n"
        "LM75 0x9C temperature=-10.5\n"
        "fault vanish 0xA2 after=7\n"));
    ASSERT_EQ(error, QString());
    EXPECT_EQ(bus.addresses(), (std::vector<uint8_t>{0x4E, 0x72, 0x90, 0x9C, 0xA2}));
    EXPECT_EQ(bus.chip<SimIoExpander>(0x4E)->outsideDrive(), 0x0F);
    SimAddaConverter *adda = bus.chip<SimAddaConverter>(0x90);
    EXPECT_DOUBLE_EQ(adda->reference(), 2.5);
    EXPECT_DOUBLE_EQ(adda->input(0), 1.25);
    EXPECT_DOUBLE_EQ(adda->input(3), 0.5);
    SimEeprom *rom = bus.chip<SimEeprom>(0xA2);
    EXPECT_EQ(rom->at(0x00), 0x00);
    EXPECT_EQ(rom->at(0xFE), 0x01);
    EXPECT_EQ(rom->at(0xFF), 0x02);
    EXPECT_EQ(rom->writeCycle(), 0ns);
    EXPECT_EQ(bus.chip<SimLcdDriver>(0x72)->hardwareSubaddress(), 3);
    EXPECT_DOUBLE_EQ(bus.chip<SimTemperatureSensor>(0x9C)->temperature(), -10.5);
    EXPECT_EQ(bus.fault(), BusFault::None);
}

TEST(BusDescription, LineFaults)
{
    const struct {
        const char *text;
        BusFault fault;
    } cases[] = {
        {"fault no-adapter", BusFault::NoAdapter},
        {"FAULT No-Supply", BusFault::NoSupply},
        {"fault sda-stuck-low", BusFault::SdaStuckLow},
        {"fault scl-stuck-low", BusFault::SclStuckLow},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SimulatedBus bus;
        EXPECT_EQ(applyBusDescription(bus, QString::fromLatin1(c.text)), QString());
        EXPECT_EQ(bus.fault(), c.fault);
    }
}

TEST(BusDescription, RefusesABadLineNamingIt)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"PCF8574 0x40\nPCF9999 0x40",
         "Zeile 2: unbekannter Baustein \"PCF9999\" (bekannt sind PCF8574, PCF8591, 24C02, PCF8576, LM75, dazu fault)"},
        {"LM75", "Zeile 1: die Adresse fehlt"},
        {"LM75 0x9g", "Zeile 1: \"0x9g\" ist keine Adresse (erwartet etwa 0x40)"},
        {"LM75 256", "Zeile 1: \"256\" ist keine Adresse (erwartet etwa 0x40)"},
        {"LM75 0x9F", "Zeile 1: \"0x9F\" ist eine Leseadresse: anzugeben ist die gerade Schreibadresse"},
        {"\n\nPCF8576 0x74", "Zeile 3: der PCF8576 kann nur an den geraden Adressen 0x70 bis 0x72 sitzen, nicht an 0x74"},
        {"PCF8591 0x90\nLM75 0x90", "Zeile 2: die Adresse 0x90 ist schon vom PCF8591 belegt"},
        {"PCF8574 0x40 latch=0", "Zeile 1: unbekannte Angabe \"latch\" beim PCF8574 (möglich: outside)"},
        {"PCF8574 0x40 outside=0x100", "Zeile 1: \"0x100\" ist kein gültiger Wert für outside"},
        {"PCF8574 0x40 outside", "Zeile 1: \"outside\" hat nicht die Form NAME=WERT"},
        {"PCF8591 0x90 ain4=1", "Zeile 1: unbekannte Angabe \"ain4\" beim PCF8591 (möglich: uref, ain0, ain1, ain2, ain3)"},
        {"PCF8591 0x90 uref=0", "Zeile 1: uref muss größer als 0 sein, nicht 0"},
        {"PCF8591 0x90 ain1=1,2,3", "Zeile 1: \"1,2,3\" ist kein gültiger Wert für ain1"},
        {"24C02 0xA0 data=0x00:1,XY", "Zeile 1: \"XY\" in data ist kein Byte aus zwei Hexadezimalziffern"},
        {"24C02 0xA0 data=0xFF:01,02", "Zeile 1: data reicht über das Ende des EEPROM (Adresse 255) hinaus"},
        {"24C02 0xA0 data=01,02",
         "Zeile 1: data braucht die Form ADRESSE:HH,HH,... mit einer Adresse von 0 bis 255, nicht \"01,02\""},
        {"24C02 0xA0 write_cycle_ms=-1", "Zeile 1: write_cycle_ms muss zwischen 0 und 1000 liegen, nicht -1"},
        {"LM75 0x90 temperature=200", "Zeile 1: temperature muss zwischen -55 und 125 liegen, nicht 200"},
        {"fault", "Zeile 1: nach fault fehlt die Art der Störung"},
        {"fault smoke",
         "Zeile 1: unbekannte Störung \"smoke\" (möglich: no-adapter, no-supply, sda-stuck-low, scl-stuck-low, vanish)"},
        {"fault no-supply\nfault no-adapter", "Zeile 2: nur eine Leitungsstörung je Bus; die erste steht in Zeile 1"},
        {"fault no-supply now", "Zeile 1: nach fault no-supply folgt nichts mehr, hier steht aber \"now\""},
        {"fault vanish 0xA0 after=3", "Zeile 1: an der Adresse 0xA0 sitzt (noch) kein Baustein"},
        {"24C02 0xA0\nfault vanish 0xA0", "Zeile 2: vanish braucht after=ANZAHL (Bytes, bis der Baustein verschwindet)"},
        {"24C02 0xA0\nfault vanish 0xA0 after=0", "Zeile 2: \"0\" ist kein gültiger Wert für after"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SimulatedBus bus;
        EXPECT_EQ(applyBusDescription(bus, QString::fromUtf8(c.text)), QString::fromUtf8(c.error));
    }
}

TEST(BusDescription, ExampleFileAndDefaultBusAreAccepted)
{
    SimulatedBus example;
    EXPECT_EQ(loadBusDescription(example, QStringLiteral(BREVATEL_SOURCE_DIR "/sim/examples/workbench.bus")),
              QString());
    EXPECT_EQ(example.addresses().size(), 6u);
    SimulatedBus standard;
    EXPECT_EQ(applyBusDescription(standard, defaultBusDescription()), QString());
}

TEST(CreateSimulation, RefusesAFileNamingItAndTheLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bus.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PCF8574 0x40\nLM75 0x9E temperature=warm\n");
    file.close();

    Simulation bad = createSimulation(path);
    EXPECT_FALSE(bad.lines);
    EXPECT_EQ(bad.error, QStringLiteral("Busbeschreibung %1, Zeile 2: \"warm\" ist kein gültiger Wert für temperature")
                             .arg(path));

    const QString missing = dir.filePath(QStringLiteral("none.txt"));
    Simulation absent = createSimulation(missing);
    EXPECT_FALSE(absent.lines);
    EXPECT_EQ(absent.error, QStringLiteral("Busbeschreibung %1 kann nicht gelesen werden").arg(missing));
}

TEST(CreateSimulation, FileBusAnswersThroughTheDriver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bus.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PCF8574 0x44 outside=0x5A\n");
    file.close();
    Simulation sim = createSimulation(path);
    ASSERT_TRUE(sim.lines);
    EXPECT_EQ(sim.error, QString());
    const std::shared_ptr<ModemLines> previous = COM_Handle;
    COM_Handle = sim.lines;
    EXPECT_EQ(readTransfer(0x45, 1), std::vector<int>{0x5A});
    EXPECT_FALSE(writeTransfer(0x40, {}));
    COM_Handle = previous;
}

} // namespace
