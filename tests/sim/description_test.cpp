// Bus description files: what a good one builds, how a bad one is refused.

#include "bus/adapter.h"
#include "sim/addaconverter.h"
#include "sim/busdescription.h"
#include "sim/chipkinds.h"
#include "sim/eeprom.h"
#include "sim/ioexpander.h"
#include "sim/lcddriver.h"
#include "sim/simulation.h"
#include "sim/temperaturesensor.h"
#include "tests/sim/simtestbus.h"

#include <QDir>
#include <sys/stat.h>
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
        "LM75 0x9C temperature=-10.5 swing=2,5 swing_period_s=60\n"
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
    EXPECT_EQ(rom->type().name, std::string_view("24C02"));
    EXPECT_EQ(bus.chip<SimLcdDriver>(0x72)->hardwareSubaddress(), 3);
    EXPECT_DOUBLE_EQ(bus.chip<SimTemperatureSensor>(0x9C)->temperature(), -10.5);
    EXPECT_DOUBLE_EQ(bus.chip<SimTemperatureSensor>(0x9C)->swing(), 2.5);
    EXPECT_EQ(bus.chip<SimTemperatureSensor>(0x9C)->swingPeriod(), 60s);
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
        {"LM75", "Zeile 1: die Adresse fehlt"},
        {"LM75 0x9g", "Zeile 1: \"0x9g\" ist keine Adresse (erwartet etwa 0x40)"},
        {"LM75 256", "Zeile 1: \"256\" ist keine Adresse (erwartet etwa 0x40)"},
        {"LM75 0x9F", "Zeile 1: \"0x9F\" ist eine Leseadresse: anzugeben ist die gerade Schreibadresse"},
        {"\n\nPCF8576 0x74", "Zeile 3: der PCF8576 kann nur an den geraden Adressen 0x70 bis 0x72 sitzen, nicht an 0x74"},
        {"PCF8591 0x90\nLM75 0x90", "Zeile 2: die Adresse 0x90 ist schon vom PCF8591 belegt"},
        {"PCF8574 0x40 outside=0x100", "Zeile 1: \"0x100\" ist kein gültiger Wert für outside"},
        {"PCF8574 0x40 outside", "Zeile 1: \"outside\" hat nicht die Form NAME=WERT"},
        {"PCF8591 0x90 uref=0", "Zeile 1: uref muss größer als 0 sein, nicht 0"},
        {"PCF8591 0x90 ain1=1,2,3", "Zeile 1: \"1,2,3\" ist kein gültiger Wert für ain1"},
        {"24C02 0xA0 data=0x00:1,XY", "Zeile 1: \"XY\" in data ist kein Byte aus zwei Hexadezimalziffern"},
        {"24C02 0xA0 data=0xFF:01,02", "Zeile 1: data reicht über das Ende des EEPROM (Adresse 255) hinaus"},
        {"24C02 0xA0 data=01,02",
         "Zeile 1: data braucht die Form ADRESSE:HH,HH,... mit einer Adresse von 0 bis 255, nicht \"01,02\""},
        {"24C256 0xA0 data=0x7FFF:01,02", "Zeile 1: data reicht über das Ende des EEPROM (Adresse 32767) hinaus"},
        {"24C01 0xA0 data=128:01",
         "Zeile 1: data braucht die Form ADRESSE:HH,HH,... mit einer Adresse von 0 bis 127, nicht \"128:01\""},
        {"24C16 0xA2", "Zeile 1: der 24C16 kann nur an der Adresse 0xA0 sitzen, nicht an 0xA2"},
        {"24C04 0xA2", "Zeile 1: der 24C04 kann nur an den Adressen 0xA0, 0xA4, 0xA8, 0xAC sitzen, nicht an 0xA2"},
        {"24LC1025 0xA8", "Zeile 1: der 24LC1025 kann nur an den geraden Adressen 0xA0 bis 0xA6 sitzen, nicht an 0xA8"},
        {"24C02 0xA6\n24C16 0xA0", "Zeile 2: die Adresse 0xA6 ist schon vom 24C02 belegt"},
        {"24LC1025 0xA0\n24C02 0xA8", "Zeile 2: die Adresse 0xA8 ist schon vom 24LC1025 belegt"},
        {"24C02 0xA0 write_cycle_ms=-1", "Zeile 1: write_cycle_ms muss zwischen 0 und 1000 liegen, nicht -1"},
        {"LM75 0x90 temperature=200", "Zeile 1: temperature muss zwischen -55 und 125 liegen, nicht 200"},
        {"LM75 0x90 swing=-1", "Zeile 1: swing muss zwischen 0 und 90 liegen, nicht -1"},
        {"LM75 0x90 swing_period_s=0,5", "Zeile 1: swing_period_s muss zwischen 1 und 86400 liegen, nicht 0,5"},
        {"fault", "Zeile 1: nach fault fehlt die Art der Störung"},
        {"fault smoke",
         "Zeile 1: unbekannte Störung \"smoke\" (möglich: no-adapter, no-supply, sda-stuck-low, scl-stuck-low, vanish, "
         "unplug)"},
        {"fault no-supply\nfault no-adapter", "Zeile 2: nur eine Leitungsstörung je Bus; die erste steht in Zeile 1"},
        {"fault no-supply now", "Zeile 1: nach fault no-supply folgt nichts mehr, hier steht aber \"now\""},
        {"fault vanish 0xA0 after=3", "Zeile 1: an der Adresse 0xA0 sitzt (noch) kein Baustein"},
        {"24C02 0xA0\nfault vanish 0xA0", "Zeile 2: vanish braucht after=ANZAHL (Bytes, bis der Baustein verschwindet)"},
        {"24C02 0xA0\nfault vanish 0xA0 after=0", "Zeile 2: \"0\" ist kein gültiger Wert für after"},
        {"fault unplug", "Zeile 1: unplug braucht after=ANZAHL (Leitungsaufrufe, bis der Adapter abgezogen wird)"},
        {"fault unplug after=0", "Zeile 1: \"0\" ist kein gültiger Wert für after"},
        {"fault unplug at=3", "Zeile 1: unbekannte Angabe \"at\" bei unplug (möglich: after)"},
        {"fault unplug after=3\nfault unplug after=4", "Zeile 2: nur ein unplug je Bus; das erste steht in Zeile 1"},
        {"latency", "Zeile 1: nach latency fehlt die Zeit je Leitungsaufruf (etwa 0.5ms)"},
        {"latency 5", "Zeile 1: \"5\" ist keine Zeit von 0 bis 100 ms (etwa 0.5ms oder 125us)"},
        {"latency -1ms", "Zeile 1: \"-1ms\" ist keine Zeit von 0 bis 100 ms (etwa 0.5ms oder 125us)"},
        {"latency 101ms", "Zeile 1: \"101ms\" ist keine Zeit von 0 bis 100 ms (etwa 0.5ms oder 125us)"},
        {"latency 1s", "Zeile 1: \"1s\" ist keine Zeit von 0 bis 100 ms (etwa 0.5ms oder 125us)"},
        {"latency 1ms now", "Zeile 1: nach latency 1ms folgt nichts mehr, hier steht aber \"now\""},
        {"latency 1ms\nlatency 2ms", "Zeile 2: nur eine Latenz je Bus; die erste steht in Zeile 1"},
        {"adapter", "Zeile 1: nach adapter fehlt die Art des Adapters (direct, live, cached, frozen, cdc) oder wiring und "
                    "die Verdrahtung"},
        {"adapter invert=sda", "Zeile 1: unbekannter Adapter \"invert=sda\" (möglich: direct, live, cached, frozen, cdc, "
                               "oder wiring und die Verdrahtung)"},
        {"adapter wiring", "Zeile 1: nach adapter folgt wiring und die Verdrahtung (etwa adapter wiring invert=sda)"},
        {"adapter wiring sda=cts", "Zeile 1: Verdrahtung nicht lesbar: sda=cts"},
        {"adapter wiring invert=sda now", "Zeile 1: nach adapter wiring invert=sda folgt nichts mehr, hier steht aber \"now\""},
        {"adapter wiring invert=sda\nadapter wiring invert=scl",
         "Zeile 2: nur eine Verdrahtung je Bus; die erste steht in Zeile 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SimulatedBus bus;
        EXPECT_EQ(applyBusDescription(bus, QString::fromUtf8(c.text)), QString::fromUtf8(c.error));
    }
}

