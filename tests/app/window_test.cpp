// The main window end to end: start-up on a bus of fake chips, the scan and
// the cable test through the System page's controls, the forced input, a
// failing start-up step and the shut-down.

#include "app/comcb.h"
#include "app/fo_i2c.h"
#include "app/pagecontrol.h"
#include "app/pageregistry.h"
#include "app/statuspanels.h"
#include "app/systempage.h"
#include "controls/digitalanzeige.h"
#include "bus/i2cbus.h"
#include "port/seriallines.h"
#include "files/filehandling.h"
#include "chips/pcf8576.h"
#include "sim/simulation.h"
#include "support/errors.h"
#include "tests/app/busfakes.h"
#include "tests/common/pseudoterminal.h"
#include "tests/common/scripteddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kDefinitionFile = "Bausteine fuer die Tests\r\n"
                                   "\"PCF8574 IO-Erweiterung\",\"64\",\"78\"\r\n"
                                   "\"PCF8576 LCD-Treiber\",\"0x70\",\"0x70\"\r\n"
                                   "\"PCF8591 AD/DA-Wandler\",\"144\",\"157\"\r\n"
                                   "\"LM75 Temperatursensor\",\"158\",\"159\"\r\n"
                                   "\"24C02 EEPROM\",\"160\",\"175\"\r\n"
                                   "\"unbekannter Baustein\",\"-1\",\"-1\"\r\n";
const QByteArray kIoFile = "\"1\",\"Taster\"\r\n\"2\",\"Lampe\"\r\n";

// Two expanders, the LCD driver, the converter, the sensor and the EEPROM,
// each answering its write and its read address.
const QSet<int> kChips = {0x40, 0x41, 0x44, 0x45, 0x70, 0x71, 0x90, 0x91,
                          0x9E, 0x9F, 0xA0, 0xA1};

const QString kRowsOfChips = QStringLiteral("1 | PCF8574 IO-Erweiterung | 64 | 40\n"
                                            "2 | PCF8574 IO-Erweiterung | 68 | 44\n"
                                            "3 | PCF8576 LCD-Treiber | 112 | 70\n"
                                            "4 | PCF8591 AD/DA-Wandler | 144 | 90\n"
                                            "5 | LM75 Temperatursensor | 158 | 9E\n"
                                            "6 | 24C02 EEPROM | 160 | A0");
const QString kSelectorsOfChips = QStringLiteral("CB_AdrIO1: 40 44 [40]\n"
                                                 "CB_AdrDisplay: 70 [70]\n"
                                                 "CB_ADRADDA1: 90 [90]\n"
                                                 "CB_AdrTemp: 9E [9E]");
// The status line's caption after a failed cable test, then what the test
// found: here the chips without supply, both lines low throughout.
const QString kCableMessage = QStringLiteral("Kabel defekt oder keine Spannung an Slave-Bausteinen! kein Eingang "
                                             "ändert sich, SDA und SCL bleiben low (Kurzschluss nach Masse oder "
                                             "keine Spannung an den Slave-Bausteinen)");
// COM1 is opened twice at start-up: the port chooser's probe at its creation
// opens and drops it, then Open_COM opens it for the bus.
constexpr int kOpensAtStartUp = 2;


// What a person sees of a tab's lamp.
QString lampOf(const QIcon &icon)
{
    if (icon.isNull())
        return QStringLiteral("kein Bild");
    const QColor c = icon.pixmap(16, 16).toImage().pixelColor(8, 8);
    if (c.green() > 2 * c.red() && c.green() > 100)
        return QStringLiteral("grün");
    if (c.red() > 2 * c.green() && c.red() > 100)
        return QStringLiteral("rot");
    return QStringLiteral("?");
}

class Window : public ::testing::Test {
protected:
    ProgramBus programBus; // first: everything below runs on it
    void SetUp() override { Segment_Table = {}; }

    void TearDown() override
    {
        window.reset();
        ports.reset();
        resetProgramState();
    }

    void writeFile(const QString &name, const QByteArray &content) { writeProgramFile(dir, name, content); }

    // Both files in place, the chips on a powered bus behind COM1.
    void startOn(const QSet<int> &acknowledging)
    {
        writeFile(QStringLiteral("I2CDef.txt"), kDefinitionFile);
        writeFile(QStringLiteral("IOs.txt"), kIoFile);
        startWith(acknowledging);
    }

    void startWith(const QSet<int> &acknowledging)
    {
        lines = std::make_shared<RecordingLines>();
        chips = std::make_unique<FakeChips>(*lines, acknowledging);
        ports = std::make_unique<FakePortScope>(programBus.bus(), lines);
        startWindow();
    }

