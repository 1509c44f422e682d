// The AD/DA page end to end on a simulated PCF8591: the bytes the converter
// receives, the readouts and the status line; continuous operation by its
// tick, and the readings kept, plotted and saved.

#include "controls/digitalanzeige.h"
#include "controls/hledit.h"
#include "pages/addapage.h"
#include "pages/pagewidgets.h"
#include "pages/readingsplot.h"
#include "sim/addaconverter.h"
#include "support/dispatch.h"
#include "tests/common/filebytes.h"
#include "tests/pages/pagebus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Puts the page on a simulated bus with a PCF8591 at 0x90, so that a test sets fields, presses the
// read/write button, and compares the bus events, status line and readouts. With false no
// converter is attached, which leaves the address free for a test's own.
struct AddaOnBus : PageOnBus<ADDAPage> {
    explicit AddaOnBus(bool withConverter = true)
    {
        if (withConverter) {
            converter = &bus->attach<SimAddaConverter>(0x90);
            // A code is the input's share of Uref in 256 steps: 2.49 / 5 * 256 = 127.49 gives 7F,
            // and 5 V would give 256 but stays at FF, the highest code.
            const double inputs[] = {2.5, 2.49, 0.0, 5.0}; // 80 7F 00 FF at Uref 5
            for (int i = 0; i < 4; ++i)
                converter->setInput(i, inputs[i]);
        }
        page->CB_ADRADDA1->addItem(QStringLiteral("90"));
        page->CB_ADRADDA1->setCurrentIndex(0);
    }
    void press() { click(page->PB_RW_Analog); }
    QString status() const { return page->SB_ADDA1->panelText(); }
    QStringList readouts() const
    {
        return {page->DA1->Value(), page->DA2->Value(), page->DA3->Value(), page->DA4->Value()};
    }
    // The readings' times come from the test: 14:00 local time on, moved
    // only by the test.
    void useTestClock() { page->setClock([this] { return now; }); }
    // Null when the fixture is built without a converter; such a test must use its own reference
    // instead.
    SimAddaConverter *converter = nullptr;
    // Milliseconds since the epoch, made from local time. The clock's lambda reads this member
    // through the captured fixture at each call, so adding to it moves the page's time.
    qint64 now = QDateTime(QDate(2026, 12, 25), QTime(14, 0)).toMSecsSinceEpoch();
};

// A converter that refuses the byte after its control byte, as a chip might
// whose data line falters; its reads work.
class RefusingOutputCode : public SimAddaConverter {
protected:
    bool onStart(bool read) override
    {
        // The count starts anew with each transfer; without this the control byte of a second
        // write would already be refused.
        m_written = 0;
        return SimAddaConverter::onStart(read);
    }
    // The first byte goes on to the base class. From the second on, the short circuit refuses the
    // byte before the base class sees it, so the simulated converter takes no output code.
    bool onWrite(uint8_t byte) override { return ++m_written < 2 && SimAddaConverter::onWrite(byte); }

private:
    int m_written = 0;
};

} // namespace

// Control byte 0x44 is 0x40 for the enabled output plus 0x04 for auto-increment, and 0x33 is code
// 51 for 1 V of 5 V. Five bytes are read for four inputs because the converter first sends the
// result of the conversion before; status and readouts begin with the second byte.
TEST(AddaPage, WritesControlAndCodeThenShowsTheFourInputs)
{
    AddaOnBus t;
    t.clickIndicator(t->CB_AoutAdda1);
    t.clickIndicator(t->CB_AutoIncADDA1);
    t.press();
    EXPECT_EQ(t.bus->transcript(),
              lines({"START", "0x90 W ACK", "0x44 ACK", "0x33 ACK", "STOP", "START", "0x91 R ACK", "READ 0x80 ACK",
                     "READ 0x80 ACK", "READ 0x7F ACK", "READ 0x00 ACK", "READ 0xFF NACK", "STOP"}));
    EXPECT_EQ(t.status(), QStringLiteral("OK 80 7F 00 FF"));
    EXPECT_EQ(t.readouts(), (QStringList{"128", "127", "0", "255"}));
    // Uref 5, Uout 1: code 51, so the output is 0.996 V.
    ASSERT_TRUE(t.converter->outputVoltage());
    // The tolerance is half a step of the converter, 5 / 256 / 2 V. Code 51 gives 51 * 5 / 256 =
    // 0.996 V, well within it.
    EXPECT_NEAR(*t.converter->outputVoltage(), 1.0, 5.0 / 512);
    EXPECT_TRUE(t.dialogs->messages.isEmpty());
}

