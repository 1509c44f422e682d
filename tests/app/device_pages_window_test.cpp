// The IO expander and EEPROM pages inside the main window, on the default
// simulated bus behind COM1 with the test's manual clock: the menu commands
// of the IO page, "Neu", "Speichern" and a fresh start that shows what was
// saved, a failed save, and the EEPROM read after the test pattern.

#include "app/fo_i2c.h"
#include "app/pagecontrol.h"
#include "app/statuspanels.h"
#include "app/systempage.h"
#include "controls/combobox_save.h"
#include "controls/digitalanzeige.h"
#include "bus/i2cbus.h"
#include "port/ports.h"
#include "files/filehandling.h"
#include "sim/ioexpander.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"
#include "tests/app/busfakes.h"
#include "tests/chips/manualpollclock.h"
#include "tests/common/filebytes.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/scripteddialogs.h"
#include "tests/pages/rowclicks.h"

#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

const QByteArray kDefinitionFile = "\"PCF8574 IO-Erweiterung\",\"64\",\"78\"\r\n"
                                   "\"24C02 EEPROM\",\"160\",\"175\"\r\n";

class DevicePagesInTheWindow : public ::testing::Test {
protected:
    ProgramBus programBus; // first: everything below runs on it
    void SetUp() override { programBus.bus().setPorts(std::make_unique<SinglePortMap>(bus)); }

    void TearDown() override
    {
        window.reset();
        resetProgramState();
    }

    void writeFile(const QString &name, const QByteArray &content) { writeProgramFile(dir, name, content); }

    // Both files in place; IOs.txt as given.
    void start(const QByteArray &ioFile)
    {
        writeFile(QStringLiteral("I2CDef.txt"), kDefinitionFile);
        writeFile(QStringLiteral("IOs.txt"), ioFile);
        restart();
    }

    // The program ends (if it ran) and starts again in the same folder, as
    // its user starts it the next day: IO_List lives as long as the program.
    void restart()
    {
        window.reset();
        IO_List.reset();
        IC_List.reset();
        window = std::make_unique<TFO_I2C>(programBus.bus(), dir.path() + QLatin1Char('/'));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QTreeWidget *ioList() const { return window->TS_IO1->LV_IO1; }
    QTreeWidgetItem *row(int n) const { return ioList()->topLevelItem(n - 1); }
    void pick(int n) { clickRowName(ioList(), row(n)); }
    QString statusLine() const { return window->SB1->panelText(0); }

    // "name kind I|O" for each row of a list.
    static QStringList shown(const QTreeWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *r = list->topLevelItem(i);
            texts << QStringLiteral("%1 %2 %3 %4")
                         .arg(r->text(0), r->text(1), r->text(2).isEmpty() ? QStringLiteral("-") : r->text(2),
                              IOPage::imageIndex(r) == kIoOutputImage ? QStringLiteral("O") : QStringLiteral("I"));
        }
        return texts;
    }