    void startWindow()
    {
        window = std::make_unique<TFO_I2C>(programBus.bus(), dir.path() + QLatin1Char('/'));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    template <class T>
    T *child(const char *name) const
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString rows() const { return systemRows(*window); }

    // Both files in place, the default simulated bus behind COM1.
    void startOnTheSimulatedAdapter()
    {
        writeFile(QStringLiteral("I2CDef.txt"), kDefinitionFile);
        writeFile(QStringLiteral("IOs.txt"), kIoFile);
        Simulation simulation = createSimulation(QString());
        ASSERT_TRUE(simulation.lines) << simulation.error.toStdString();
        programBus.bus().setPorts(std::make_unique<SinglePortMap>(simulation.lines));
        startWindow();
    }

    QString selectors() const
    {
        QStringList lines;
        for (const char *name : {"CB_AdrIO1", "CB_AdrDisplay", "CB_ADRADDA1", "CB_AdrTemp"}) {
            const QComboBox *combo = child<QComboBox>(name);
            if (!combo)
                continue;
            QStringList entries;
            for (int i = 0; i < combo->count(); ++i)
                entries << combo->itemText(i);
            lines << QStringLiteral("%1: %2 [%3]")
                         .arg(QLatin1String(name), entries.join(QLatin1Char(' ')), combo->currentText());
        }
        return lines.join(QLatin1Char('\n'));
    }

    // "caption: an|aus, lamp" for every tab.
    QString pages() const
    {
        QStringList lines;
        TPageControl *pc = window->PC1;
        for (int i = 0; i < pc->count(); ++i) {
            lines << QStringLiteral("%1: %2, %3")
                         .arg(pc->tabText(i),
                              pc->widget(i)->isEnabled() ? QStringLiteral("an") : QStringLiteral("aus"),
                              lampOf(pc->tabIcon(i)));
        }
        return lines.join(QLatin1Char('\n'));
    }

    QString statusLine() const { return window->SB1->panelText(0); }

    // The names in the IO page's list, which start-up step 8 fills.
    QString ioPoints() const
    {
        QStringList names;
        for (int i = 0; i < window->TS_IO1->LV_IO1->topLevelItemCount(); ++i)
            names << window->TS_IO1->LV_IO1->topLevelItem(i)->text(1);
        return names.join(QLatin1Char(' '));
    }
    // Start-up step 9 fills the LCD character table.
    static bool segmentTableFilled()
    {
        return std::any_of(Segment_Table.begin(), Segment_Table.end(),
                           [](const TSegmentEntry &e) { return e != TSegmentEntry{}; });
    }
    QString scanStatus() const { return window->TS_System->SB_sys->panelText(0); }

    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    QTemporaryDir dir;
    ScriptedDialogsScope dialogs;
    std::shared_ptr<RecordingLines> lines;
    std::unique_ptr<FakeChips> chips;
    std::unique_ptr<FakePortScope> ports;
    std::unique_ptr<TFO_I2C> window;
};

const QString kAllUsable = QStringLiteral("IO1: an, grün\n"
                                          "ADDA: an, grün\n"
                                          "EEPROM: an, grün\n"
                                          "Display: an, grün\n"
                                          "Temperatur: an, grün\n"
                                          "System: an, kein Bild");
const QString kAllDisabled = QStringLiteral("IO1: aus, rot\n"
                                            "ADDA: aus, rot\n"
                                            "EEPROM: aus, rot\n"
                                            "Display: aus, rot\n"
                                            "Temperatur: aus, rot\n"
                                            "System: an, kein Bild");

TEST_F(Window, StartUpListsTheChipsAndFillsTheSelectors)
{
    startOn(kChips);

    EXPECT_EQ(rows(), kRowsOfChips);
    EXPECT_EQ(selectors(), kSelectorsOfChips);
    EXPECT_EQ(pages(), kAllUsable);
    EXPECT_EQ(statusLine(), QStringLiteral("Anschluss gefunden!"));
    EXPECT_EQ(window->SB1->background(), TStatusPanels::buttonFace());
    EXPECT_EQ(scanStatus(), QStringLiteral("Suche war erfolgreich!"));
    EXPECT_EQ(window->TS_System->SB_sys->background(), TStatusPanels::buttonFace());
    EXPECT_EQ(dialogs->messages, QStringList());
    EXPECT_EQ(ports->map().opens, kOpensAtStartUp);
    ASSERT_TRUE(IC_List);
    EXPECT_EQ(IC_List->size(), 6);
    ASSERT_TRUE(IO_List);
    EXPECT_EQ(IO_List->size(), 2);
    EXPECT_EQ(window->PC1->currentIndex(), 0);
    EXPECT_EQ(ioPoints(), QStringLiteral("Taster Lampe Bit3 Bit4 Bit5 Bit6 Bit7 Bit8"));
    EXPECT_TRUE(segmentTableFilled());
}

TEST_F(Window, WithoutAdapterTheDevicePagesAreDisabled)
{
    writeFile(QStringLiteral("I2CDef.txt"), kDefinitionFile);
    writeFile(QStringLiteral("IOs.txt"), kIoFile);
    ports = std::make_unique<FakePortScope>(programBus.bus(), nullptr); // COM1 cannot be opened
    startWindow();

    EXPECT_EQ(pages(), kAllDisabled);
    // The red lamps of a failed cable test, and why: the port did not open.
    EXPECT_EQ(statusLine(), QStringLiteral("Schnittstelle COM1: ") + systemErrorText(ENODEV));
    EXPECT_EQ(window->SB1->background(), QColor(Qt::red));
    EXPECT_EQ(rows(), QString());
    EXPECT_EQ(scanStatus(), QStringLiteral("Status"));
    EXPECT_EQ(dialogs->messages, QStringList()); // no message box for it
}

TEST_F(Window, WithoutSupplyNothingIsProbed)
{
    writeFile(QStringLiteral("I2CDef.txt"), kDefinitionFile);
    writeFile(QStringLiteral("IOs.txt"), kIoFile);
    lines = std::make_shared<RecordingLines>();
    chips = std::make_unique<FakeChips>(*lines, kChips);
    chips->setPowered(false);
    ports = std::make_unique<FakePortScope>(programBus.bus(), lines);
    startWindow();

    EXPECT_EQ(lines->runsOnce(), kFailedCableTest);
    EXPECT_EQ(pages(), kAllDisabled);
    EXPECT_EQ(statusLine(), kCableMessage);
}

TEST_F(Window, FailedCableTestKeepsTheLastResult)
{
    startOn(kChips);
    const QColor scanColour = window->TS_System->SB_sys->background();
    chips->setPowered(false);
    lines->clearLog();

    click(window->TS_System->PB_Lookfordevices);

    EXPECT_EQ(lines->runsOnce(), kFailedCableTest);
    EXPECT_EQ(rows(), kRowsOfChips);
    EXPECT_EQ(selectors(), kSelectorsOfChips);
    EXPECT_EQ(scanStatus(), QStringLiteral("Suche war erfolgreich!"));
    EXPECT_EQ(window->TS_System->SB_sys->background(), scanColour);
    EXPECT_EQ(pages(), kAllDisabled);
    EXPECT_EQ(statusLine(), kCableMessage);
    EXPECT_EQ(window->SB1->background(), QColor(Qt::red));

    // Power back: the next scan finds everything again and clears the red line.
    chips->setPowered(true);
    click(window->TS_System->PB_Lookfordevices);
    EXPECT_EQ(pages(), kAllUsable);
    EXPECT_EQ(statusLine(), QStringLiteral("Anschluss gefunden!"));
    EXPECT_EQ(window->SB1->background(), TStatusPanels::buttonFace());
}

TEST_F(Window, SecondScanGivesTheSameResultWithoutDuplicates)
{
    startOn(kChips);
    click(window->TS_System->PB_Lookfordevices);

    EXPECT_EQ(rows(), kRowsOfChips);
    EXPECT_EQ(selectors(), kSelectorsOfChips);
}

TEST_F(Window, EveryAddressAnswering)
{
    startOn(allAddresses());

    QTreeWidget *list = window->TS_System->LV_Sys;
    ASSERT_EQ(list->topLevelItemCount(), 128);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("1"));
    EXPECT_EQ(list->topLevelItem(127)->text(0), QStringLiteral("128"));
    EXPECT_EQ(list->topLevelItem(127)->text(1), QStringLiteral("unbekannter Baustein"));
    EXPECT_EQ(list->topLevelItem(127)->text(2), QStringLiteral("254"));
    EXPECT_EQ(list->topLevelItem(127)->text(3), QStringLiteral("FE"));
    EXPECT_EQ(scanStatus(), QStringLiteral("Möglicherweise ist kein Kabel angeschlossen!"));
    EXPECT_EQ(window->TS_System->SB_sys->background(), QColor(Qt::red));
    EXPECT_EQ(statusLine(), QStringLiteral("Anschluss gefunden!"));
    EXPECT_EQ(pages(), kAllUsable);
}

