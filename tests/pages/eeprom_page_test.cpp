// The EEPROM page end to end: clicks on "Lesen", "Schreiben" and
// "Speichern", the real bus driver, the simulated 24C02 on the test's manual
// clock, the save dialog through the scripted fake. What the chip received
// and holds, and what the memo, the status line, the message boxes and the
// saved file show.

#include "chips/eepromtypes.h"
#include "chips/transfer.h"
#include "controls/hllabelededit.h"
#include "files/privateprofile.h"
#include "tests/pages/idlebus.h"
#include "pages/eeprompage.h"
#include "pages/pagewidgets.h"
#include "port/lineobserver.h"
#include "sim/eeprom.h"
#include "support/progress.h"
#include "tests/chips/manualpollclock.h"
#include "tests/common/filebytes.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/scripteddialogs.h"
#include "tests/sim/simtestbus.h"

#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Each address holds its own number, so a byte shown in the wrong place is noticed.
QByteArray counting()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

QStringList repeated(const QString &line, int times)
{
    QStringList lines;
    for (int i = 0; i < times; ++i)
        lines << line;
    return lines;
}

// A failed open is recorded as a test failure but leaves only this helper; the calling test goes
// on. The file is closed, and so written out, when the object goes out of scope.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Typed key by key; a character beyond ASCII comes as the text of its key
// event, as a keyboard layout delivers it.
void typeText(QWidget *widget, const QString &text)
{
    // Goes by UTF-16 units, which is enough for ü, € and Ω; a character beyond 16 bits would be
    // sent in two halves.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClicks(widget, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

class EepromPageOnBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.setStatusLine([this](const QString &text) { status = text; });
        page.show();
        // Mouse clicks need a window on the screen. A failure here keeps the test body from
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void read() { click(page.PB_ReadEEProm); }
    void chooseFormat(int index) { QTest::mouseClick(page.RG_EEPromFormat->button(index), Qt::LeftButton); }
    // An empty memo gives a list with one empty line, not an empty list, so tests for emptiness
    // compare the plain text instead.
    QStringList memo() const { return page.ME_EEProm->toPlainText().split(QLatin1Char('\n')); }
    // Counts from the last clearing of the transcript, not from the last click.
    int bytesRead() const { return int(bus->events().filter(QStringLiteral("READ ")).size()); }

    // The save dialog answers `path`; then "Speichern".
    void saveAs(const QString &path)
    {
        dialogs->saveAnswers.push_back(path);
        click(page.PB_SaveContentsOfEEPROM);
    }
    // Hidden and system files are listed too, so a temporary file left behind by a save would show
    // up.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    SimTestBus bus;
    ManualPollClockScope pollClock{bus.i2c, bus.clock};
    ScriptedDialogsScope dialogs;
    QTemporaryDir dir;
    EEPROMPage page{bus.i2c};
    // A text the tests do not expect from the page, so a status line that was never set is not
    // mistaken for a result.
    QString status = QStringLiteral("(nichts)");
};

} // namespace

// Decimal values are not padded, hexadecimal ones have two digits in upper case. No contents give
// no lines at all, not an empty one.
TEST(EepromContents, ValuesAndLines)
{
    const struct {
        int value;
        const char *decimal, *hexadecimal;
    } values[] = {{0, "0", "00"}, {9, "9", "09"}, {10, "10", "0A"}, {171, "171", "AB"}, {255, "255", "FF"}};
    for (const auto &v : values) {
        EXPECT_EQ(EEPROMPage::Format_EEPROM_Value(uint8_t(v.value), false), v.decimal);
        EXPECT_EQ(EEPROMPage::Format_EEPROM_Value(uint8_t(v.value), true), v.hexadecimal);
    }
    EXPECT_TRUE(EEPROMPage::contentsLines({}, false).isEmpty());
}