    QString tabs() const
    {
        QStringList texts;
        for (int i = 0; i < window->PC1->count(); ++i)
            texts << window->PC1->tabText(i) + QLatin1Char('=') + window->PC1->widget(i)->objectName();
        return texts.join(QLatin1Char(' '));
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SimulatedBus> bus = createDefaultBus(clock);
    ManualPollClockScope pollClock{programBus.bus(), clock};
    ScriptedDialogsScope dialogs;
    std::unique_ptr<TFO_I2C> window;
};

TEST_F(DevicePagesInTheWindow, NamesAndKindsSavedAreThereAfterARestart)
{
    start("\"1\",\"Taster\"\r\n\"2\",\"Lampe\"\r\n");
    ASSERT_EQ(shown(ioList()).mid(0, 3), QStringList({"1 Taster - I", "2 Lampe - I", "3 Bit3 Ausgang O"}));

    pick(2);
    window->ypndern2->trigger(); // the main menu's "Typ ändern"
    pick(5);
    window->ypndern1->trigger(); // the pop-up menu's
    pick(3);
    dialogs->inputAnswers.push_back(QStringLiteral("Motor"));
    window->MI_IOPoint_Name->trigger();
    EXPECT_EQ(dialogs->inputPrompts, QStringList{"I-O-Punkt: |Neuer Name:|Bit3"});

    // The pins work with the kinds the user gave them.
    clickRowCheckBox(ioList(), row(2));
    clickRowCheckBox(ioList(), row(3));
    QTest::mouseClick(window->TS_IO1->PB_SendtoIO1, Qt::LeftButton);
    EXPECT_EQ(bus->chip<SimIoExpander>(0x40)->latch(), 0x06);
    EXPECT_EQ(statusLine(), "OK");

    window->MI_Save->trigger();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    EXPECT_TRUE(fileBytes(dir.filePath("IOs.txt"))
                    .endsWith("\"1\",\"Taster\",\"Eingang\"\r\n"
                              "\"2\",\"Lampe\",\"Ausgang\"\r\n"
                              "\"3\",\"Motor\",\"Ausgang\"\r\n"
                              "\"4\",\"Bit4\",\"Ausgang\"\r\n"
                              "\"5\",\"Bit5\",\"Eingang\"\r\n"
                              "\"6\",\"Bit6\",\"Ausgang\"\r\n"
                              "\"7\",\"Bit7\",\"Ausgang\"\r\n"
                              "\"8\",\"Bit8\",\"Ausgang\"\r\n"));

    restart();
    EXPECT_EQ(shown(ioList()), QStringList({"1 Taster Eingang I", "2 Lampe Ausgang O", "3 Motor Ausgang O",
                                            "4 Bit4 Ausgang O", "5 Bit5 Eingang I", "6 Bit6 Ausgang O",
                                            "7 Bit7 Ausgang O", "8 Bit8 Ausgang O"}));
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(DevicePagesInTheWindow, NeuTwiceAddsTwoIoPages)
{
    start("");
    window->MI_NewIO->trigger();
    window->MI_NewIO->trigger();

    EXPECT_EQ(tabs(), "IO1=TS_IO1 ADDA=TS_ADDA1 EEPROM=TS_EEPROM Display=TS_Display "
                      "Temperatur=TS_Temperature System=TS_System IO1=tabs_1 IO2=tabs_2");
    EXPECT_EQ(window->PC1->currentWidget()->objectName(), "tabs_2");
    ASSERT_EQ(IO_List->size(), 2);
    EXPECT_EQ(IO_List->at(0), TIO(0, "IO1"));
    EXPECT_EQ(IO_List->at(1), TIO(0, "IO2"));

    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        auto *list = window->findChild<QTreeWidget *>(QStringLiteral("LVX_%1").arg(k));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->parentWidget()->objectName(), QStringLiteral("tabs_%1").arg(k));
        EXPECT_EQ(list->font().family(), "MS Sans Serif");
        EXPECT_EQ(list->font().pointSize(), 8);
        EXPECT_EQ(list->headerItem()->text(0) + "|" + list->headerItem()->text(1) + "|" + list->headerItem()->text(2),
                  "Nr|Name|Pin");
        EXPECT_EQ(list->columnWidth(1), 250);
        EXPECT_EQ(list->columnWidth(2), 50);
        EXPECT_EQ(shown(list), QStringList({"1 Bit1 Ausgang O", "2 Bit2 Ausgang O", "3 Bit3 Ausgang O",
                                            "4 Bit4 Ausgang O", "5 Bit5 Ausgang O", "6 Bit6 Ausgang O",
                                            "7 Bit7 Ausgang O", "8 Bit8 Ausgang O"}));
        EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
        // It fills its page.
        EXPECT_EQ(list->geometry(), list->parentWidget()->rect());
    }
    // The commands of the IO page still act on LV_IO1 alone.
    EXPECT_EQ(shown(ioList())[0], "1 Bit1 Ausgang O");
}

TEST_F(DevicePagesInTheWindow, RecordsBeyondTheEighthAreSavedAsTheyAre)
{
    QByteArray eight;
    for (int n = 1; n <= 8; ++n)
        eight += QStringLiteral("\"%1\",\"P%1\"\r\n").arg(n).toLatin1();
    start(eight);
    window->MI_NewIO->trigger();
    EXPECT_EQ(tabs().split(' ').last(), "IO9=tabs_9");
    window->PC1->setCurrentIndex(0);
    pick(8);
    window->ypndern2->trigger();

    window->MI_Save->trigger();
    const QByteArray saved = fileBytes(dir.filePath("IOs.txt"));
    EXPECT_TRUE(saved.contains("\"7\",\"P7\",\"Eingang\"\r\n\"8\",\"P8\",\"Ausgang\"\r\n\"0\",\"IO9\"\r\n"))
        << saved.toStdString();
}