TEST_F(Window, NoChipAnswering)
{
    startOn({0x41}); // a read address alone lists nothing

    EXPECT_EQ(rows(), QString());
    EXPECT_EQ(selectors(), QStringLiteral("CB_AdrIO1:  []\n"
                                          "CB_AdrDisplay:  []\n"
                                          "CB_ADRADDA1:  []\n"
                                          "CB_AdrTemp:  []"));
    EXPECT_EQ(scanStatus(), QStringLiteral("Keinen Slave gefunden!"));
    EXPECT_EQ(window->TS_System->SB_sys->background(), QColor(Qt::red));
    EXPECT_EQ(window->TS_System->SB_sys->textColor(), QColor(Qt::black));
    EXPECT_EQ(pages(), kAllUsable);
}

// A scan replaces what a selector held, typed text included: an address the
// scan did not find must not stay in the selector for the page to talk to.
TEST_F(Window, ScanClearsATypedAddressItDidNotFind)
{
    startOn({0x40, 0x41});
    QComboBox *converter = child<QComboBox>("CB_ADRADDA1");
    ASSERT_NE(converter, nullptr);
    ASSERT_TRUE(converter->isEditable());
    window->PC1->setCurrentWidget(window->TS_ADDA1);
    converter->setFocus();
    QTest::keyClicks(converter, QStringLiteral("9A"));
    ASSERT_EQ(converter->currentText(), QStringLiteral("9A"));

    window->PC1->setCurrentWidget(window->TS_System);
    click(window->TS_System->PB_Lookfordevices);

    EXPECT_EQ(selectors(), QStringLiteral("CB_AdrIO1: 40 [40]\n"
                                          "CB_AdrDisplay:  []\n"
                                          "CB_ADRADDA1:  []\n"
                                          "CB_AdrTemp:  []"));
}