TEST(AddaPage, ValuesAreShownAsReadWithoutAutoIncrement)
{
    AddaOnBus t;
    t.press();
    // Channel 0 four times; the first byte is the conversion before.
    EXPECT_EQ(t.status(), QStringLiteral("OK 80 80 80 80"));
    // 3.3 / 5 * 256 = 168.96, cut to 168 or A8. The first byte of the next read still belongs to
    // the old 2.5 V, so an 80 in the status would mean that the page shows the stale byte.
    t.converter->setInput(0, 3.3);
    t.press();
    EXPECT_EQ(t.status(), QStringLiteral("OK A8 A8 A8 A8"));
    EXPECT_EQ(t.readouts(), (QStringList{"168", "168", "168", "168"}));
}

// The control byte is 64 for the enabled output, plus 16 times the chosen input programming, plus
// 4 for auto-increment: 64 + 2 * 16 + 4 = 100 and 64 + 3 * 16 = 112. It is checked both as the
// page builds it and as the chip receives it.
TEST(AddaPage, ControlByteFollowsTheSettings)
{
    const struct {
        int programming;
        bool output;
        bool autoIncrement;
        uint8_t control;
    } cases[] = {
        {2, true, true, 100}, {1, false, false, 16}, {3, true, false, 112}, {0, false, false, 0},
    };
    for (const auto &c : cases) {
        // A new page and converter for each case, so that the received bytes are those of a single
        // press.
        AddaOnBus t;
        t->RG_ainadda1->button(c.programming)->click();
        t->CB_AoutAdda1->setChecked(c.output);
        t->CB_AutoIncADDA1->setChecked(c.autoIncrement);
        EXPECT_EQ(t->Build_ADDA_Control(), c.control);
        t.press();
        EXPECT_EQ(t.converter->control(), c.control) << int(c.control);
        // The code is written also while the output is disabled.
        const char written[] = {char(c.control), char(51)};
        // The length is given because a control byte of 0 would otherwise end the array at once.
        EXPECT_EQ(t.converter->received(), QByteArray(written, 2));
    }
}

TEST(AddaPage, OutputCodeFromTheTwoVoltagesInTheUsersLocale)
{
    const struct {
        bool german;
        const char *uref;
        const char *uout;
        int code;
    } cases[] = {
        {true, "5", "5", 255},     {true, "5", "1", 51},      {true, "5", "0", 0},
        {true, "5", "2,5", 128},   {false, "5", "2.5", 128},  {true, "3,3", "3,3", 255},
        {false, "2.56", "0.01", 1}, {true, "5", "abc", 0},    // no number counts as 0
    };
    for (const auto &c : cases) {
        // Declared before the fixture, so the locale is in place when the page is built and
        // outlives it.
        const GermanOrEnglishLocale locale(c.german);
        AddaOnBus t;
        t->ED_UrefADDA1->setText(QString::fromUtf8(c.uref));
        t->ED_UoutADDA1->setText(QString::fromUtf8(c.uout));
        t.press();
        EXPECT_EQ(t.converter->dacCode(), c.code) << c.uref << ' ' << c.uout;
        EXPECT_TRUE(t.dialogs->messages.isEmpty()) << c.uref << ' ' << c.uout;
        EXPECT_TRUE(t.status().startsWith(QStringLiteral("OK ")));
    }
}

// Setting the text from code bypasses the edit's key handling. Here the comma goes through it, so
// a filter that dropped it would show as a different text before any code is written.
TEST(AddaPage, TypedDecimalCommaReachesTheConverter)
{
    GermanLocale german;
    AddaOnBus t;
    // The typed text replaces the preset voltage instead of being added to it.
    t->ED_UoutADDA1->selectAll();
    QTest::keyClicks(t->ED_UoutADDA1, QStringLiteral("2,5"));
    ASSERT_EQ(t->ED_UoutADDA1->text(), QStringLiteral("2,5"));
    t.press();
    EXPECT_EQ(t.converter->dacCode(), 128);
}

// The message does not end the action: the transfer still runs, with output code 0 in place of one
// beyond the range, and the inputs are shown as usual.
TEST(AddaPage, OutputAboveTheReferenceWritesCodeZeroAndReads)
{
    AddaOnBus t;
    t->ED_UoutADDA1->setText(QStringLiteral("6"));
    t.press();
    EXPECT_EQ(t.dialogs->messages,
              QStringList{QStringLiteral("Fehler: Ausgangsspannung ist grösser als Referenzspannung!")});
    EXPECT_EQ(t.converter->received(), QByteArray("\x00\x00", 2));
    EXPECT_EQ(t.status(), QStringLiteral("OK 80 80 80 80"));
}