TEST_F(DevicePagesInTheWindow, AFailedSaveKeepsTheOldFiles)
{
    const QByteArray oldPoints = "\"1\",\"alt\"\r\n";
    start(oldPoints);
    pick(1);
    dialogs->inputAnswers.push_back(QString(300, QLatin1Char('n')));
    window->MI_IOPoint_Name->trigger();
    const QString path = dir.filePath("IOs.txt");

    {
        FileSizeLimit limit(256); // the disk fills up part-way
        window->MI_Save->trigger();
    }
    EXPECT_EQ(dialogs->messages, QStringList{"In " + path + " kann nicht geschrieben werden"});
    EXPECT_EQ(fileBytes(path), oldPoints);
    EXPECT_EQ(fileBytes(dir.filePath("I2CDef.txt")), kDefinitionFile);

    dialogs->messages.clear();
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    const bool refused = !QFile(dir.filePath("probe")).open(QIODevice::WriteOnly);
    QFile::remove(dir.filePath("probe"));
    if (refused) {
        window->MI_Save->trigger();
        EXPECT_EQ(dialogs->messages, QStringList{"Datei " + path + " kann nicht erstellt werden"});
        EXPECT_EQ(fileBytes(path), oldPoints);
        EXPECT_EQ(fileBytes(dir.filePath("I2CDef.txt")), kDefinitionFile);
    }
    chmod(QFile::encodeName(dir.path()).constData(), 0755);

    // The program goes on; the next start shows the old name.
    restart();
    EXPECT_EQ(row(1)->text(1), "alt");
}

TEST_F(DevicePagesInTheWindow, EepromReadPatternAndReadBack)
{
    start("");
    EEPROMPage *page = window->TS_EEPROM;
    window->PC1->setCurrentWidget(page);
    QTest::mouseClick(page->PB_ReadEEProm, Qt::LeftButton);
    QStringList lines = page->ME_EEProm->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 33);
    EXPECT_EQ(lines[2], "66 114 101 118 97 116 101 108 "); // "Brevatel" at 0x10
    EXPECT_EQ(statusLine(), "OK");

    QTest::mouseClick(page->PB_WriteEEProm, Qt::LeftButton);
    EXPECT_EQ(statusLine(), "OK");
    QTest::mouseClick(page->PB_ReadEEProm, Qt::LeftButton);
    lines = page->ME_EEProm->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 33);
    EXPECT_EQ(lines[0], "1 1 1 1 4 4 4 255 ");
    EXPECT_EQ(lines[2], "66 114 101 118 97 116 101 108 ");

    const QString path = dir.filePath("eeprom.txt");
    dialogs->saveAnswers.push_back(path);
    QTest::mouseClick(page->PB_SaveContentsOfEEPROM, Qt::LeftButton);
    EXPECT_TRUE(fileBytes(path).startsWith("1 1 1 1 4 4 4 255 \r\n"));
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

// The adapter pulled out in the middle of the EEPROM's read: nothing read is
// shown, the status line says what the port said, and every later
// transaction fails at once without a message box.
TEST_F(DevicePagesInTheWindow, AnEepromReadAcrossAnUnplugShowsThePortsReasonAndNoData)
{
    start("");
    EEPROMPage *page = window->TS_EEPROM;
    window->PC1->setCurrentWidget(page);
    bus->unplugAfter(1000); // inside the read of the 256 bytes
    QTest::mouseClick(page->PB_ReadEEProm, Qt::LeftButton);
    ASSERT_TRUE(bus->unplugged());
    EXPECT_EQ(page->ME_EEProm->toPlainText(), QString());
    // The call that met the pulled adapter, and the system's words for EIO.
    const QString shown = statusLine();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Schnittstelle COM1: TIOCM(BIS|BIC|GET): "))
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(systemErrorText(EIO)));

    QTest::mouseClick(page->PB_WriteEEProm, Qt::LeftButton);
    QTest::mouseClick(page->PB_ReadEEProm, Qt::LeftButton);
    EXPECT_EQ(page->ME_EEProm->toPlainText(), QString());
    EXPECT_EQ(statusLine(), shown) << "the first fault stays the reason";
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