TEST_F(Window, ForcingInputBothWays)
{
    startOn(kChips);
    chips->setPowered(false);
    click(window->TS_System->PB_Lookfordevices);
    ASSERT_EQ(pages(), kAllDisabled);
    QCheckBox *force = window->TS_System->CB_RunWithoutCheck;
    EXPECT_EQ(force->text(), QStringLiteral("Eingabemöglichkeit erzwingen"));
    EXPECT_EQ(force->toolTip(),
              QStringLiteral("Eingaben können auch ohne korrekt angeschlossenes Kabel durchgeführt werden."));

    // Checked: every device page opens, whatever the cable, without a bus call.
    lines->clearLog();
    click(force);
    EXPECT_TRUE(force->isChecked());
    EXPECT_EQ(pages(), kAllUsable);
    EXPECT_EQ(lines->transcript(), QString());
    EXPECT_EQ(statusLine(), kCableMessage);

    // Unchecked: the whole scan decides again.
    click(force);
    EXPECT_FALSE(force->isChecked());
    EXPECT_EQ(lines->runsOnce(), kFailedCableTest);
    EXPECT_EQ(pages(), kAllDisabled);

    chips->setPowered(true);
    click(force);
    click(force);
    EXPECT_EQ(pages(), kAllUsable);
    EXPECT_EQ(rows(), kRowsOfChips);
    EXPECT_EQ(statusLine(), QStringLiteral("Anschluss gefunden!"));

    // A scan from the button disables the pages even while forced.
    click(force);
    ASSERT_TRUE(force->isChecked());
    chips->setPowered(false);
    click(window->TS_System->PB_Lookfordevices);
    EXPECT_EQ(pages(), kAllDisabled);
}

TEST_F(Window, DisabledPageCanStillBeChosen)
{
    startOn(kChips);
    chips->setPowered(false);
    click(window->TS_System->PB_Lookfordevices);

    QTabBar *tabs = window->PC1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(window->PC1->currentIndex(), 1);
    EXPECT_FALSE(window->PC1->currentWidget()->isEnabled());
    EXPECT_EQ(window->PC1->currentWidget()->objectName(), QStringLiteral("TS_ADDA1"));
}

TEST_F(Window, CableTestAnswersInAMessageAndChangesNothing)
{
    startOn(kChips);
    click(window->TS_System->PB_CheckCable);
    chips->setPowered(false);
    click(window->TS_System->PB_CheckCable);

    EXPECT_EQ(dialogs->messages, (QStringList{QStringLiteral("Cable OK"), QStringLiteral("Cable Not OK")}));
    EXPECT_EQ(pages(), kAllUsable);
    EXPECT_EQ(statusLine(), QStringLiteral("Anschluss gefunden!"));
    EXPECT_EQ(window->SB1->background(), TStatusPanels::buttonFace());
    EXPECT_EQ(rows(), kRowsOfChips);
    EXPECT_EQ(selectors(), kSelectorsOfChips);
}

TEST_F(Window, WithoutDefinitionFileChipsAreListedAsUnknown)
{
    writeFile(QStringLiteral("IOs.txt"), kIoFile);
    startWith({0x40, 0x41, 0xA0});

    EXPECT_EQ(dialogs->messages, QStringList{dir.filePath(QStringLiteral("I2CDef.txt")) +
                                             QStringLiteral(" ist nicht vorhanden!")});
    EXPECT_EQ(rows(), QStringLiteral("1 | unbekannter Baustein | 64 | 40\n"
                                     "2 | unbekannter Baustein | 160 | A0"));
    EXPECT_EQ(scanStatus(), QStringLiteral("Suche war erfolgreich!"));
    EXPECT_EQ(child<QComboBox>("CB_AdrIO1")->count(), 0);
}