TEST(AddaPage, RefusedBeforeAnyBusTraffic)
{
    // The message depends on the division of Uout by Uref: 0 / 0 is an invalid operation, -1 / 0 a
    // division by zero, and a negative quotient a range error. Even -0.001 V, far below one step
    // of 5 / 256 V, is refused.
    const struct {
        const char *address;
        const char *uref;
        const char *uout;
        const char *message;
    } cases[] = {
        {"90", "0", "0", "Ungültige Gleitkommaoperation"},
        {"90", "0", "-1", "Gleitkommadivision durch Null"},
        {"90", "5", "-1", "Fehler bei Bereichsprüfung"},
        {"90", "5", "-0,001", "Fehler bei Bereichsprüfung"},
        {"FF", "5", "1", "Fehler bei Bereichsprüfung"}, // 255 has no read address
    };
    // Needed for the case with the decimal comma: text that is no number counts as 0, which would
    // be accepted.
    GermanLocale german;
    for (const auto &c : cases) {
        AddaOnBus t;
        t->CB_ADRADDA1->setEditText(QString::fromUtf8(c.address));
        t->ED_UrefADDA1->setText(QString::fromUtf8(c.uref));
        t->ED_UoutADDA1->setText(QString::fromUtf8(c.uout));
        t.press();
        EXPECT_EQ(t.dialogs->messages, QStringList{QString::fromUtf8(c.message)}) << c.uref << ' ' << c.uout;
        EXPECT_EQ(t.bus->transcript(), QString()) << c.address << ' ' << c.uref << ' ' << c.uout;
        // The status line keeps its initial text, as no transfer has run.
        EXPECT_EQ(t.status(), QStringLiteral("Status"));
    }
}

TEST(AddaPage, AddressTextIsReadAsLeadingHexadecimalDigits)
{
    // Digits count up to the first character that is not hexadecimal: "9g0" gives 9, while a
    // leading blank or an empty text gives 0. The read address is the write address plus one, not
    // the address with its low bit set, so 09 is followed by 0A. Of "190" (0x190) the low byte
    // 0x90 remains.
    const struct {
        const char *text;
        const char *write;
        const char *status;
    } cases[] = {
        {"90", "0x90 W ACK", "OK 80 7F 00 FF"},
        {"190", "0x90 W ACK", "OK 80 7F 00 FF"}, // the low 8 bits
        {"9g0", "0x09 R NACK", "FEHLER Kein ACK fuer Lesen von Adr 0A"},
        {" 90", "0x00 W NACK", "FEHLER Kein ACK fuer Lesen von Adr 01"},
        {"", "0x00 W NACK", "FEHLER Kein ACK fuer Lesen von Adr 01"},
        {"9e", "0x9E W NACK", "FEHLER Kein ACK fuer Lesen von Adr 9F"},
    };
    for (const auto &c : cases) {
        AddaOnBus t;
        t.clickIndicator(t->CB_AutoIncADDA1);
        t->CB_ADRADDA1->setEditText(QString::fromUtf8(c.text));
        t.press();
        // Guards the index below: event 0 is the start condition, event 1 the first address byte.
        ASSERT_GE(t.bus->events().size(), 2);
        EXPECT_EQ(t.bus->events()[1], QString::fromUtf8(c.write)) << c.text;
        EXPECT_EQ(t.status(), QString::fromUtf8(c.status)) << c.text;
    }
}

TEST(AddaPage, MissingConverterKeepsTheReadouts)
{
    AddaOnBus t;
    t.clickIndicator(t->CB_AutoIncADDA1);
    t.press();
    ASSERT_EQ(t.readouts(), (QStringList{"128", "127", "0", "255"}));

    // The converter goes after one good read, so the readouts hold values that a failed read could
    // wrongly overwrite.
    t.bus->setChipPresent(0x90, false);
    t.bus->clearTranscript();
    t.press();
    // The read is tried even though the write found no converter, and its error is the one that
    // the status line ends up showing.
    EXPECT_EQ(t.bus->transcript(), lines({"START", "0x90 W NACK", "STOP", "START", "0x91 R NACK", "STOP"}));
    EXPECT_EQ(t.status(), QStringLiteral("FEHLER Kein ACK fuer Lesen von Adr 91"));
    EXPECT_EQ(t.readouts(), (QStringList{"128", "127", "0", "255"}));
    EXPECT_TRUE(t.dialogs->messages.isEmpty());
}