// 256 bytes make 31 lines of eight, one of seven and the last byte on a line of its own: 31 * 8 +
// 7 + 1. Each value but the last is followed by a blank, and the last is decimal in either format.
TEST_F(EepromPageOnBus, ReadShowsTheContentsInLinesOfEight)
{
    const struct {
        const char *name;
        QByteArray contents;
        int format;
        QStringList lines;
    } cases[] = {
        {"255 decimal", QByteArray(256, char(0xFF)), 0,
         repeated("255 255 255 255 255 255 255 255 ", 31) + QStringList{"255 255 255 255 255 255 255 ", "255"}},
        {"255 hexadecimal", QByteArray(256, char(0xFF)), 1,
         repeated("FF FF FF FF FF FF FF FF ", 31) + QStringList{"FF FF FF FF FF FF FF ", "255"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bus->attach<SimEeprom>(0xA0).load(0, c.contents);
        chooseFormat(c.format);
        // The transcript grows over the passes; without this the second one would count 512 bytes.
        bus->clearTranscript();
        read();
        EXPECT_EQ(memo(), c.lines);
        EXPECT_EQ(status, "OK");
        EXPECT_EQ(bytesRead(), 256);
        EXPECT_TRUE(dialogs->messages.isEmpty());
        // Frees the address for the chip of the next pass.
        bus->detach(0xA0);
    }
}

TEST_F(EepromPageOnBus, EachByteInItsPlace)
{
    bus->attach<SimEeprom>(0xA0).load(0, counting());
    read();
    QStringList lines = memo();
    // Asserted, since the lines are then taken by index.
    ASSERT_EQ(lines.size(), 33);
    EXPECT_EQ(lines[0], "0 1 2 3 4 5 6 7 ");
    EXPECT_EQ(lines[1], "8 9 10 11 12 13 14 15 ");
    EXPECT_EQ(lines[30], "240 241 242 243 244 245 246 247 ");
    EXPECT_EQ(lines[31], "248 249 250 251 252 253 254 ");
    EXPECT_EQ(lines[32], "255");

    // The format applies to the next read, not to what the memo shows.
    chooseFormat(1);
    EXPECT_EQ(memo(), lines);
    read();
    lines = memo();
    ASSERT_EQ(lines.size(), 33);
    EXPECT_EQ(lines[1], "08 09 0A 0B 0C 0D 0E 0F ");
    EXPECT_EQ(lines[31], "F8 F9 FA FB FC FD FE ");
    EXPECT_EQ(lines[32], "255"); // the last byte always in decimal
}

// The chip is left unloaded and reads as FF throughout. The page first writes word address 0 to
// set where reading starts, then reads 256 bytes in one go, refusing the last to end the transfer.
TEST_F(EepromPageOnBus, TheLengthFieldDoesNotChangeWhatIsRead)
{
    bus->attach<SimEeprom>(0xA0);
    page.ED_EEPROMLength->clear();
    QTest::keyClicks(page.ED_EEPROMLength, "16");
    ASSERT_EQ(page.ED_EEPROMLength->text(), "16");
    read();
    EXPECT_EQ(bytesRead(), 256);
    EXPECT_EQ(memo().size(), 33);
    const QStringList events = bus->events();
    EXPECT_EQ(events.mid(0, 6), QStringList({"START", "0xA0 W ACK", "0x00 ACK", "STOP", "START", "0xA1 R ACK"}));
    EXPECT_EQ(events.mid(events.size() - 3), QStringList({"READ 0xFF ACK", "READ 0xFF NACK", "STOP"}));
}

// The memo is emptied even if the read fails, so old contents cannot pass for those of the chip.
// The status names the step: a refused device address, for writing or for reading, or a refused
// word address.
TEST_F(EepromPageOnBus, AFailedReadLeavesTheMemoEmpty)
{
    const struct {
        const char *name;
        int vanishAfter; // 0: no EEPROM at all
        QString status;
        QStringList transcript;
    } cases[] = {
        {"no EEPROM", 0, "FEHLER beim Schreiben der Adresse", {"START", "0xA0 W NACK", "STOP"}},
        {"gone before the word address", 1, "FEHLER beim Schreiben der Daten",
         {"START", "0xA0 W ACK", "0x00 NACK", "STOP"}},
        // Read on, the idle bus would give 256 bytes of 255 as contents.
        {"gone before the read address", 2, "FEHLER beim Schreiben der Adresse",
         {"START", "0xA0 W ACK", "0x00 ACK", "STOP", "START", "0xA1 R NACK", "STOP"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.vanishAfter > 0) {
            bus->attach<SimEeprom>(0xA0);
            // The count covers acknowledged bytes from the device address on: 1 lets only that
            // through, 2 the word address as well.
            bus->vanishAfter(0xA0, c.vanishAfter);
        }
        // Gives the failed read something to clear; an empty memo would prove nothing.
        page.ME_EEProm->setPlainText("vorher");
        bus->clearTranscript();
        read();
        EXPECT_EQ(page.ME_EEProm->toPlainText(), "");
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(bus->events(), c.transcript);
        EXPECT_TRUE(bus->sdaLevel() && bus->sclLevel()); // the bus is idle again
        if (c.vanishAfter > 0)
            bus->detach(0xA0);
    }
}

TEST_F(EepromPageOnBus, AChipVanishingMidReadLeavesTheBusFree)
{
    bus->attach<SimEeprom>(0xA0).load(0, counting());
    bus->vanishAfter(0xA0, 3 + 100); // its two writes' bytes and the read address, then 100 bytes
    read();
    const QStringList lines = memo();
    ASSERT_EQ(lines.size(), 33);
    // What the chip sent until it was gone, then the released bus. A read
    // byte has no acknowledge from the chip: nothing tells the two apart.
    EXPECT_EQ(lines[11], "88 89 90 91 92 93 94 95 ");
    EXPECT_EQ(lines[12], "96 97 98 99 255 255 255 255 ");
    EXPECT_EQ(lines[32], "255");
    EXPECT_EQ(status, "OK");
    EXPECT_TRUE(bus->sdaLevel() && bus->sclLevel());

    // The next read does notice, because the device address needs an acknowledge from the chip.
    bus->clearTranscript();
    read();
    EXPECT_EQ(page.ME_EEProm->toPlainText(), "");
    EXPECT_EQ(status, "FEHLER beim Schreiben der Adresse");
    EXPECT_EQ(bus->events(), QStringList({"START", "0xA0 W NACK", "STOP"}));
}

// Two writes reach the chip: word address 0 with four times 1, then word address 4 with three
// times 4. The nine received bytes therefore hold two addresses and seven data bytes, and the
// eighth cell stays at 255.
TEST_F(EepromPageOnBus, TheTestPatternWaitsOutTheWriteCycles)
{
    SimEeprom &chip = bus->attach<SimEeprom>(0xA0);
    // The counts and the time below rest on this length, so a different one ends the test here.
    ASSERT_EQ(chip.writeCycle(), 5ms);
    page.ME_EEProm->setPlainText("bleibt");

    click(page.PB_WriteEEProm);

    EXPECT_EQ(status, "OK");
    EXPECT_EQ(chip.received(), QByteArray("\x00\x01\x01\x01\x01\x04\x04\x04\x04", 9));
    EXPECT_EQ(chip.writeCycles(), 2);
    EXPECT_EQ(page.ME_EEProm->toPlainText(), "bleibt");
    // Each write is followed by polls a millisecond apart until the cycle is over.
    const QStringList events = bus->events();
    // Each cycle of 5 ms refuses the polls at 0, 1, 2, 3 and 4 ms and answers the one at 5 ms. Two
    // cycles make ten refusals. The four acknowledges are the two writes themselves and the two
    // polls that end the waiting.
    EXPECT_EQ(events.filter("0xA0 W NACK").size(), 10);
    EXPECT_EQ(events.filter("0xA0 W ACK").size(), 4);
    // The clock moves only when the page waits between polls, so it shows the two cycles and
    // nothing else.
    EXPECT_EQ(bus.clock->now(), std::chrono::nanoseconds(10ms));

    read();
    EXPECT_EQ(memo()[0], "1 1 1 1 4 4 4 255 ");
    EXPECT_EQ(memo()[1], "255 255 255 255 255 255 255 255 ");
}

// Each fault ends the writing with a stop condition and a status text, without a message box. The
// received bytes show how far it got: after three acknowledged bytes, the word address and a
// single 1.
TEST_F(EepromPageOnBus, PatternFaults)
{
    const struct {
        const char *name;
        int vanishAfter; // 0: no EEPROM; -1: present, with a 21 ms write cycle
        QString status;
        QByteArray received;
    } cases[] = {
        {"no EEPROM", 0, "FEHLER beim Schreiben der Adresse", ""},
        {"word address refused", 1, "FEHLER beim Schreiben der Daten", ""},
        {"a pattern byte refused", 3, "FEHLER beim Schreiben der Daten", QByteArray("\x00\x01", 2)},
        {"busy beyond 20 ms", -1, "FEHLER beim Schreiben der Adresse", QByteArray("\x00\x01\x01\x01\x01", 5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimEeprom *chip = nullptr;
        if (c.vanishAfter != 0) {
            chip = &bus->attach<SimEeprom>(0xA0);
            // One millisecond more than the page is ready to wait. The first write is taken in
            // full, and the second is never sent. In the other cases the chip is gone before a
            // write cycle could matter.
            chip->setWriteCycle(21ms);
            if (c.vanishAfter > 0)
                bus->vanishAfter(0xA0, c.vanishAfter);
        }
        bus->clearTranscript();
        click(page.PB_WriteEEProm);
        EXPECT_EQ(status, c.status);
        if (chip) {
            EXPECT_EQ(chip->received(), c.received);
        }
        EXPECT_EQ(bus->events().last(), "STOP");
        EXPECT_TRUE(dialogs->messages.isEmpty());
        if (chip)
            bus->detach(0xA0);
        // Puts a simulated second between the passes, far more than the longest write cycle here.
        bus.clock->advance(1s);
    }
}

// The memo is saved as it stands, with the blank at the end of each full line. The last line gets
// its line end too, so 33 lines give 33 of them.
TEST_F(EepromPageOnBus, SaveWritesTheMemoAsWindows1252LinesWithCrLf)
{
    bus->attach<SimEeprom>(0xA0).load(0, counting());
    read();
    const QString path = dir.filePath("inhalt.txt");
    // An older file under the same name, which has to be replaced completely.
    writeBytes(path, "alt");
    saveAs(path);
    const QByteArray saved = fileBytes(path);
    EXPECT_TRUE(saved.startsWith("0 1 2 3 4 5 6 7 \r\n8 9 10 11 12 13 14 15 \r\n"));
    EXPECT_TRUE(saved.endsWith("\r\n248 249 250 251 252 253 254 \r\n255\r\n"));
    EXPECT_EQ(saved.count("\r\n"), 33);
    // Only the target may remain; a temporary file next to it would be listed.
    EXPECT_EQ(files(), QStringList{"inhalt.txt"});
    EXPECT_TRUE(dialogs->messages.isEmpty());

    // The user's edits go with it; a character without a Windows-1252 code
    // becomes '?'.
    page.ME_EEProm->setFocus();
    // Moves behind the final 255, so that the typed text becomes a line of its own.
    QTest::keyClick(page.ME_EEProm, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(page.ME_EEProm, Qt::Key_Return);
    typeText(page.ME_EEProm, QStringLiteral("Prüfung € Ω"));
    saveAs(path);
    // ü is FC and € is 80 in Windows-1252, while Ω has no code there. The literal is split because
    // the f after the escape would be read as a further hexadecimal digit.
    EXPECT_TRUE(fileBytes(path).endsWith("\r\n255\r\nPr\xfc" "fung \x80 ?\r\n"));
}

TEST_F(EepromPageOnBus, SaveOfAnEmptyMemoAndACancelledDialog)
{
    // No answer has been queued, which the fake dialog takes as a cancel: it is counted, but no
    // file appears.
    click(page.PB_SaveContentsOfEEPROM); // cancelled
    EXPECT_EQ(dialogs->saveDialogs, 1);
    EXPECT_TRUE(files().isEmpty());

    const QString path = dir.filePath("leer.txt");
    saveAs(path);
    EXPECT_EQ(dialogs->saveDialogs, 2);
    EXPECT_EQ(dialogs->saveKinds, QStringList(2, QStringLiteral("|"))) << "every file, the name as typed";
    EXPECT_TRUE(QFile::exists(path));
    // An empty memo gives a file of zero bytes, without even a line end.
    EXPECT_EQ(fileBytes(path), QByteArray());
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

// The two failures have different messages: one if the file cannot be created, one if writing
// breaks off. In the second case the old contents survive, so the new text must not reach the old
// file before it is complete.
TEST_F(EepromPageOnBus, AFailedSaveKeepsTheOldFile)
{
    page.ME_EEProm->setPlainText(QString(200, QLatin1Char('x')));
    const QByteArray old = "1 2 3 \r\n";

    // A folder that does not exist.
    const QString missing = dir.filePath("fehlt/inhalt.txt");
    saveAs(missing);
    EXPECT_EQ(dialogs->messages, QStringList{"Datei " + missing + " kann nicht erstellt werden"});
    EXPECT_TRUE(files().isEmpty());

    // The disk fills up part-way.
    dialogs->messages.clear();
    const QString path = dir.filePath("inhalt.txt");
    writeBytes(path, old);
    {
        // The memo's 200 characters go past the limit of 64 bytes, the old file's 8 do not. The
        // block lifts the limit again before the results are read.
        FileSizeLimit limit(64);
        saveAs(path);
    }
    EXPECT_EQ(dialogs->messages, QStringList{"In " + path + " kann nicht geschrieben werden"});
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_EQ(files(), QStringList{"inhalt.txt"});

}

// The old file itself stays writable; only new entries in its folder are forbidden. The save is
// refused all the same, because it has to create a file there first.
TEST_F(EepromPageOnBus, ASaveIntoAReadOnlyFolderKeepsTheOldFile)
{
    page.ME_EEProm->setPlainText("neu");
    const QByteArray old = "1 2 3 \r\n";
    const QString path = dir.filePath("inhalt.txt");
    writeBytes(path, old);
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    // Some users, such as root, are not bound by the folder's mode. The probe finds out by trying,
    // and is removed in case it could be created.
    const bool refused = !QFile(dir.filePath("probe")).open(QIODevice::WriteOnly);
    QFile::remove(dir.filePath("probe"));
    if (refused) {
        saveAs(path);
        EXPECT_EQ(dialogs->messages, QStringList{"Datei " + path + " kann nicht erstellt werden"});
        EXPECT_EQ(fileBytes(path), old);
        EXPECT_EQ(files(), QStringList{"inhalt.txt"});
    }
    // Restored on either path, as the temporary folder could not be emptied otherwise. The skip
    // comes last because it leaves the function.
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    if (!refused)
        GTEST_SKIP() << "this user may write into a read-only folder";
}

// --- A larger type ------------------------------------------------------

namespace {

QByteArray randomContents(int n)
{
    QByteArray bytes(n, 0);
    for (int i = 0; i < n; ++i)
        bytes[i] = char((i * 131 + i / 256) & 0xFF);
    return bytes;
}

// A view that clicks "Abbrechen" once the read is a third done, as a person
// would while it runs. What it saw outlives it, in the test's hands.
struct Cancelling {
    QPushButton *cancel = nullptr; // none: the view only watches
    bool clicked = false;
    int ticks = 0;                 // periodic timer ticks that came through during the read
};

struct CancellingView : ProgressView {
    explicit CancellingView(Cancelling &seen) : seen(seen) {}
    void begin() override {}
    void show(int percent) override
    {
        if (seen.cancel && percent >= 33 && !seen.clicked) {
            seen.clicked = true;
            EXPECT_TRUE(seen.cancel->isVisible());
            EXPECT_EQ(seen.ticks, 0) << "no periodic timer cut into the transfer";
            QTest::mouseClick(seen.cancel, Qt::LeftButton);
        }
    }
    void end() override {}
    Cancelling &seen;
};

} // namespace

TEST_F(EepromPageOnBus, TheTypeChooserStartsAtThe24C02AndIsKeptOnceChanged)
{
    ASSERT_EQ(page.CB_EEPROMType->count(), int(chips::kEepromTypes.size()));
    EXPECT_EQ(page.CB_EEPROMType->itemText(0), "24C02");
    EXPECT_EQ(page.CB_EEPROMType->currentText(), "24C02");
    EXPECT_FALSE(page.PB_CancelEEProm->isVisible());

    const QString ini = dir.filePath("QUORAN.ini");
    {
        TIniFile file(ini);
        page.loadSettings(file);
        IniFileUpdate update(file);
        page.saveSettings(update);
        update.commit();
    }
    EXPECT_FALSE(QFile::exists(ini)) << "nothing is written while nothing changed";

    page.CB_EEPROMType->setFocus();
    while (page.CB_EEPROMType->currentText() != QLatin1String("24C256"))
        QTest::keyClick(page.CB_EEPROMType, Qt::Key_Down);
    {
        TIniFile file(ini);
        IniFileUpdate update(file);
        page.saveSettings(update);
        update.commit();
    }
    EXPECT_TRUE(fileBytes(ini).contains("[EEPROM]\r\nType=24C256\r\n")) << fileBytes(ini).constData();

    EEPROMPage again{idleBus()};
    {
        const TIniFile file(ini);
        again.loadSettings(file);
    }
    EXPECT_EQ(again.CB_EEPROMType->currentText(), "24C256");
}

TEST_F(EepromPageOnBus, TheTestPatternSetsTheSameCellsOfALargerType)
{
    SimEeprom &rom = bus->attach<SimEeprom>(0xA0, *chips::findEepromType("24C256"));
    page.CB_EEPROMType->setCurrentText("24C256");

    click(page.PB_WriteEEProm);

    EXPECT_EQ(status, "OK");
    // One page write with the two word-address bytes, then the cells.
    EXPECT_EQ(rom.received(), QByteArray("\x00\x00\x01\x01\x01\x01\x04\x04\x04", 9));
    EXPECT_EQ(rom.contents().left(8), QByteArray("\x01\x01\x01\x01\x04\x04\x04\xff", 8));
}

TEST_F(EepromPageOnBus, ALargerTypeIsReadWholeFromA0IntoTheSameLines)
{
    SimEeprom &rom = bus->attach<SimEeprom>(0xA0, *chips::findEepromType("24C256"));
    const QByteArray contents = randomContents(rom.size());
    rom.load(0, contents);
    page.CB_EEPROMType->setCurrentText("24C256");
    bus->clearTranscript();
    read();
    EXPECT_EQ(status, "OK");
    const QStringList lines = memo();
    std::vector<uint8_t> bytes(contents.begin(), contents.end());
    EXPECT_EQ(lines, EEPROMPage::contentsLines(bytes, false));
    ASSERT_EQ(lines.size(), 32768 / 8 + 1);
    EXPECT_EQ(lines.first().split(' ', Qt::SkipEmptyParts).first().toInt(), uint8_t(contents[0]));
    EXPECT_EQ(lines.last().toInt(), uint8_t(contents[32767]));
    // The chip was sent the two word-address bytes from A0, and read whole.
    EXPECT_EQ(rom.received(), QByteArray(2, 0));
    const QStringList events = bus->events();
    EXPECT_EQ(events.mid(0, 7), QStringList({"START", "0xA0 W ACK", "0x00 ACK", "0x00 ACK", "STOP", "START",
                                             "0xA1 R ACK"}));
    EXPECT_EQ(bytesRead(), 32768);
    EXPECT_FALSE(page.PB_CancelEEProm->isVisible());

    // A 24C16 is read block by block, each from its own address byte.
    bus->detach(0xA0);
    bus->attach<SimEeprom>(0xA0, *chips::findEepromType("24C16")).load(0, contents.left(2048));
    page.CB_EEPROMType->setCurrentText("24C16");
    bus->clearTranscript();
    read();
    EXPECT_EQ(memo(), EEPROMPage::contentsLines({bytes.begin(), bytes.begin() + 2048}, false));
    EXPECT_EQ(bus->events().filter(QRegularExpression("^0xA[0-9A-F] R ACK$")),
              QStringList({"0xA1 R ACK", "0xA3 R ACK", "0xA5 R ACK", "0xA7 R ACK", "0xA9 R ACK", "0xAB R ACK",
                           "0xAD R ACK", "0xAF R ACK"}));
}

// The 24C02 is read by the page's designed sequences; a larger type is bulk
// work, read through the lean engine, and the bus is left as it was.
TEST_F(EepromPageOnBus, ALargerTypeIsReadThroughTheLeanEngine)
{
    struct Counter : LineObserver {
        void lineDriven(ModemOutput, bool, std::chrono::nanoseconds) override { ++calls; }
        void lineSensed(uint32_t, std::chrono::nanoseconds) override { ++calls; }
        long calls = 0;
    };
    auto counter = std::make_shared<Counter>();
    bus.i2c.setLineObserver(counter);
    bus->attach<SimEeprom>(0xA0);
    read();
    ASSERT_EQ(status, "OK");
    EXPECT_GT(counter->calls, 52 * 256);

    bus->detach(0xA0);
    bus->attach<SimEeprom>(0xA0, *chips::findEepromType("24C04"));
    page.CB_EEPROMType->setCurrentText("24C04");
    counter->calls = 0;
    read();
    ASSERT_EQ(status, "OK");
    EXPECT_LT(counter->calls, 28 * 512 + 2 * 100);
    EXPECT_FALSE(bus.i2c.leanTransfers());
    bus.i2c.setLineObserver(nullptr);
}

TEST_F(EepromPageOnBus, AbbrechenStopsTheLongReadAfterTheByteInProgressAndKeepsTheMemo)
{
    SimEeprom &rom = bus->attach<SimEeprom>(0xA0, *chips::findEepromType("24C512"));
    rom.load(0, randomContents(rom.size()));
    page.CB_EEPROMType->setCurrentText("24C512");
    page.ME_EEProm->setPlainText("vorher");
    // A slow adapter, so that the read lasts long enough to be shown.
    bus->setLatency(1us);
    setProgressClock(bus.clock);
    Cancelling seen{page.PB_CancelEEProm};
    bool viewMade = false;
    page.setProgressViews([&](const QString &caption) {
        EXPECT_EQ(caption, "Lese EEPROM");
        viewMade = true;
        return std::make_unique<CancellingView>(seen);
    });
    // A periodic reading running, and a key waiting for the memo.
    QTimer periodic;
    periodic.setInterval(0);
    QObject::connect(&periodic, &QTimer::timeout, [&] {
        if (viewMade)
            ++seen.ticks;
    });
    periodic.start();
    QCoreApplication::postEvent(page.ME_EEProm, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, {}, QStringLiteral("x")));
    bus->clearTranscript();
    read();
    periodic.stop();
    setProgressClock(nullptr);
    ASSERT_TRUE(viewMade);
    EXPECT_TRUE(seen.clicked);
    EXPECT_EQ(status, "Abgebrochen");
    EXPECT_EQ(memo(), QStringList{"vorher"});
    EXPECT_FALSE(page.PB_CancelEEProm->isVisible());
    // A third read, then the byte in progress as the last, and a stop.
    const QStringList events = bus->events();
    EXPECT_GT(bytesRead(), 65536 * 33 / 100);
    EXPECT_LT(bytesRead(), 65536 * 34 / 100);
    EXPECT_TRUE(events[events.size() - 2].endsWith(" NACK")) << qPrintable(events[events.size() - 2]);
    EXPECT_EQ(events.last(), "STOP");
    EXPECT_FALSE(chips::stopRequested());

    // The next read runs to its end, also where a busy machine makes it
    // last long enough to show its progress.
    seen.cancel = nullptr;
    bus->setLatency(0ns);
    read();
    EXPECT_EQ(status, "OK");
    EXPECT_EQ(memo().size(), 65536 / 8 + 1);
}