TEST_F(Window, FailingStartUpStepSkipsTheRest)
{
    writeFile(QStringLiteral("I2CDef.txt"), kDefinitionFile);
    writeFile(QStringLiteral("IOs.txt"), "\"1\",\"Taster\"\r\n\"zwei\",\"Lampe\"\r\n");
    startWith(kChips);

    EXPECT_EQ(dialogs->messages, QStringList{QStringLiteral("'zwei' ist kein gültiger Integerwert")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ports->map().opens, kOpensAtStartUp);
    ASSERT_TRUE(IO_List);
    EXPECT_EQ(IO_List->size(), 1);
    // I2CDef.txt is not read and the bus is not scanned.
    ASSERT_TRUE(IC_List);
    EXPECT_EQ(IC_List->size(), 0);
    EXPECT_EQ(lines->transcript(), QString());
    EXPECT_EQ(rows(), QString());
    EXPECT_EQ(statusLine(), QStringLiteral("Systemmeldung"));
    EXPECT_EQ(scanStatus(), QStringLiteral("Status"));
    EXPECT_EQ(ioPoints(), QString());
    EXPECT_FALSE(segmentTableFilled());
    // The pages stay as laid out: IO1 disabled with the lamps of the layout.
    EXPECT_EQ(pages(), QStringLiteral("IO1: aus, grün\n"
                                      "ADDA: an, grün\n"
                                      "EEPROM: an, kein Bild\n"
                                      "Display: an, kein Bild\n"
                                      "Temperatur: an, kein Bild\n"
                                      "System: an, kein Bild"));
    // The window works on: a scan from the button runs.
    click(window->TS_System->PB_Lookfordevices);
    EXPECT_EQ(pages(), kAllUsable);
}

// IOs.txt as a FIFO that nobody writes into: refused unread with the
// message of a file that cannot be read, and the window opens; reading it
// would block the start for ever.
TEST_F(Window, AFifoAsTheIoFileIsRefusedAndTheWindowOpens)
{
    writeFile(QStringLiteral("I2CDef.txt"), kDefinitionFile);
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("IOs.txt"))).constData(), 0600), 0);
    startWith(kChips);

    EXPECT_EQ(dialogs->messages, QStringList{QStringLiteral("Dateizugriff verweigert")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(rows(), QString()); // the steps after it are skipped, as after any failed step
    click(window->TS_System->PB_Lookfordevices);
    EXPECT_EQ(pages(), kAllUsable);
}

TEST_F(Window, ClosingReleasesTheDefinitionsAndClosesThePortOnce)
{
    startOn(kChips);
    lines->clearLog();

    EXPECT_TRUE(window->close());
    EXPECT_FALSE(IC_List);
    EXPECT_TRUE(IO_List); // lives until the program ends
    EXPECT_EQ(lines->closeCount(), 1);
    window.reset();
    EXPECT_EQ(lines->closeCount(), 1);
    EXPECT_EQ(lines->transcript(), QStringLiteral("close"));
    EXPECT_EQ(ports->map().opens, kOpensAtStartUp);
}

TEST_F(Window, ErrorInAHandlerIsShownAndTheProgramGoesOn)
{
    startOn(kChips);
    // A folder that cannot hold the IO point file.
    const QString folder = dir.filePath(QStringLiteral("fehlt")) + QLatin1Char('/');
    window.reset();
    ports.reset();
    ports = std::make_unique<FakePortScope>(programBus.bus(), lines);
    window = std::make_unique<TFO_I2C>(programBus.bus(), folder);
    dialogs->messages.clear();

    window->MI_Save->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0],
              FileError::cannotCreate(folder + QStringLiteral("IOs.txt")).message());

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    click(window->TS_System->PB_CheckCable);
    EXPECT_EQ(dialogs->messages.last(), QStringLiteral("Cable OK"));
}