// The chip kinds' registry: the kinds a line may name and the keys each
// takes, as its messages list them.
TEST(ChipKinds, RefusalsNameTheKnownKindsAndKeys)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"PCF8574 0x40\nPCF9999 0x40",
         "Zeile 2: unbekannter Baustein \"PCF9999\" (bekannt sind PCF8574, PCF8591, 24C01, 24C02, 24C04, 24C08, 24C16, "
         "24C32, 24C64, 24C128, 24C256, 24C512, 24C1024, 24LC1025, PCF8576, LM75, dazu fault)"},
        {"PCF8574 0x40 latch=0", "Zeile 1: unbekannte Angabe \"latch\" beim PCF8574 (möglich: outside)"},
        {"PCF8591 0x90 ain4=1", "Zeile 1: unbekannte Angabe \"ain4\" beim PCF8591 (möglich: uref, ain0, ain1, ain2, ain3)"},
        {"24c02 0xA0 Size=512", "Zeile 1: unbekannte Angabe \"size\" beim 24C02 (möglich: fill, data, write_cycle_ms, image)"},
        {"PCF8576 0x70 contrast=3", "Zeile 1: unbekannte Angabe \"contrast\" beim PCF8576 (möglich: subaddress)"},
        {"LM75 0x9E outside=0xFF", "Zeile 1: unbekannte Angabe \"outside\" beim LM75 (möglich: temperature, swing, swing_period_s)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SimulatedBus bus;
        EXPECT_EQ(applyBusDescription(bus, QString::fromUtf8(c.text)), QString::fromUtf8(c.error));
    }
}