TEST(AddaPage, ConverterVanishingInTheWriteEndsItThereAndTheReadFails)
{
    // The address byte counts too: after 1 the control byte is refused, after 2 the output code
    // is. Both times the write ends with a stop before the read begins.
    for (const int bytes : {1, 2}) {
        AddaOnBus t;
        t.bus->vanishAfter(0x90, bytes);
        t.press();
        QStringList expected{"START", "0x90 W ACK"};
        expected << (bytes == 1 ? QStringLiteral("0x00 NACK") : QStringLiteral("0x00 ACK"));
        if (bytes == 2)
            expected << QStringLiteral("0x33 NACK");
        expected << QStringLiteral("STOP") << QStringLiteral("START") << QStringLiteral("0x91 R NACK")
                 << QStringLiteral("STOP");
        EXPECT_EQ(t.bus->events(), expected);
        EXPECT_EQ(t.status(), QStringLiteral("FEHLER Kein ACK fuer Lesen von Adr 91"));
    }
}

TEST(AddaPage, ARefusedWriteIsNotReportedAsOkByTheReadAfterIt)
{
    // Built without the usual converter, since the refusing one takes address 0x90.
    AddaOnBus t(false);
    auto &converter = t.bus->attach<RefusingOutputCode>(0x90);
    converter.setInput(0, 2.5);
    t.clickIndicator(t->CB_AutoIncADDA1);
    t.press();
    EXPECT_EQ(t.bus->transcript(),
              lines({"START", "0x90 W ACK", "0x04 ACK", "0x33 NACK", "STOP", "START", "0x91 R ACK", "READ 0x80 ACK",
                     "READ 0x80 ACK", "READ 0x00 ACK", "READ 0x00 ACK", "READ 0x00 NACK", "STOP"}));
    // The read succeeds and renews the readouts, but its OK must not replace the write's error.
    // When the read fails as well, the read's error is shown instead.
    EXPECT_EQ(t.status(), QStringLiteral("FEHLER beim Schreiben des Analogout-Wertes"));
    EXPECT_EQ(t.readouts(), (QStringList{"128", "0", "0", "0"}));
}