TEST_F(Window, LayoutOfTheFixedParts)
{
    startOn(kChips);

    QStringList tabs;
    for (int i = 0; i < window->PC1->count(); ++i)
        tabs << window->PC1->tabText(i) + QLatin1Char('=') + window->PC1->widget(i)->objectName();
    EXPECT_EQ(tabs.join(QLatin1Char(' ')),
              QStringLiteral("IO1=TS_IO1 ADDA=TS_ADDA1 EEPROM=TS_EEPROM Display=TS_Display "
                             "Temperatur=TS_Temperature System=TS_System"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Brevatel"));

    QTreeWidget *list = child<QTreeWidget>("LV_Sys");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->rootIsDecorated());
    QStringList columns;
    for (int i = 0; i < list->columnCount(); ++i)
        columns << QStringLiteral("%1=%2").arg(list->headerItem()->text(i)).arg(list->columnWidth(i));
    EXPECT_EQ(columns.join(QLatin1Char(' ')),
              QStringLiteral("Nr=41 Slave=203 Adresse=57 Adresse (HEX)=85"));

    QComboBox *ports = child<QComboBox>("COMCB1");
    ASSERT_NE(ports, nullptr);
    EXPECT_FALSE(ports->isEditable());
    EXPECT_EQ(ports->count(), 2);
    EXPECT_EQ(ports->itemText(0), QStringLiteral("COM1: belegt"));
    EXPECT_EQ(ports->itemText(1), QStringLiteral("COM2"));
    EXPECT_EQ(ports->currentIndex(), 0);

    EXPECT_EQ(child<QPushButton>("PB_Lookfordevices")->text(), QStringLiteral("Angeschlossen..."));
    EXPECT_EQ(child<QPushButton>("PB_CheckCable")->text(), QStringLiteral("Teste Kabel"));

    QStringList menu;
    for (QAction *top : window->menuBar()->actions()) {
        QStringList items;
        for (QAction *item : top->menu()->actions()) {
            QString text = item->text();
            if (item->menu()) {
                QStringList sub;
                for (QAction *s : item->menu()->actions())
                    sub << s->text();
                text += QStringLiteral(" (") + sub.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            items << text;
        }
        menu << top->text() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    EXPECT_EQ(menu.join(QLatin1Char('\n')), QStringLiteral("Datei: &Speichern, , Beenden\n"
                                                           "IO1: Neu, I/O-Punkt (Typ ändern, Name)\n"
                                                           "Test: Anschalten\n"
                                                           "Ansicht: Busmonitor\n"
                                                           "Hilfe: Über Brevatel"));
}

TEST_F(Window, CtrlQClosesTheWindowAsItsFrameDoesAndSavesTheSettings)
{
    startOn(kChips);
    const QString ini = dir.filePath(QStringLiteral("QUORAN.ini"));
    ASSERT_FALSE(QFile::exists(ini));
    window->resize(1100, 760);
    lines->clearLog();

    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(IC_List);
    EXPECT_EQ(lines->transcript(), QStringLiteral("close"));
    QFile saved(ini);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray settings = saved.readAll();
    EXPECT_TRUE(settings.contains("Width=1100\r\n")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("Height=760\r\n")) << settings.toStdString();
}

TEST_F(Window, TheAboutBoxNamesTheVersionTheLicenceAndQt)
{
    startOn(kChips);
    // Clicked as a person clicks it: the menu bar, then the item.
    QMenuBar *bar = window->menuBar();
    QAction *help = bar->actions().last();
    ASSERT_EQ(help->text(), QStringLiteral("Hilfe"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help).center());
    QMenu *menu = help->menu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window->MI_About).center());

    ASSERT_EQ(dialogs->abouts.size(), 1);
    const QString about = dialogs->abouts[0];
    EXPECT_TRUE(about.startsWith(QStringLiteral("Über Brevatel|Brevatel %1\n").arg(QStringLiteral(BREVATEL_VERSION))))
        << about.toStdString();
    EXPECT_TRUE(about.contains(QStringLiteral("GNU GPL Version 3 oder später"))) << about.toStdString();
    EXPECT_TRUE(about.endsWith(QStringLiteral("\nQt ") + QString::fromLatin1(qVersion()))) << about.toStdString();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Window, SwitchingOnTheDisplayPageAlone)
{
    startOn(kChips);
    chips->setPowered(false);
    click(window->TS_System->PB_Lookfordevices);

    window->Anschalten1->trigger();
    EXPECT_EQ(pages(), QStringLiteral("IO1: aus, rot\n"
                                      "ADDA: aus, rot\n"
                                      "EEPROM: aus, rot\n"
                                      "Display: an, rot\n"
                                      "Temperatur: aus, rot\n"
                                      "System: an, kein Bild"));
}

TEST_F(Window, ScalingForAWideScreenKeepsThePagesInsideTheWindow)
{
    startOn(kChips);
    const QSize before = window->size();
    const QSize needed = window->pageLayoutSize();
    ASSERT_GT(needed.width(), 0);

    const int applied = window->scaleToScreen(1920, 96);
    RecordProperty("applied", applied);
    EXPECT_GE(applied, 100);
    EXPECT_LT(applied, 240);
    EXPECT_EQ(window->size(), before);
    EXPECT_EQ(window->font().pixelSize(), qRound(10 * applied / 100.0));

    // The scaled pages still fit the page area of the unchanged window.
    QCoreApplication::processEvents();
    const QSize area = window->PC1->pageArea().size();
    const QSize scaledNeed = window->pageLayoutSize();
    EXPECT_LE(scaledNeed.width(), area.width()) << applied;
    EXPECT_LE(scaledNeed.height(), area.height()) << applied;
}
TEST_F(Window, StartUpOnTheSimulatedAdapter)
{
    ASSERT_NO_FATAL_FAILURE(startOnTheSimulatedAdapter());

    EXPECT_EQ(rows(), QStringLiteral("1 | PCF8574 IO-Erweiterung | 64 | 40\n"
                                     "2 | PCF8576 LCD-Treiber | 112 | 70\n"
                                     "3 | PCF8591 AD/DA-Wandler | 144 | 90\n"
                                     "4 | LM75 Temperatursensor | 158 | 9E\n"
                                     "5 | 24C02 EEPROM | 160 | A0"));
    EXPECT_EQ(selectors(), QStringLiteral("CB_AdrIO1: 40 [40]\n"
                                          "CB_AdrDisplay: 70 [70]\n"
                                          "CB_ADRADDA1: 90 [90]\n"
                                          "CB_AdrTemp: 9E [9E]"));
    EXPECT_EQ(pages(), kAllUsable);
    EXPECT_EQ(statusLine(), QStringLiteral("Anschluss gefunden!"));
    EXPECT_EQ(scanStatus(), QStringLiteral("Suche war erfolgreich!"));
    EXPECT_EQ(dialogs->messages, QStringList());

    // While the window holds COM1 nobody else gets it; closing frees it.
    EXPECT_FALSE(programBus.bus().ports().open(1));
    window->close();
    EXPECT_TRUE(programBus.bus().ports().open(1));
}

// With the simulated adapter the chooser lists the simulated COM1 alone,
// busy because the window holds it for the bus; no other port is touched.
TEST_F(Window, ThePortChooserOnTheSimulatedAdapter)
{
    ASSERT_NO_FATAL_FAILURE(startOnTheSimulatedAdapter());

    TCOMCB *chooser = window->TS_System->COMCB1;
    ASSERT_EQ(chooser, child<TCOMCB>("COMCB1"));
    const auto entries = [chooser] {
        QStringList list;
        for (int i = 0; i < chooser->count(); ++i)
            list << chooser->itemText(i);
        return list;
    };
    EXPECT_EQ(entries(), (QStringList{"COM1: belegt", "COM2"})) << "the layout's entries";
    EXPECT_EQ(chooser->currentIndex(), 0);

    window->PC1->setCurrentWidget(window->TS_System);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(chooser, Qt::LeftButton, {}, chooser->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([chooser] { return chooser->droppedDown(); }));
    EXPECT_EQ(entries(), QStringList{"COM1: belegt"});
    EXPECT_EQ(chooser->currentIndex(), 0);
    EXPECT_EQ(chooser->FreeCOMCount(), 0);
    QTest::keyClick(chooser->view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([chooser] { return !chooser->droppedDown(); }));
    EXPECT_FALSE(chooser->COMInUse());
}

// The window's scaling enlarges the readout beyond its bitmap until its next
// repaint sizes it again; the part outside the bitmap must show the page it
// sits on, not what the page shown before left on the screen.
TEST_F(Window, TheReadoutShowsNothingOfThePageShownBefore)
{
    startOn(kChips);
    ASSERT_GT(window->scaleToScreen(1920, 96), 100);
    const TDigitalanzeige *readout = window->TS_Temperature->DA_Temp;
    const QSize bitmap = readout->image().size();

    QTabBar *tabs = window->PC1->tabBar();
    const auto showTab = [&](const QWidget *page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(window->PC1->indexOf(page)).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(window->PC1->currentWidget(), page);
    };
    ASSERT_NO_FATAL_FAILURE(showTab(window->TS_Display));
    ASSERT_NO_FATAL_FAILURE(showTab(window->TS_Temperature));
    ASSERT_GT(readout->width(), bitmap.width());
    ASSERT_GT(readout->height(), bitmap.height());

    // What is on the screen: the window's backing store.
    const QPoint place = readout->mapTo(window.get(), QPoint(0, 0));
    const QImage shown = window->screen()
                             ->grabWindow(window->winId(), place.x(), place.y(), readout->width() + 1,
                                          readout->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(readout->width() + 1, readout->height()));
    // Beside the readout the page is empty: its own background.
    const QRgb page = shown.pixel(readout->width(), readout->height() / 2);
    int strayPixels = 0;
    for (int y = 0; y < readout->height(); ++y) {
        for (int x = 0; x < readout->width(); ++x) {
            const QRgb expected = x < bitmap.width() && y < bitmap.height() ? readout->image().pixel(x, y) : page;
            strayPixels += shown.pixel(x, y) != expected;
        }
    }
    EXPECT_EQ(strayPixels, 0);
}

// The system's ports with a pseudo-terminal for COM1, as with --port; the
// listing of the machine's own ports finds none, and is counted.
class PortsOnAPseudoTerminal : public SystemPortMap {
public:
    explicit PortsOnAPseudoTerminal(const QString &device) { setDevice(1, device); }
    mutable int listings = 0;

protected:
    QStringList listedDevices() const override
    {
        ++listings;
        return {};
    }
};

// A whole start-up on a real port lists the machine's serial ports once: the
// chooser counts COM1 to COM5 from one listing, and the bus opens COM1
// without one.
TEST_F(Window, AStartUpOnAPseudoTerminalListsThePortsOnce)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave().isEmpty());
    auto map = std::make_unique<PortsOnAPseudoTerminal>(pty.slave());
    const PortsOnAPseudoTerminal &ports = *map;
    programBus.bus().setPorts(std::move(map));
    writeFile(QStringLiteral("I2CDef.txt"), kDefinitionFile);
    writeFile(QStringLiteral("IOs.txt"), kIoFile);
    ASSERT_NO_FATAL_FAILURE(startWindow());

    EXPECT_EQ(ports.listings, 1);
    EXPECT_TRUE(programBus.bus().handle()) << "the bus holds the pseudo-terminal";
    EXPECT_EQ(window->TS_System->COMCB1->COMCount(), 1);
}