TEST(ChipKinds, EachKindMakesAChipOfItsPart)
{
    for (const ChipKind &kind : chipKinds()) {
        SCOPED_TRACE(kind.partName);
        EXPECT_STREQ(kind.make()->partName(), kind.partName);
        EXPECT_EQ(findChipKind(QString::fromLatin1(kind.partName).toLower()), &kind);
    }
    EXPECT_EQ(findChipKind(QStringLiteral("PCF9999")), nullptr);
}

TEST(BusDescription, LatencyOfEachLineCall)
{
    const struct {
        const char *text;
        std::chrono::nanoseconds latency;
    } cases[] = {
        {"latency 0.5ms", 500us},  {"LATENCY 0,5MS", 500us}, {"latency 125us", 125us},
        {"latency 125µs", 125us}, {"latency 100ms", 100ms},  {"latency 0", 0ns},
        {"PCF8574 0x40", 0ns},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SimulatedBus bus;
        EXPECT_EQ(applyBusDescription(bus, QString::fromUtf8(c.text)), QString());
        EXPECT_EQ(bus.latency(), c.latency);
    }
}

// The simulated adapter wired otherwise: its outputs and inputs follow the
// wiring, so an inverted SDA line reads CTS off while the line is high.
TEST(BusDescription, AdapterWiring)
{
    SimulatedBus bus;
    ASSERT_EQ(applyBusDescription(bus, QStringLiteral("Adapter Wiring invert=sda")), QString());
    EXPECT_EQ(bus.wiring(), parseWiring(QStringLiteral("invert=sda")));
    EXPECT_FALSE(bus.sdaLevel()) << "the outputs as the driver leaves them on open: SDA pulled low";
    bus.setOutput(ModemOutput::Dtr, false);
    EXPECT_TRUE(bus.sdaLevel());
    EXPECT_EQ(bus.status() & ModemStatus::Cts, 0u);
    bus.setOutput(ModemOutput::Dtr, true);
    EXPECT_FALSE(bus.sdaLevel());
    EXPECT_EQ(bus.status() & ModemStatus::Cts, ModemStatus::Cts);
}

// Every line call, a change or a status query, spends the latency on the
// bus's clock, so a slow adapter costs simulated time and no real time here.
TEST(BusDescription, LatencyIsSpentOnEveryLineCall)
{
    SimTestBus bus;
    ASSERT_EQ(applyBusDescription(*bus.bus, QStringLiteral("latency 0.5ms\nPCF8574 0x40")), QString());
    bus.i2c.I2C_Start(10); // five line changes
    EXPECT_EQ(bus.clock->now(), 2500us);
    bus.i2c.Read_SDA();
    EXPECT_EQ(bus.clock->now(), 3000us);
    bus.i2c.I2C_WriteByte(0x40); // 37 line operations
    bus.i2c.I2C_Stop();          // 4
    EXPECT_EQ(bus.clock->now(), 3000us + 41 * 500us);
    EXPECT_EQ(bus->transcript(), lines({"START", "0x40 W ACK", "STOP"}));
}

