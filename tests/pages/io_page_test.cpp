// The IO expander page end to end: clicks on its buttons and rows, the real
// bus driver, the simulated PCF8574, the dialogs through the scripted fake.
// What the expander received, and what the rows, the status line and the
// message boxes show.

#include "files/filehandling.h"
#include "controls/combobox_save.h"
#include "pages/iopage.h"
#include "sim/ioexpander.h"
#include "tests/common/scripteddialogs.h"
#include "tests/pages/iolistscope.h"
#include "tests/pages/rowclicks.h"
#include "tests/sim/simtestbus.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Builds records numbered from 1 to count and passes no kind, so the page shows their rows as
// inputs with an empty third column. A count of 0 gives an empty list, not a null pointer.
std::unique_ptr<QList<TIO>> names(int count)
{
    auto list = std::make_unique<QList<TIO>>();
    for (int i = 1; i <= count; ++i)
        list->append(TIO(i, QStringLiteral("E%1").arg(i)));
    return list;
}

// A test calls start() to build the page, acts through pick(), toggleCheck() and click(), then
// compares the bus transcript, the rows, status and the recorded messages. start() may be called
// again within one test; the bus, its transcript and the dialogs carry over, so a loop has to
// clear or detach what the next round must not see.
class IoPageOnBus : public ::testing::Test {
protected:
    // The page with `inputs` rows named from IO_List (inputs), the rest
    // outputs, the selector holding `address`, on screen.
    void start(int inputs, const QString &address = QStringLiteral("40"))
    {
        // The old page goes first, so no page is alive while the list that named its rows is taken
        // away.
        page.reset();
        list.reset(); // the scope before gives back its list first
        list = std::make_unique<IoListScope>(names(inputs));
        page = std::make_unique<IOPage>(bus.i2c);
        // The lambda writes into the fixture, so status holds the latest message and each new one
        // replaces the one before.
        page->setStatusLine([this](const QString &text) { status = text; });
        page->Fill_IO_View();
        // With an empty address no item is added at all, which leaves the selector without any
        // text.
        if (!address.isEmpty())
            page->CB_AdrIO1->addItem(address);
        page->show();
        // The mouse clicks need a window on screen. A failed ASSERT in this helper leaves start()
        // but not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Tests count rows from 1, as the page shows them, while the tree counts from 0: row(8) is
    // item 7. The rows exist once start() has filled the view.
    QTreeWidgetItem *row(int n) const { return page->LV_IO1->topLevelItem(n - 1); }

    void pick(int n) { clickRowName(page->LV_IO1, row(n)); }

    void toggleCheck(int n)
    {
        // Comparing with the state before catches a click that missed the box here, with the row's
        // number, instead of later as a puzzling wrong byte.
        const Qt::CheckState before = row(n)->checkState(0);
        clickRowCheckBox(page->LV_IO1, row(n));
        ASSERT_NE(row(n)->checkState(0), before) << "row " << n;
    }

    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // "n name kind I|O [x]|[ ]" for each row.
    QStringList shownRows() const
    {
        QStringList texts;
        for (int n = 1; n <= page->LV_IO1->topLevelItemCount(); ++n) {
            const QTreeWidgetItem *r = row(n);
            // An empty kind becomes "-", so each text keeps its five fields, as in "2 E2 - I [ ]".
            // The arg() call with several strings replaces the markers in one pass, so a "%1"
            // inside a row's name would stay as it is.
            texts << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(r->text(0), r->text(1), r->text(2).isEmpty() ? QStringLiteral("-") : r->text(2),
                              IOPage::imageIndex(r) == kIoOutputImage ? QStringLiteral("O") : QStringLiteral("I"),
                              r->checkState(0) == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]"));
        }
        return texts;
    }

    QStringList checks() const
    {
        // One mark for each of the eight rows, row 1 first. Joined, "--x----x" means that rows 3
        // and 8, the pins P2 and P7, have their box set.
        QStringList marks;
        for (int n = 1; n <= 8; ++n)
            marks << (row(n)->checkState(0) == Qt::Checked ? QStringLiteral("x") : QStringLiteral("-"));
        return marks;
    }

    // Members are destroyed in reverse order: the page goes first, then the list, the dialogs, and
    // last the bus the page was built on. Keep this order when adding members.
    SimTestBus bus;
    ScriptedDialogsScope dialogs;
    std::unique_ptr<IoListScope> list;
    std::unique_ptr<IOPage> page;
    // The starting text differs from any expected message, so a test can tell a silent page from
    // one that reported something.
    QString status = QStringLiteral("(nichts)");
};

QString hex(int b)
{
    // toUpper() also changes the prefix, so it is put back afterwards: 10 becomes 0x0a, then 0X0A,
    // then 0x0A, the form the transcript uses.
    return QStringLiteral("0x%1").arg(b, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}

} // namespace

TEST(SelectorAddress, HexDigitsUpToTheFirstOtherCharacter)
{
    // Reading starts at the first character, so a leading space or x gives 0, and "4x2" stops
    // after the 4. Of a longer number the low byte remains: 0x1FE gives 0xFE.
    const struct {
        const char *text;
        int address;
    } cases[] = {
        {"40", 0x40}, {"4e", 0x4E}, {"4E", 0x4E}, {"", 0x00}, {"4x2", 0x04},
        {"x40", 0x00}, {" 40", 0x00}, {"9E ", 0x9E}, {"A", 0x0A}, {"1FE", 0xFE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IOPage::selectorAddress(QString::fromLatin1(c.text)), c.address) << c.text;
}

TEST_F(IoPageOnBus, SendWritesTheSetOutputs)
{
    // Row n stands for bit n-1. Rows 1 and 8 give 0x01 + 0x80 = 0x81. With four inputs the boxes
    // of rows 1 and 2 drop out, and rows 5 and 8 give 0x10 + 0x80 = 0x90.
    const struct {
        int inputs;
        std::vector<int> checked;
        int byte;
    } cases[] = {
        {0, {}, 0x00},
        {0, {1, 2, 3, 4, 5, 6, 7, 8}, 0xFF},
        {8, {1, 2, 3, 4, 5, 6, 7, 8}, 0x00}, // inputs give 0 bits whatever their box shows
        {0, {1, 8}, 0x81},
        {4, {1, 2, 5, 8}, 0x90},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inputs << " inputs, byte " << c.byte);
        SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
        start(c.inputs);
        for (int n : c.checked)
            toggleCheck(n);
        // Drops what was recorded so far, so the comparison below sees the transfer of this one
        // click.
        bus->clearTranscript();

        click(page->PB_SendtoIO1);

        EXPECT_EQ(bus->events(), QStringList({"START", "0x40 W ACK", hex(c.byte) + " ACK", "STOP"}));
        EXPECT_EQ(io.latch(), c.byte);
        EXPECT_EQ(status, "OK");
        EXPECT_TRUE(dialogs->messages.isEmpty());
        // Frees the address for the expander the next round attaches; io must not be used after
        // this.
        bus->detach(0x40);
    }
}

TEST_F(IoPageOnBus, ReadShowsTheInputPinsThenWritesTheOutputsAgain)
{
    // P7 reading 0: an expander whose read is acknowledged would go on
    // sending and hold SDA low where the stop must rise; the send after the
    // read would then be lost.
    SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
    io.setPinPulledLow(7, true);
    io.setPinPulledLow(2, true);
    start(8);

    click(page->PB_ReadFromIO1);

    // Three transfers: 0xFF releases the pins so they can be read, the read takes one byte and
    // refuses more, and the send follows. P7 and P2 low leave 255 - 128 - 4 = 123 = 0x7B. All rows
    // are inputs, so the last byte is 0x00.
    EXPECT_EQ(bus->events(), QStringList({"START", "0x40 W ACK", "0xFF ACK", "STOP",
                                          "START", "0x41 R ACK", "READ 0x7B NACK", "STOP",
                                          "START", "0x40 W ACK", "0x00 ACK", "STOP"}));
    EXPECT_EQ(checks().join(""), "--x----x"); // a pin that reads 0 shows a set box
    EXPECT_EQ(dialogs->messages, QStringList{"123"});
    EXPECT_EQ(status, "OK");
    EXPECT_EQ(io.latch(), 0x00);

    // The pins let go: every input box empties.
    io.setOutsideDrive(0xFF);
    click(page->PB_ReadFromIO1);
    EXPECT_EQ(checks().join(""), "--------");
    EXPECT_EQ(dialogs->messages.last(), "255");
}

TEST_F(IoPageOnBus, ReadChangesOnlyTheInputRows)
{
    SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
    io.setOutsideDrive(0x0A); // P0, P2, P4 to P7 pulled low
    start(4);
    toggleCheck(5);
    toggleCheck(8);
    toggleCheck(2); // an input's box: the read overwrites it
    bus->clearTranscript();

    click(page->PB_ReadFromIO1);

    // Rows 1 and 3 read 0 and get a set box, rows 2 and 4 read 1 and lose theirs. P4 to P7 read 0
    // as well, yet the output rows keep the boxes clicked before.
    EXPECT_EQ(shownRows(), QStringList({"1 E1 - I [x]", "2 E2 - I [ ]", "3 E3 - I [x]", "4 E4 - I [ ]",
                                        "5 Bit5 Ausgang O [x]", "6 Bit6 Ausgang O [ ]",
                                        "7 Bit7 Ausgang O [ ]", "8 Bit8 Ausgang O [x]"}));
    // The message shows the whole byte in decimal, output pins included: 0x0A is 10.
    EXPECT_EQ(dialogs->messages, QStringList{"10"});
    // Skips the four events of the 0xFF write and the four of the read. The byte sent afterwards
    // comes from the output rows 5 and 8.
    EXPECT_EQ(bus->events().mid(8), QStringList({"START", "0x40 W ACK", "0x90 ACK", "STOP"}));
    EXPECT_EQ(io.latch(), 0x90);
}

TEST_F(IoPageOnBus, AFailedReadKeepsTheInputRowsAndSaysWhy)
{
    // vanishAfter counts acknowledged bytes: 1 lets the address pass and loses the 0xFF, 2 lets
    // both pass and loses the read address. In each case the send still follows the failed read
    // and is refused at its address.
    const struct {
        const char *name;
        int vanishAfter; // 0: no expander at all
        QString status;
        QStringList transcript;
    } cases[] = {
        {"no expander", 0, "FEHLER beim Schreiben der Adresse",
         {"START", "0x40 W NACK", "STOP", "START", "0x40 W NACK", "STOP"}},
        {"gone before the 255", 1, "FEHLER beim Schreiben der Daten",
         {"START", "0x40 W ACK", "0xFF NACK", "STOP", "START", "0x40 W NACK", "STOP"}},
        {"gone before the read address", 2, "FEHLER beim Schreiben der Daten",
         {"START", "0x40 W ACK", "0xFF ACK", "STOP", "START", "0x41 R NACK", "STOP",
          "START", "0x40 W NACK", "STOP"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.vanishAfter > 0)
            bus->attach<SimIoExpander>(0x40);
        start(8);
        toggleCheck(1);
        toggleCheck(6);
        // Set after the row clicks and just before the read, so the count starts with the read's
        // own first byte.
        if (c.vanishAfter > 0)
            bus->vanishAfter(0x40, c.vanishAfter);
        bus->clearTranscript();

        click(page->PB_ReadFromIO1);

        EXPECT_EQ(bus->events(), c.transcript);
        EXPECT_EQ(checks().join(""), "x----x--");
        EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
        EXPECT_EQ(status, c.status); // the read's fault, not the send's result
        if (c.vanishAfter > 0)
            bus->detach(0x40);
    }
}

TEST_F(IoPageOnBus, AnEmptySelectorAddressesTheByteZero)
{
    // No item means no text, and selectorAddress() turns an empty text into 0, so the address byte
    // on the bus is 0x00.
    start(0, QString());
    ASSERT_TRUE(page->CB_AdrIO1->currentText().isEmpty());

    click(page->PB_SendtoIO1);
    EXPECT_EQ(bus->events(), QStringList({"START", "0x00 W NACK", "STOP"}));
    EXPECT_EQ(status, "FEHLER beim Schreiben der Adresse");

    bus->clearTranscript();
    click(page->PB_ReadFromIO1);
    // The refused first write ends the read before its read address; the second attempt is the
    // send that follows.
    EXPECT_EQ(bus->events(), QStringList({"START", "0x00 W NACK", "STOP", "START", "0x00 W NACK", "STOP"}));
    EXPECT_EQ(status, "FEHLER beim Schreiben der Adresse");
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(IoPageOnBus, TypeChangeTogglesThePickedRow)
{
    start(2);
    page->ypndern1Click();
    EXPECT_EQ(status, "Keine PIN angewählt!");

    toggleCheck(1);
    pick(1);
    page->ypndern1Click(); // an input from IO_List without kind text
    pick(3);
    page->ypndern1Click();
    EXPECT_EQ(shownRows().mid(0, 3),
              QStringList({"1 E1 Ausgang O [x]", "2 E2 - I [ ]", "3 Bit3 Eingang I [ ]"}));
    // No new pick is needed: row 3 is still the current one and switches back.
    page->ypndern1Click();
    EXPECT_EQ(shownRows()[2], "3 Bit3 Ausgang O [ ]");
    // Row 1 began with an empty kind. Switching it there and back leaves "Eingang", not the empty
    // text.
    pick(1);
    page->ypndern1Click();
    EXPECT_EQ(shownRows()[0], "1 E1 Eingang I [x]"); // the box stays as it was
    EXPECT_TRUE(dialogs->inputPrompts.isEmpty());
}

TEST_F(IoPageOnBus, RenameThroughTheInputBox)
{
    start(1);
    page->MI_IOPoint_NameClick();
    EXPECT_EQ(status, "Keine PIN angewählt!");
    EXPECT_TRUE(dialogs->inputPrompts.isEmpty());

    const struct {
        int row;
        std::optional<QString> answer; // none: cancelled
        QString shown;
    } cases[] = {
        {3, QStringLiteral("Motor"), "Motor"},
        {3, QString(), "Motor"}, // an empty entry keeps the name
        {3, std::nullopt, "Motor"},
        {1, QStringLiteral("Tür „zu“"), QStringLiteral("Tür „zu“")},
    };
    // The cases build on each other: the second and third expect the "Motor" that the first one
    // entered, so their order matters.
    for (const auto &c : cases) {
        pick(c.row);
        const QString before = row(c.row)->text(1);
        // An empty QString is still an answer and is queued; only nullopt leaves the queue empty,
        // which stands for a cancelled box.
        if (c.answer)
            dialogs->inputAnswers.push_back(*c.answer);
        page->MI_IOPoint_NameClick();
        // The prompt is recorded as title, label and preset text joined by bars, so the row's
        // current name has to be read before the call.
        EXPECT_EQ(dialogs->inputPrompts.last(), "I-O-Punkt: |Neuer Name:|" + before);
        EXPECT_EQ(row(c.row)->text(1), c.shown);
    }
    EXPECT_EQ(IO_List->at(0).Name, "E1"); // only the row changes
}