// Ports that fail, each in its own words on the red status line: a port
// without modem lines (a pseudo-terminal), and one that another program's
// lock file holds. No message box for either.
TEST_F(Window, APortThatFailsSaysWhyInTheStatusLine)
{
    writeFile(QStringLiteral("I2CDef.txt"), kDefinitionFile);
    writeFile(QStringLiteral("IOs.txt"), kIoFile);
    PseudoTerminal pty;
    auto lockedPty = std::make_unique<PseudoTerminal>();
    QTemporaryDir locks;
    SerialLines::setLockFolder(locks.path());
    QString lockName = lockedPty->slave().mid(5);
    lockName.replace(QLatin1Char('/'), QLatin1Char('_'));
    QFile lock(locks.filePath(QStringLiteral("LCK..") + lockName));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(qint64(::getppid())).rightJustified(10) + '\n');
    lock.close();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(::getppid()));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString holder = QString::fromLocal8Bit(comm.readAll().trimmed());

    const struct {
        QString device;
        QString status;
    } cases[] = {
        {pty.slave(), QStringLiteral("Schnittstelle COM1: TIOCMBIC: ") + systemErrorText(ENOTTY)},
        {lockedPty->slave(), QStringLiteral("Schnittstelle COM1: %1: belegt von %2 (PID %3)")
                                 .arg(lockedPty->slave(), holder)
                                 .arg(::getppid())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        programBus.bus().setPorts(std::make_unique<PortsOnAPseudoTerminal>(c.device));
        ASSERT_NO_FATAL_FAILURE(startWindow());
        EXPECT_EQ(statusLine(), c.status);
        EXPECT_EQ(window->SB1->background(), QColor(Qt::red));
        EXPECT_EQ(pages(), kAllDisabled);
        EXPECT_EQ(dialogs->messages, QStringList());
        window.reset();
    }
    SerialLines::setLockFolder({});
}
} // namespace