// The same description with LF, CR LF or CR line ends builds the same bus
// and refuses the same line with the same words.
TEST(BusDescription, LineEndsLfCrLfAndCrAlike)
{
    for (const char *end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(QByteArray(end).toHex().constData());
        const QString eol = QString::fromLatin1(end);
        SimulatedBus good;
        EXPECT_EQ(applyBusDescription(good, QStringLiteral("# a bus%1PCF8574 0x40%1%1LM75 0x9E%1").arg(eol)),
                  QString());
        EXPECT_EQ(good.addresses(), (std::vector<uint8_t>{0x40, 0x9E}));
        SimulatedBus bad;
        EXPECT_EQ(applyBusDescription(bad, QStringLiteral("PCF8574 0x40%1LM75 0x9E temperature=warm%1PCF8576 0x70")
                                               .arg(eol)),
                  QStringLiteral("Zeile 2: \"warm\" ist kein gültiger Wert für temperature"));
    }
}

// A NUL or another control character is refused as a bad character of its
// line, and the message holds none.
TEST(BusDescription, RefusesControlCharacters)
{
    const struct {
        QString text;
        const char *error;
    } cases[] = {
        {QStringLiteral("PCF8574 0x40 outside=0x0") + QChar(0) + QStringLiteral("FF"),
         "Zeile 1: unzulässiges Zeichen 0x00 an Stelle 25"},
        {QStringLiteral("LM75 0x9E\n") + QChar(0) + QStringLiteral("\n"), "Zeile 2: unzulässiges Zeichen 0x00 an Stelle 1"},
        {QStringLiteral("LM75 0x9E # a comment ") + QChar(0x1B), "Zeile 1: unzulässiges Zeichen 0x1B an Stelle 23"},
        {QStringLiteral("LM75 0x9E\ttemperature=20"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        SimulatedBus bus;
        const QString error = applyBusDescription(bus, c.text);
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_FALSE(error.contains(QChar(0)));
    }
}

TEST(CreateSimulation, RefusesAFileBeyondOneMegabyteNamingIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto writeComment = [&](const QString &name, qint64 bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("PCF8574 0x40\n#"));
        file.write(QByteArray(bytes - file.size() - 1, 'x'));
        file.write("\n");
        return path;
    };
    const QString fits = writeComment(QStringLiteral("fits.bus"), 1024 * 1024);
    EXPECT_EQ(createSimulation(fits).error, QString());
    const QString large = writeComment(QStringLiteral("large.bus"), 1024 * 1024 + 1);
    const Simulation refused = createSimulation(large);
    EXPECT_FALSE(refused.lines);
    EXPECT_EQ(refused.error, QStringLiteral("Busbeschreibung %1 ist größer als 1 MB und wird nicht gelesen").arg(large));
}

#ifdef Q_OS_UNIX
// No regular file is read at all: an endless device would never end, a FIFO
// that nobody writes would block the start for ever.
TEST(BusDescription, ADeviceOrAFifoIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("bus.fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {QStringLiteral("/dev/zero"), fifo}) {
        const Simulation refused = createSimulation(path);
        EXPECT_FALSE(refused.lines);
        EXPECT_EQ(refused.error, QStringLiteral("Busbeschreibung %1 kann nicht gelesen werden").arg(path));
    }
}
#endif

TEST(BusDescription, ExampleFileAndDefaultBusAreAccepted)
{
    SimulatedBus example;
    EXPECT_EQ(loadBusDescription(example, QStringLiteral(BREVATEL_SOURCE_DIR "/sim/examples/workbench.bus")),
              QString());
    EXPECT_EQ(example.addresses().size(), 6u);
    SimulatedBus usb;
    EXPECT_EQ(loadBusDescription(usb, QStringLiteral(BREVATEL_SOURCE_DIR "/sim/examples/usb-adapter.bus")),
              QString());
    EXPECT_EQ(usb.latency(), 500us);
    EXPECT_EQ(usb.addresses().size(), 5u);
    SimulatedBus large;
    EXPECT_EQ(loadBusDescription(large, QStringLiteral(BREVATEL_SOURCE_DIR "/sim/examples/large-eeprom.bus")),
              QString());
    EXPECT_EQ(large.chip<SimEeprom>(0xA2)->type().name, std::string_view("24C256"));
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
    I2CBus i2c(nullptr);
    i2c.setTurnLength(BusTurnLength::zero());
    i2c.setHandle(sim.lines);
    EXPECT_EQ(readTransfer(i2c, 0x45, 1), std::vector<int>{0x5A});
    EXPECT_FALSE(writeTransfer(i2c, 0x40, {}));
}

} // namespace