// Pages with a status bar of their own (AD/DA) or with message boxes (LCD):
// once the work that met the pulled adapter has ended, the window's status
// line says why, and the next click fails at once with one message only.
TEST_F(DevicePagesInTheWindow, AnyPageThatMeetsAnUnplugLeavesTheReasonInTheWindowsStatusLine)
{
    start("");
    window->PC1->setCurrentWidget(window->TS_ADDA1);
    QTest::mouseClick(window->TS_ADDA1->PB_RW_Analog, Qt::LeftButton);
    ASSERT_EQ(statusLine(), "Anschluss gefunden!");
    bus->unplugAfter(50); // inside the read of the four inputs
    QTest::mouseClick(window->TS_ADDA1->PB_RW_Analog, Qt::LeftButton);
    ASSERT_TRUE(bus->unplugged());
    QCoreApplication::processEvents();
    EXPECT_TRUE(statusLine().startsWith(QStringLiteral("Schnittstelle COM1: TIOCM"))) << statusLine().toStdString();
    EXPECT_TRUE(statusLine().endsWith(systemErrorText(EIO)));
    const QString reason = statusLine();

    window->PC1->setCurrentWidget(window->TS_Display);
    QTest::mouseClick(window->TS_Display->PB_SendToDisplay, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->messages.size(), 1) << dialogs->messages.join("|").toStdString();
    EXPECT_EQ(statusLine(), reason);

    // No temperature that nobody measured.
    window->PC1->setCurrentWidget(window->TS_Temperature);
    QTest::mouseClick(window->TS_Temperature->PB_ReadTemp, Qt::LeftButton);
    EXPECT_EQ(window->TS_Temperature->DA_Temp->Value(), QStringLiteral("E"));
    EXPECT_EQ(statusLine(), reason);
    EXPECT_EQ(dialogs->messages.size(), 1);
}

// The scan across the unplug: the addresses probed after it are not read as
// "nobody there"; the scan ends as a failed cable test, with the reason.
TEST_F(DevicePagesInTheWindow, AScanAcrossAnUnplugEndsAsAFailedCableTestWithTheReason)
{
    start("");
    const QString before = systemRows(*window);
    ASSERT_FALSE(before.isEmpty());
    bus->unplugAfter(3000); // some 70 probes into the scan
    QTest::mouseClick(window->TS_System->PB_Lookfordevices, Qt::LeftButton);
    ASSERT_TRUE(bus->unplugged());
    EXPECT_TRUE(statusLine().startsWith(QStringLiteral("Schnittstelle COM1: TIOCM"))) << statusLine().toStdString();
    EXPECT_TRUE(statusLine().endsWith(systemErrorText(EIO)));
    EXPECT_EQ(window->SB1->background(), QColor(Qt::red));
    EXPECT_EQ(systemRows(*window), before) << "no list made of the probes after the unplug";
    for (int i = 0; i < window->PC1->count(); ++i) {
        if (window->PC1->widget(i) != window->TS_System) {
            EXPECT_FALSE(window->PC1->widget(i)->isEnabled()) << window->PC1->tabText(i).toStdString();
        }
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
}

// An expander that answers its write address and the bytes written but not
// its read address: the send after the failed read succeeds, and its "OK"
// must not hide that nothing was read.
TEST(IoPageOnAFakeBus, AReadRefusedAtItsReadAddressIsReportedDespiteTheSendsOk)
{
    QTemporaryDir dir;
    QByteArray points;
    for (int n = 1; n <= 8; ++n)
        points += QStringLiteral("\"%1\",\"E%1\"\r\n").arg(n).toLatin1();
    for (const auto &[name, content] : {std::pair{"I2CDef.txt", kDefinitionFile}, std::pair{"IOs.txt", points}}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ScriptedDialogsScope dialogs;
    ProgramBus programBus;
    auto lines = std::make_shared<RecordingLines>();
    FakeChips chips(*lines, {0x40, 0xFF, 0x00});
    FakePortScope ports(programBus.bus(), lines);
    struct Cleanup {
        ~Cleanup() { resetProgramState(); }
    } cleanup;
    auto window = std::make_unique<TFO_I2C>(programBus.bus(), dir.path() + QLatin1Char('/'));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_EQ(window->TS_IO1->CB_AdrIO1->currentText(), "40");
    QTreeWidget *list = window->TS_IO1->LV_IO1;
    clickRowCheckBox(list, list->topLevelItem(0));
    clickRowCheckBox(list, list->topLevelItem(2));
    chips.clear();

    QTest::mouseClick(window->TS_IO1->PB_ReadFromIO1, Qt::LeftButton);

    EXPECT_EQ(chips.events(), QStringList({"START", "BYTE 40", "ACK", "BYTE FF", "ACK", "STOP",
                                           "START", "BYTE 41", "NACK", "STOP",
                                           "START", "BYTE 40", "ACK", "BYTE 00", "ACK", "STOP"}));
    EXPECT_EQ(window->SB1->panelText(0), "FEHLER beim Schreiben der Daten");
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    QString boxes;
    for (int i = 0; i < 8; ++i)
        boxes += list->topLevelItem(i)->checkState(0) == Qt::Checked ? 'x' : '-';
    EXPECT_EQ(boxes, "x-x-----");
    window.reset();
}

} // namespace