// The window's tabs come from the pages' registry: its order and captions,
// each routed selector on its own page and filled only from its range, the
// System page alone left alone by the cable test, and an added IO page.
TEST_F(Window, ThePagesComeFromTheirRegistry)
{
    startOn({0x40, 0x42, 0x70, 0x90, 0x9E, 0xA0});
    ASSERT_EQ(window->PC1->count(), int(kPages.size()));
    window->Enable_Pages(false);
    for (int i = 0; i < int(kPages.size()); ++i) {
        const PageKind &kind = kPages[size_t(i)];
        SCOPED_TRACE(kind.caption);
        EXPECT_EQ(window->PC1->tabText(i), QString::fromUtf8(kind.caption));
        QWidget *page = window->PC1->widget(i);
        EXPECT_EQ(page->isEnabled(), !kind.onBus);
        if (!kind.route.selector)
            continue;
        auto *selector = page->findChild<QComboBox *>(QLatin1String(kind.route.selector));
        ASSERT_NE(selector, nullptr);
        EXPECT_GT(selector->count(), 0);
        for (int entry = 0; entry < selector->count(); ++entry) {
            const int address = selector->itemText(entry).toInt(nullptr, 16);
            EXPECT_TRUE(kind.route.first <= address && address <= kind.route.last) << address;
        }
    }
    window->MI_NewIO->trigger();
    const int added = window->PC1->count() - 1;
    // Numbered after the IO points of IOs.txt.
    EXPECT_EQ(window->PC1->tabText(added), QLatin1String(kAddedIOPage.captionPrefix) + QLatin1Char('3'));
    EXPECT_EQ(window->PC1->widget(added)->objectName(), QStringLiteral("tabs_3"));
    window->Enable_Pages(true);
    EXPECT_EQ(window->PC1->tabImage(added), kGreenLamp);
}
