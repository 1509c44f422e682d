// The LCD page end to end on a simulated PCF8576: the frame the driver
// receives, the symbol labels and the messages.

#include "controls/hllabelededit.h"
#include "pages/displaypage.h"
#include "chips/pcf8576.h"
#include "pages/pagewidgets.h"
#include "sim/lcddriver.h"
#include "tests/pages/pagebus.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Puts the page on a simulated bus with an LCD driver at 0x70 and presses the send button for the
// tests. Without a driver the pointer stays null, so received() may only be called when there is
// one.
struct DisplayOnBus : PageOnBus<DisplayPage> {
    explicit DisplayOnBus(bool withDriver = true)
    {
        // Characters are turned into segments through this table, so it is filled before the first
        // frame is sent.
        page->Fill_Segment_Table();
        if (withDriver)
            driver = &bus->attach<SimLcdDriver>(0x70);
        page->CB_AdrDisplay->addItem(QStringLiteral("70"));
        page->CB_AdrDisplay->setCurrentIndex(0);
    }
    void send() { click(page->PB_SendToDisplay); }
    void setText(const QString &text) { page->ED_LCD_Displaytext->setText(text); }
    // What the driver received after its address, as hexadecimal bytes.
    QString received() const { return QString::fromLatin1(driver->received().toHex(' ').toUpper()); }
    SimLcdDriver *driver = nullptr;
};

// The four command bytes of the initial settings. The top bit announces a further command; it is
// clear in the last one, so display data follow.
const QString kCommands = QStringLiteral("E0 C8 F0 00");

} // namespace

TEST(DisplayPage, InitialSettingsSendOneFrame)
{
    DisplayOnBus t;
    t.send();
    EXPECT_EQ(t.received(), kCommands + QStringLiteral(" 00 09 39 9C 29 9D A0 0D A9 95 B9 95 08 89 B9 9D 00 00"));
    const QStringList events = t.bus->events();
    // Start, address, four commands, eight characters of two bytes each plus two symbol bytes, and
    // stop: 25 events.
    ASSERT_EQ(events.size(), 1 + 1 + 4 + 18 + 1);
    EXPECT_EQ(events.first(), QStringLiteral("START"));
    EXPECT_EQ(events[1], QStringLiteral("0x70 W ACK"));
    EXPECT_EQ(events.last(), QStringLiteral("STOP"));
    EXPECT_TRUE(t.driver->displayEnabled());
    EXPECT_EQ(t.driver->driveMode(), SimLcdDriver::DriveMode::Mux4);
    EXPECT_TRUE(t.dialogs->messages.isEmpty());
}

// The display has eight places of two bytes. A shorter text is filled up with blanks on the left,
// so "AB" follows twelve zero bytes. 0 and O share one pattern, as do 5 and S. A character can
// have an entry and still be blank, like the lower case letters.
TEST(DisplayPage, TextsBecomeRightAlignedSegmentPairs)
{
    const struct {
        const char *text;
        const char *display;
    } cases[] = {
        {"12345678", "00 09 39 9C 29 9D A0 0D A9 95 B9 95 08 89 B9 9D 00 00"},
        {"AB", "00 00 00 00 00 00 00 00 00 00 00 00 B8 8D 0D BD 00 00"},
        {"", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"ABCDEFGHIJ", "B8 8D 0D BD 99 90 0D B9 B9 94 B8 80 99 95 B0 0D 00 00"}, // the first eight
        {"ab", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},        // lower case is blank
        {"0O5S", "00 00 00 00 00 00 00 00 99 99 99 99 A9 95 A9 95 00 00"},
        {"\xE2\x82\xAC\xC2\xAC", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}, // codes 128 and 172
    };
    for (const auto &c : cases) {
        DisplayOnBus t;
        t.setText(QString::fromUtf8(c.text));
        t.send();
        EXPECT_EQ(t.received(), kCommands + QLatin1Char(' ') + QLatin1String(c.display)) << c.text;
        EXPECT_TRUE(t.dialogs->messages.isEmpty()) << c.text;
    }
}

// From C8, power save adds 10, blanking takes away 08, half bias adds 04 and the static drive mode
// adds 01, which makes D5. From F0, alternation adds 04 and the blink frequency 3, which makes F7.
TEST(DisplayPage, ModeSetAndBlinkFromTheRadioGroups)
{
    DisplayOnBus t;
    t.clickIndicator(t->RG_DriveMode->button(1));   // 1BP
    t.clickIndicator(t->RG_Bias->button(1));        // 1/2
    t.clickIndicator(t->RG_Display->button(0));     // Disabled (Blank)
    t.clickIndicator(t->RG_PowerMode->button(1));   // Power save
    t.clickIndicator(t->RG_BlinkMode->button(1));   // Alternation
    t.clickIndicator(t->RG_DisplayBlink->button(3)); // 0,5 Hz
    // The text plays no part here; only the commands at the front of the frame are compared.
    t.setText(QString());
    t.send();
    EXPECT_TRUE(t.received().startsWith(QStringLiteral("E0 D5 F7 00 ")));
    EXPECT_EQ(t.driver->driveMode(), SimLcdDriver::DriveMode::Static);
    EXPECT_TRUE(t.driver->halfBias());
    EXPECT_FALSE(t.driver->displayEnabled());
    EXPECT_TRUE(t.driver->powerSaving());
    EXPECT_TRUE(t.driver->alternation());
    EXPECT_EQ(t.driver->blinkFrequency(), 3);
}

