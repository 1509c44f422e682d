// The AD/DA page end to end on a simulated PCF8591: the bytes the converter
// receives, the readouts and the status line.

#include "controls/digitalanzeige.h"
#include "controls/hledit.h"
#include "pages/addapage.h"
#include "pages/pagewidgets.h"
#include "sim/addaconverter.h"
#include "tests/pages/pagebus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

struct AddaOnBus : PageOnBus<ADDAPage> {
    explicit AddaOnBus(bool withConverter = true)
    {
        if (withConverter) {
            converter = &bus->attach<SimAddaConverter>(0x90);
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
    SimAddaConverter *converter = nullptr;
};

// A converter that refuses the byte after its control byte, as a chip might
// whose data line falters; its reads work.
class RefusingOutputCode : public SimAddaConverter {
protected:
    bool onStart(bool read) override
    {
        m_written = 0;
        return SimAddaConverter::onStart(read);
    }
    bool onWrite(uint8_t byte) override { return ++m_written < 2 && SimAddaConverter::onWrite(byte); }

private:
    int m_written = 0;
};

} // namespace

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
    EXPECT_NEAR(*t.converter->outputVoltage(), 1.0, 5.0 / 512);
    EXPECT_TRUE(t.dialogs->messages.isEmpty());
}

TEST(AddaPage, ValuesAreShownAsReadWithoutAutoIncrement)
{
    AddaOnBus t;
    t.press();
    // Channel 0 four times; the first byte is the conversion before.
    EXPECT_EQ(t.status(), QStringLiteral("OK 80 80 80 80"));
    t.converter->setInput(0, 3.3);
    t.press();
    EXPECT_EQ(t.status(), QStringLiteral("OK A8 A8 A8 A8"));
    EXPECT_EQ(t.readouts(), (QStringList{"168", "168", "168", "168"}));
}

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
        AddaOnBus t;
        t->RG_ainadda1->button(c.programming)->click();
        t->CB_AoutAdda1->setChecked(c.output);
        t->CB_AutoIncADDA1->setChecked(c.autoIncrement);
        EXPECT_EQ(t->Build_ADDA_Control(), c.control);
        t.press();
        EXPECT_EQ(t.converter->control(), c.control) << int(c.control);
        // The code is written also while the output is disabled.
        const char written[] = {char(c.control), char(51)};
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
        std::unique_ptr<DefaultLocale> locale;
        if (c.german)
            locale = std::make_unique<GermanLocale>();
        else
            locale = std::make_unique<EnglishLocale>();
        AddaOnBus t;
        t->ED_UrefADDA1->setText(QString::fromUtf8(c.uref));
        t->ED_UoutADDA1->setText(QString::fromUtf8(c.uout));
        t.press();
        EXPECT_EQ(t.converter->dacCode(), c.code) << c.uref << ' ' << c.uout;
        EXPECT_TRUE(t.dialogs->messages.isEmpty()) << c.uref << ' ' << c.uout;
        EXPECT_TRUE(t.status().startsWith(QStringLiteral("OK ")));
    }
}

TEST(AddaPage, TypedDecimalCommaReachesTheConverter)
{
    GermanLocale german;
    AddaOnBus t;
    t->ED_UoutADDA1->selectAll();
    QTest::keyClicks(t->ED_UoutADDA1, QStringLiteral("2,5"));
    ASSERT_EQ(t->ED_UoutADDA1->text(), QStringLiteral("2,5"));
    t.press();
    EXPECT_EQ(t.converter->dacCode(), 128);
}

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
    GermanLocale german;
    for (const auto &c : cases) {
        AddaOnBus t;
        t->CB_ADRADDA1->setEditText(QString::fromUtf8(c.address));
        t->ED_UrefADDA1->setText(QString::fromUtf8(c.uref));
        t->ED_UoutADDA1->setText(QString::fromUtf8(c.uout));
        t.press();
        EXPECT_EQ(t.dialogs->messages, QStringList{QString::fromUtf8(c.message)}) << c.uref << ' ' << c.uout;
        EXPECT_EQ(t.bus->transcript(), QString()) << c.address << ' ' << c.uref << ' ' << c.uout;
        EXPECT_EQ(t.status(), QStringLiteral("Status"));
    }
}

TEST(AddaPage, AddressTextIsReadAsLeadingHexadecimalDigits)
{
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

    t.bus->setChipPresent(0x90, false);
    t.bus->clearTranscript();
    t.press();
    EXPECT_EQ(t.bus->transcript(), lines({"START", "0x90 W NACK", "STOP", "START", "0x91 R NACK", "STOP"}));
    EXPECT_EQ(t.status(), QStringLiteral("FEHLER Kein ACK fuer Lesen von Adr 91"));
    EXPECT_EQ(t.readouts(), (QStringList{"128", "127", "0", "255"}));
    EXPECT_TRUE(t.dialogs->messages.isEmpty());
}

TEST(AddaPage, ConverterVanishingInTheWriteEndsItThereAndTheReadFails)
{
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
    AddaOnBus t(false);
    auto &converter = t.bus->attach<RefusingOutputCode>(0x90);
    converter.setInput(0, 2.5);
    t.clickIndicator(t->CB_AutoIncADDA1);
    t.press();
    EXPECT_EQ(t.bus->transcript(),
              lines({"START", "0x90 W ACK", "0x04 ACK", "0x33 NACK", "STOP", "START", "0x91 R ACK", "READ 0x80 ACK",
                     "READ 0x80 ACK", "READ 0x00 ACK", "READ 0x00 ACK", "READ 0x00 NACK", "STOP"}));
    EXPECT_EQ(t.status(), QStringLiteral("FEHLER beim Schreiben des Analogout-Wertes"));
    EXPECT_EQ(t.readouts(), (QStringList{"128", "0", "0", "0"}));
}