TEST(AddaPage, ContinuousOperationPlotsTheFourInputsOnceASecond)
{
    AddaOnBus t;
    t.useTestClock();
    // Kept before the ticks move the clock, as the origin of the expected times.
    const double start = double(t.now);
    t.clickIndicator(t->CB_AutoIncADDA1);
    EXPECT_FALSE(t->TI_ADDARead->isActive());
    t.clickIndicator(t->CB_ContADDA1);
    EXPECT_TRUE(t->TI_ADDARead->isActive());
    EXPECT_EQ(t->TI_ADDARead->interval(), 1000);
    EXPECT_EQ(t.bus->transcript(), QString()) << "switching reads nothing by itself";

    for (int tick = 0; tick < 3; ++tick) {
        t.converter->setInput(3, tick); // AI4: 0, 1 and 2 V
        // The handler is called directly, so the test need not wait real seconds.
        t->TI_ADDAReadTimer();
        t.now += 1000;
        EXPECT_TRUE(t->TI_ADDARead->isActive());
    }
    // The last tick's 2 V give 2 / 5 * 256 = 102.4, code 102 or 66.
    EXPECT_EQ(t.status(), QStringLiteral("OK 80 7F 00 66"));
    const double codes[][3] = {{128, 128, 128}, {127, 127, 127}, {0, 0, 0}, {0, 51, 102}};
    for (int input = 0; input < 4; ++input) {
        readings::Segment expected;
        for (int tick = 0; tick < 3; ++tick)
            expected.append(QPointF(start + 1000 * tick, codes[input][tick]));
        // One segment per input means that the curve has no gap across the three readings.
        EXPECT_EQ(t->CH_ADDA1->segments(input), std::vector<readings::Segment>{expected}) << input;
    }
    // Raw codes on the left, volts against Uref1 on the right.
    EXPECT_EQ(t->CH_ADDA1->valueRange().second, 255);
    ASSERT_TRUE(t->CH_ADDA1->secondAxisRange());
    // The right axis ends at the voltage of code 255, one step below Uref: 4.98 V for 5 V. A
    // change of Uref rescales it at once, without a new reading.
    EXPECT_DOUBLE_EQ(t->CH_ADDA1->secondAxisRange()->second, 5.0 * 255 / 256);
    t->ED_UrefADDA1->setText(QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(t->CH_ADDA1->secondAxisRange()->second, 2.0 * 255 / 256);

    t.clickIndicator(t->CB_ContADDA1);
    EXPECT_FALSE(t->TI_ADDARead->isActive());
    EXPECT_TRUE(t.dialogs->messages.isEmpty());
}

// Either failure stops the timer and clears the check box, so the two stay in agreement. The tick
// still enters the history: without codes if the read failed, with them if only the write did.
TEST(AddaPage, ContinuousOperationStopsAtTheFirstFailedTransfer)
{
    const struct {
        bool refusesOutputCode; // else the converter is gone
        const char *status;
        bool readWorked;
    } cases[] = {
        {false, "FEHLER Kein ACK fuer Lesen von Adr 91", false},
        {true, "FEHLER beim Schreiben des Analogout-Wertes", true},
    };
    for (const auto &c : cases) {
        AddaOnBus t(false);
        t.useTestClock();
        if (c.refusesOutputCode)
            t.bus->attach<RefusingOutputCode>(0x90).setInput(0, 2.5);
        t.clickIndicator(t->CB_ContADDA1);
        t->TI_ADDAReadTimer();
        EXPECT_EQ(t.status(), QString::fromUtf8(c.status));
        EXPECT_FALSE(t->CB_ContADDA1->isChecked()) << c.status;
        EXPECT_FALSE(t->TI_ADDARead->isActive()) << c.status;
        // An assertion, because the next line indexes the first entry.
        ASSERT_EQ(t->history().size(), 1);
        EXPECT_EQ(t->history()[0].codes.has_value(), c.readWorked);
        // A failed read is a gap, not a zero.
        EXPECT_EQ(t->CH_ADDA1->segments(0).size(), c.readWorked ? 1u : 0u);
        EXPECT_TRUE(t.dialogs->messages.isEmpty());
    }
}

TEST(AddaPage, ContinuousOperationStopsAtAMessage)
{
    AddaOnBus t;
    t->ED_UoutADDA1->setText(QStringLiteral("6"));
    t.clickIndicator(t->CB_ContADDA1);
    // The transfer itself goes through here with code 0; the message alone is enough to stop the
    // operation.
    t->TI_ADDAReadTimer();
    EXPECT_EQ(t.dialogs->messages, QStringList{"Fehler: Ausgangsspannung ist grösser als Referenzspannung!"});
    EXPECT_FALSE(t->TI_ADDARead->isActive());
    EXPECT_FALSE(t->CB_ContADDA1->isChecked());

    // A refusal before the bus, raised by the tick, ends it as well.
    t.dialogs->messages.clear();
    t->ED_UoutADDA1->setText(QStringLiteral("-1"));
    // The first stop cleared the check box, so this click switches the operation on again.
    t.clickIndicator(t->CB_ContADDA1);
    t.bus->clearTranscript();
    // As the timer's connection runs it.
    runHandler([&] { t->TI_ADDAReadTimer(); });
    EXPECT_EQ(t.dialogs->messages, QStringList{"Fehler bei Bereichsprüfung"});
    EXPECT_EQ(t.bus->transcript(), QString());
    EXPECT_FALSE(t->TI_ADDARead->isActive());
    EXPECT_FALSE(t->CB_ContADDA1->isChecked());
}

TEST(AddaPage, TheReadingsAreSavedAsCsvAndCleared)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("adda.csv"));
    // Both locales must give the same bytes: semicolons, ISO times and plain integers do not
    // follow the user's settings.
    for (const bool german : {true, false}) {
        const GermanOrEnglishLocale locale(german);
        AddaOnBus t;
        t.useTestClock();
        t.clickIndicator(t->CB_AutoIncADDA1);
        t.press();
        // Makes the second row's time 14:00:01.500, which also shows that milliseconds are kept.
        t.now += 1500;
        t.bus->setChipPresent(0x90, false);
        t.press();
        // The answer is queued before the click, since the save dialog takes it while the click is
        // handled.
        t.dialogs->saveAnswers.push_back(path);
        t.click(t->PB_SaveADDAHistory);
        // Single presses are recorded as well as timer ticks, and the failed read becomes a row
        // with its time and four empty fields.
        EXPECT_EQ(fileBytes(path), QByteArray("Zeit;AI1;AI2;AI3;AI4\r\n"
                                             "2026-12-25T14:00:00.000;128;127;0;255\r\n"
                                             "2026-12-25T14:00:01.500;;;;\r\n"));

        // Clearing must empty both the kept readings and the plot drawn from them.
        t.click(t->PB_ClearADDAHistory);
        EXPECT_TRUE(t->history().isEmpty());
        for (int input = 0; input < 4; ++input)
            EXPECT_TRUE(t->CH_ADDA1->segments(input).empty());
    }
}