TEST(DisplayPage, SymbolsShowInTheLabelsAndEndTheFrame)
{
    DisplayOnBus t;
    EXPECT_EQ(t->LB_Specialsignval1->text(), QStringLiteral("....."));
    EXPECT_EQ(t->LB_Specialsignval2->text(), QStringLiteral("....."));
    // Entry i of a list is bit i of its byte, so entry 1 gives 2 and entry 6 gives 64. The first
    // change fills both labels, the untouched one with 0.
    t->CLB_SpecialSigns1->setChecked(1, true); // RDS
    EXPECT_EQ(t->LB_Specialsignval1->text(), QStringLiteral("2"));
    EXPECT_EQ(t->LB_Specialsignval2->text(), QStringLiteral("0"));
    t->CLB_SpecialSigns2->setChecked(6, true); // FM
    EXPECT_EQ(t->LB_Specialsignval1->text(), QStringLiteral("2"));
    EXPECT_EQ(t->LB_Specialsignval2->text(), QStringLiteral("64"));
    t.send();
    // The two symbol bytes come after the sixteen text bytes, in hexadecimal where the labels are
    // decimal: 64 is 40.
    EXPECT_TRUE(t.received().endsWith(QStringLiteral(" 02 40")));

    for (int i = 0; i < 8; ++i) {
        t->CLB_SpecialSigns1->setChecked(i, true);
        // Also unchecks the odd entries; the even ones add up to 1 + 4 + 16 + 64 = 85, or 55 in
        // hexadecimal.
        t->CLB_SpecialSigns2->setChecked(i, i % 2 == 0);
    }
    EXPECT_EQ(t->Special_Sign_Values(), std::make_pair(uint8_t(255), uint8_t(0x55)));
    EXPECT_EQ(t->LB_Specialsignval1->text(), QStringLiteral("255"));
    EXPECT_EQ(t->LB_Specialsignval2->text(), QStringLiteral("85"));
}

// Only a refused address raises a message box. The stop condition is still sent, so the bus is
// released.
TEST(DisplayPage, MissingDriverGetsOnlyItsAddress)
{
    DisplayOnBus t(false);
    t.send();
    EXPECT_EQ(t.dialogs->messages, QStringList{QStringLiteral("No Ack after sending adress!")});
    EXPECT_EQ(t.bus->transcript(), lines({"START", "0x70 W NACK", "STOP"}));
}

TEST(DisplayPage, UnacknowledgedCommandEndsTheFrameSilently)
{
    DisplayOnBus t;
    t.bus->vanishAfter(0x70, 3); // the address, E0 and C8 go through
    t.send();
    // After the refused F0 neither the fourth command nor the display data go out.
    EXPECT_EQ(t.bus->transcript(), lines({"START", "0x70 W ACK", "0xE0 ACK", "0xC8 ACK", "0xF0 NACK", "STOP"}));
    EXPECT_TRUE(t.dialogs->messages.isEmpty());
}

// The whole text is checked before the start condition, so a character outside the table cannot
// cut a frame short. The table is looked up by Windows-1252 code and covers 32 to 172.
TEST(DisplayPage, CharacterWithoutEntrySendsNothing)
{
    // The literals are split after some escapes because a hexadecimal escape swallows the digits
    // and the letters A to F that follow it.
    const char *const texts[] = {
        "12\xC3\xA4" "4",     // ä, code 228
        "25\xC2\xB0" "C",     // the degree sign, 176
        "Stra\xC3\x9F" "e",   // ß
        "\xC2\xAD",           // soft hyphen, 173: one past the table
        "A\x1F",              // a control code below 32
        "\xCE\xA9",           // Ω has no Windows-1252 code
        "\xF0\x9F\x98\x80",   // nor has a character beyond 16 bits
        "12345678\xC3\xA4",  // a ninth character is checked too, though never shown
    };
    for (const char *text : texts) {
        DisplayOnBus t;
        t.setText(QString::fromUtf8(text));
        t.send();
        EXPECT_EQ(t.dialogs->messages, QStringList{QStringLiteral("Fehler bei Bereichsprüfung")}) << text;
        EXPECT_EQ(t.bus->transcript(), QString()) << text;
    }
}

