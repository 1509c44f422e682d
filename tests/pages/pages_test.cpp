// The device pages as a person sees them: each named control of its kind,
// with its caption or initial text, its items and its settings.

#include "controls/digitalanzeige.h"
#include "files/filehandling.h"
#include "tests/pages/idlebus.h"
#include "pages/addapage.h"
#include "pages/displaypage.h"
#include "pages/eeprompage.h"
#include "chips/pcf8576.h"
#include "pages/iopage.h"
#include "pages/pagewidgets.h"
#include "pages/temperaturepage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// What a person reads on a control: its caption, its text or its value.
QString shownText(const QObject *control)
{
    // The casts go by base class, so push buttons, check boxes and radio buttons share this
    // branch, and derived edits and combo boxes are caught by the later ones.
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(control))
        return group->title();
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    // The readout has no caption; its value is what a person reads on it.
    if (auto *readout = qobject_cast<const TDigitalanzeige *>(control))
        return readout->Value();
    // Trees, plain frames, memos, plots, status bars and check lists end here. Their empty text in
    // the table therefore says nothing about their contents, which have tests of their own where
    // it matters.
    return QString();
}

// The caption of the label that names a control beside or above it.
QString buddyCaption(const QWidget *page, const QWidget *control)
{
    // The link is the label's buddy, not its position, so moving a label in the layout does not
    // matter but losing setBuddy() does. Without such a label the result is an empty string.
    for (const QLabel *label : page->findChildren<QLabel *>())
        if (label->buddy() == control)
            return label->text();
    return QString();
}

// Radio groups hand out their own item list, list widgets are read row by row from the top. Any
// other control, and a null pointer, gives an empty list.
QStringList items(const QObject *control)
{
    QStringList texts;
    if (auto *group = qobject_cast<const TRadioGroup *>(control))
        return group->Items();
    if (auto *list = qobject_cast<const QListWidget *>(control))
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
    return texts;
}

// Builds a new page on the idle bus and hands it to the caller. A name that matches none of the
// comparisons gives the temperature page, so a new page needs its own branch here as well as its
// entry in kPages.
std::unique_ptr<QWidget> makePage(const QString &name)
{
    if (name == QLatin1String("TS_IO1"))
        return std::make_unique<IOPage>(idleBus());
    if (name == QLatin1String("TS_ADDA1"))
        return std::make_unique<ADDAPage>(idleBus());
    if (name == QLatin1String("TS_EEPROM"))
        return std::make_unique<EEPROMPage>(idleBus());
    if (name == QLatin1String("TS_Display"))
        return std::make_unique<DisplayPage>(idleBus());
    return std::make_unique<TemperaturePage>(idleBus());
}

// The loops over all pages run through this list. CarryTheirObjectNames ties each name to the
// objectName of the page that makePage() builds for it.
const char *const kPages[] = {"TS_IO1", "TS_ADDA1", "TS_EEPROM", "TS_Display", "TS_Temperature"};

// One expected control. The class is the exact one from the meta-object, not a base class. The
// texts are UTF-8 because of the umlauts, and an empty caption means that no buddy label is
// checked.
struct ControlCase {
    const char *page;
    const char *name;
    const char *className;
    const char *text;     // caption, initial text or value
    const char *caption;  // the label naming it, if it has one
};

// Texts stand as the control returns them, not as they are painted: "&Bearbeiten" keeps the
// ampersand that marks its shortcut key. For a radio group the text is the frame's title; its
// items are checked in ChoiceListsHoldTheirItemsInOrder.
const ControlCase kControls[] = {
    {"TS_IO1", "CB_AdrIO1", "TComboBox_SAVE", "", "Adresse:"},
    {"TS_IO1", "LV_IO1", "QTreeWidget", "", ""},
    {"TS_IO1", "PB_SendtoIO1", "QPushButton", "Byte senden", ""},
    {"TS_IO1", "PB_ReadFromIO1", "QPushButton", "Byte lesen", ""},
    {"TS_IO1", "SB_IO1", "TPageStatusBar", "", ""},

    {"TS_ADDA1", "CB_ADRADDA1", "QComboBox", "", "Adresse:"},
    {"TS_ADDA1", "ED_UrefADDA1", "THLEdit", "5", "Uref1:"},
    {"TS_ADDA1", "CB_AutoIncADDA1", "QCheckBox", "Autoincrement", ""},
    {"TS_ADDA1", "RG_ainadda1", "TRadioGroup", "Analog Eingänge", ""},
    {"TS_ADDA1", "CB_AoutAdda1", "QCheckBox", "Analog Ausgang", ""},
    {"TS_ADDA1", "ED_UoutADDA1", "THLEdit", "1", "Uout1:"},
    {"TS_ADDA1", "PB_RW_Analog", "QPushButton", "&Bearbeiten", ""},
    {"TS_ADDA1", "CB_ContADDA1", "QCheckBox", "Kontinuierlich", ""},
    {"TS_ADDA1", "CH_ADDA1", "ReadingsPlot", "", ""},
    {"TS_ADDA1", "CB_ADDAHistorySpan", "QComboBox", "10 Minuten", "Zeitraum:"},
    {"TS_ADDA1", "PB_SaveADDAHistory", "QPushButton", "Verlauf speichern…", ""},
    {"TS_ADDA1", "PB_ClearADDAHistory", "QPushButton", "Verlauf leeren", ""},
    {"TS_ADDA1", "DA1", "TDigitalanzeige", "0", ""},
    {"TS_ADDA1", "DA2", "TDigitalanzeige", "0", ""},
    {"TS_ADDA1", "DA3", "TDigitalanzeige", "0", ""},
    {"TS_ADDA1", "DA4", "TDigitalanzeige", "0", ""},
    {"TS_ADDA1", "SB_ADDA1", "TPageStatusBar", "", ""},

    {"TS_EEPROM", "CB_EEPROM_ADR", "TComboBox_SAVE", "", "Adresse:"},
    {"TS_EEPROM", "PB_ReadEEProm", "QPushButton", "Lesen", ""},
    {"TS_EEPROM", "PB_WriteEEProm", "QPushButton", "Schreiben", ""},
    {"TS_EEPROM", "ME_EEProm", "QPlainTextEdit", "", ""},
    {"TS_EEPROM", "ED_EEPROMLength", "THLLabeledEdit", "256", "Länge des EEPROM"},
    {"TS_EEPROM", "HLEdit1", "THLEdit", "5", ""},
    {"TS_EEPROM", "RG_EEPromFormat", "TRadioGroup", "EEPROM Format", ""},
    {"TS_EEPROM", "PB_SaveContentsOfEEPROM", "QPushButton", "Speichern", ""},

    {"TS_Display", "GroupBox4", "QGroupBox", "Allgemein:", ""},
    {"TS_Display", "Label11", "QLabel", "Adresse:", ""},
    {"TS_Display", "CB_AdrDisplay", "TComboBox_SAVE", "", "Adresse:"},
    {"TS_Display", "ED_LCD_Displaytext", "THLLabeledEdit", "12345678", "Displaytext:"},
    {"TS_Display", "PB_SendToDisplay", "QPushButton", "Display ansteuern", ""},
    {"TS_Display", "RG_DisplayBlink", "TRadioGroup", "Display Blinkt:", ""},
    {"TS_Display", "RG_BlinkMode", "TRadioGroup", "BlinkMode", ""},
    {"TS_Display", "GroupBox3", "QGroupBox", "Sonderzeichen:", ""},
    {"TS_Display", "CLB_SpecialSigns1", "TCheckListBox", "", ""},
    {"TS_Display", "CLB_SpecialSigns2", "TCheckListBox", "", ""},
    {"TS_Display", "LB_Specialsignval1", "QLabel", ".....", ""},
    {"TS_Display", "LB_Specialsignval2", "QLabel", ".....", ""},
    {"TS_Display", "RG_DriveMode", "TRadioGroup", "DriveMode", ""},
    {"TS_Display", "RG_Bias", "TRadioGroup", "Bias", ""},
    {"TS_Display", "RG_Display", "TRadioGroup", "Display", ""},
    {"TS_Display", "RG_PowerMode", "TRadioGroup", "PowerMode", ""},
    {"TS_Display", "Label12", "QLabel", "Es sind nicht alle Funktionen des PCF8576 implementiert!", ""},

    {"TS_Temperature", "GroupBox5", "QGroupBox", "v", ""},
    {"TS_Temperature", "Label13", "QLabel", "Adresse:", ""},
    {"TS_Temperature", "CB_AdrTemp", "TComboBox_SAVE", "", "Adresse:"},
    {"TS_Temperature", "Panel1", "QFrame", "", ""},
    {"TS_Temperature", "ED_AlarmTemp", "THLLabeledEdit", "0", "Alarmtemperatur"},
    {"TS_Temperature", "PB_ReadAlarmTemp", "QPushButton", "Lesen", ""},
    {"TS_Temperature", "PB_AlarmTempWrite", "QPushButton", "Schreiben", ""},
    {"TS_Temperature", "Label15", "QLabel", "MSB:", ""},
    {"TS_Temperature", "LB_AlarmMSB", "QLabel", "...", ""},
    {"TS_Temperature", "Label16", "QLabel", "LSB:", ""},
    {"TS_Temperature", "LB_AlarmLSB", "QLabel", "...", ""},
    {"TS_Temperature", "Panel2", "QFrame", "", ""},
    {"TS_Temperature", "ED_ClearTemp", "THLLabeledEdit", "0", "Temperatur zur Alarmlöschung"},
    {"TS_Temperature", "PB_ReadTHyst", "QPushButton", "Lesen", ""},
    {"TS_Temperature", "PB_WriteTHyst", "QPushButton", "Schreiben", ""},
    {"TS_Temperature", "Label17", "QLabel", "MSB:", ""},
    {"TS_Temperature", "LB_THYSTMSB", "QLabel", "...", ""},
    {"TS_Temperature", "Label18", "QLabel", "LSB:", ""},
    {"TS_Temperature", "LB_THYSTLSB", "QLabel", "...", ""},
    {"TS_Temperature", "GroupBox6", "QGroupBox", "Konfiguration", ""},
    {"TS_Temperature", "CLB_TempConfig", "TCheckListBox", "", ""},
    {"TS_Temperature", "RG_TempFaultQueue", "TRadioGroup", "Fehlertoleranz", ""},
    {"TS_Temperature", "PB_WriteTempConfig", "QPushButton", "IC konfigurieren", ""},
    {"TS_Temperature", "Label14", "QLabel", "Konfigurationsbyte:", ""},
    {"TS_Temperature", "LB_Configbyte", "QLabel", "...", ""},
    {"TS_Temperature", "PB_ReadTemp", "QPushButton", "Temperatur Lesen", ""},
    {"TS_Temperature", "CB_ContTempRead", "QCheckBox", "Kontinuierlich lesen", ""},
    {"TS_Temperature", "DA_Temp", "TDigitalanzeige", "E", ""},
    {"TS_Temperature", "CH_Temp", "ReadingsPlot", "", ""},
    {"TS_Temperature", "CB_TempHistorySpan", "QComboBox", "10 Minuten", "Zeitraum:"},
    {"TS_Temperature", "PB_SaveTempHistory", "QPushButton", "Verlauf speichern…", ""},
    {"TS_Temperature", "PB_ClearTempHistory", "QPushButton", "Verlauf leeren", ""},
};

} // namespace

TEST(DevicePages, CarryTheirObjectNames)
{
    for (const char *name : kPages)
        EXPECT_EQ(makePage(QLatin1String(name))->objectName(), QLatin1String(name));
}

TEST(DevicePages, HoldTheirNamedControlsWithTheirCaptions)
{
    // Each page is built once and shared by its cases, which is possible because the checks only
    // read from it.
    std::map<QString, std::unique_ptr<QWidget>> pages;
    for (const char *name : kPages)
        pages[QLatin1String(name)] = makePage(QLatin1String(name));
    for (const ControlCase &c : kControls) {
        SCOPED_TRACE(c.name);
        const QWidget *page = pages.at(QLatin1String(c.page)).get();
        // Collects all matches instead of taking the first, so a name given twice on a page fails
        // as well as a missing one. The ASSERT ends the whole test, so later table entries are not
        // looked at after such a failure.
        const QList<QWidget *> found = page->findChildren<QWidget *>(QLatin1String(c.name));
        ASSERT_EQ(found.size(), 1);
        const QWidget *control = found.first();
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(control->metaObject()->className(), c.className);
        EXPECT_EQ(shownText(control), QString::fromUtf8(c.text));
        // Most entries name no label, and for those a buddy that does exist goes unreported.
        if (*c.caption) {
            EXPECT_EQ(buddyCaption(page, control), QString::fromUtf8(c.caption));
        }
    }
}

TEST(DevicePages, ChoiceListsHoldTheirItemsInOrder)
{
    // Serves both kinds of control: for a radio group chosen is the index selected at the start,
    // for a check list it is -1 and every box has to be empty.
    struct ItemsCase {
        const char *page;
        const char *name;
        QStringList items;
        int chosen;  // -1: a check list, nothing checked
    };
    // The order counts, since a choice is known by its index: with RG_Display, 1 means "Enabled",
    // the one group here that does not start at its first item.
    const ItemsCase cases[] = {
        {"TS_ADDA1", "RG_ainadda1",
         {"4 unabhängige Eingänge", "3 Differenzeingänge", "2 unabhängige und ein Differenzeingang",
          "2 Differenzeingänge"},
         0},
        {"TS_EEPROM", "RG_EEPromFormat", {"Dezimal", "Hexadezimal"}, 0},
        {"TS_Display", "RG_DisplayBlink", {"Aus", "2 Hz", "1 Hz", "0,5 Hz"}, 0},
        {"TS_Display", "RG_BlinkMode", {"Normal", "Alternation"}, 0},
        {"TS_Display", "RG_DriveMode", {"MUX (4BP)", "1BP", "MUX (2BP)", "MUX (3BP)"}, 0},
        {"TS_Display", "RG_Bias", {"1/3", "1/2"}, 0},
        {"TS_Display", "RG_Display", {"Disabled (Blank)", "Enabled"}, 1},
        {"TS_Display", "RG_PowerMode", {"Normal", "Power save"}, 0},
        {"TS_Display", "CLB_SpecialSigns1", {"2.Block", "RDS", "3.Block", "(leer)", "dp", "TP", "TA", "oo"}, -1},
        {"TS_Display", "CLB_SpecialSigns2", {"1", "3", "2", "4", "1.Block", "6", "FM", "5"}, -1},
        {"TS_Temperature", "CLB_TempConfig",
         {"Shutdownmodus", "Compare oder Interruptmodus", "Polarität Overtemperature Shutdown"}, -1},
        {"TS_Temperature", "RG_TempFaultQueue", {"1", "2", "4", "6"}, 0},
    };
    for (const ItemsCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = makePage(QLatin1String(c.page));
        const QWidget *control = page->findChild<QWidget *>(QLatin1String(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(items(control), c.items);
        // The control's type picks the checks. For a radio group the item list and the captions on
        // the real buttons are compared separately, so the two cannot drift apart.
        if (auto *group = qobject_cast<const TRadioGroup *>(control)) {
            EXPECT_EQ(group->ItemIndex(), c.chosen);
            for (int i = 0; i < c.items.size(); ++i)
                EXPECT_EQ(group->button(i)->text(), c.items.at(i));
        } else {
            auto *list = qobject_cast<const TCheckListBox *>(control);
            // Neither a radio group nor a check list means a wrong table entry or a changed
            // control; stopping here keeps the loop from using a null pointer.
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                EXPECT_FALSE(list->Checked(i)) << i;
        }
    }
}

TEST(DevicePages, AddressSelectorsStartEmpty)
{
    struct SelectorCase {
        const char *page;
        const char *name;
        bool editable;
    };
    // The AD/DA selector is the one that accepts typed text; the other four only offer their
    // items.
    const SelectorCase cases[] = {
        {"TS_IO1", "CB_AdrIO1", false},       {"TS_ADDA1", "CB_ADRADDA1", true},
        {"TS_EEPROM", "CB_EEPROM_ADR", false}, {"TS_Display", "CB_AdrDisplay", false},
        {"TS_Temperature", "CB_AdrTemp", false},
    };
    for (const SelectorCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = makePage(QLatin1String(c.page));
        // Looked up as QComboBox, the common base, so that the plain combo box and the
        // TComboBox_SAVE ones go through the same checks.
        auto *selector = page->findChild<QComboBox *>(QLatin1String(c.name));
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->count(), 0);
        EXPECT_EQ(selector->currentText(), QString());
        EXPECT_EQ(selector->isEditable(), c.editable);
    }
}

TEST(DevicePages, StatusBarsShowOnePanel)
{
    IOPage io{idleBus()};
    ADDAPage adda{idleBus()};
    // The page is untouched at this point, so this is the text the panel carries before any
    // message replaces it.
    EXPECT_EQ(io.SB_IO1->panelText(), QStringLiteral("Meldung..."));
    EXPECT_EQ(io.SB_IO1->panel()->width(), 400);
    EXPECT_EQ(adda.SB_ADDA1->panelText(), QStringLiteral("Status"));
    EXPECT_EQ(adda.SB_ADDA1->panel()->width(), 300);
}

TEST(IOPage, ListViewHasItsThreeColumns)
{
    // Fill_IO_View() is left out on purpose: the header is there from construction, while the rows
    // come with the fill, hence the count of 0 at the end.
    IOPage page{idleBus()};
    const QTreeWidget *list = page.LV_IO1;
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Nr"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Name"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Type"));
    // The first column also carries the check box and the image.
    EXPECT_GE(list->columnWidth(0), 41);
    // These two widths are fixed and compared exactly, unlike the first column, whose width
    // depends on the measured font and only has a lower limit.
    EXPECT_EQ(list->columnWidth(1), 122);
    EXPECT_EQ(list->columnWidth(2), 81);
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST(AddaAndTemperaturePages, ReadoutsHaveTheirSettings)
{
    // The four analog readouts must agree with each other; the temperature readout below has
    // settings of its own.
    ADDAPage adda{idleBus()};
    for (const TDigitalanzeige *readout : {adda.DA1, adda.DA2, adda.DA3, adda.DA4}) {
        EXPECT_EQ(readout->Digits(), 3);
        EXPECT_EQ(readout->Scale(), 1.0);
    }
    TemperaturePage temperature{idleBus()};
    const TDigitalanzeige *readout = temperature.DA_Temp;
    EXPECT_EQ(readout->Digits(), 6);
    // Comparing doubles exactly is fine here, as 1.0 and 3.0 have exact binary forms. A scale such
    // as 0.1 would call for EXPECT_DOUBLE_EQ.
    EXPECT_EQ(readout->Scale(), 3.0);
    EXPECT_EQ(readout->Angel(), 0);
    EXPECT_EQ(readout->Background(), QColor(0, 0, 0));
    EXPECT_EQ(readout->Color(), QColor(255, 0, 0));
    EXPECT_EQ(readout->OFFColor(), QColor(70, 0, 0));
    EXPECT_EQ(readout->size(), QSize(636, 150));
}

TEST(TemperaturePage, TimerStartsDisabledWithOneSecond)
{
    TemperaturePage page{idleBus()};
    // Finding the timer by name and comparing it with the member shows two things: it carries its
    // object name, and it is a child of the page, which therefore deletes it.
    EXPECT_EQ(page.findChild<QTimer *>(QStringLiteral("TI_TemperatureRead")), page.TI_TemperatureRead);
    // An inactive timer with an unticked box means that a new page does not start reading by
    // itself. The interval, in milliseconds, is already set for when it is started.
    EXPECT_FALSE(page.TI_TemperatureRead->isActive());
    EXPECT_EQ(page.TI_TemperatureRead->interval(), 1000);
    EXPECT_FALSE(page.CB_ContTempRead->isChecked());
    EXPECT_TRUE(page.PB_ReadTemp->isEnabled());
}

TEST(EEPROMPage, MemoIsEmptyCourierWithBothScrollBars)
{
    EEPROMPage page{idleBus()};
    const QPlainTextEdit *memo = page.ME_EEProm;
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_FALSE(memo->isReadOnly());
    // family() returns the name that was asked for, not the font the system put in its place, so
    // this holds on machines without Courier.
    EXPECT_EQ(memo->font().family(), QStringLiteral("Courier"));
    // The size is set in pixels. With a size in points pixelSize() would return -1.
    EXPECT_EQ(memo->font().pixelSize(), 15);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(DisplayPage, NoticeSitsOnOlive)
{
    DisplayPage page{idleBus()};
    // Both checks belong together: the label paints the Window colour of its palette itself only
    // while autoFillBackground is on, so the colour alone would not make the olive visible.
    EXPECT_TRUE(page.Label12->autoFillBackground());
    EXPECT_EQ(page.Label12->palette().color(QPalette::Window), QColor(128, 128, 0));
}

TEST(DevicePages, FitTheWindowsPageArea)
{
    // The 1032 x 746 window less its frame, menu, tab row and status bar.
    const QSize pageArea(1024, 640);
    for (const char *name : kPages) {
        const auto page = makePage(QLatin1String(name));
        // The smallest size the page's layout can work with. If it exceeded the page area,
        // controls would be cut off or the window forced to grow. It depends on the fonts in use,
        // so a longer caption can break this test.
        const QSize needed = page->minimumSizeHint();
        EXPECT_LE(needed.width(), pageArea.width()) << name;
        EXPECT_LE(needed.height(), pageArea.height()) << name;
    }
}

TEST(TRadioGroup, MouseClickChoosesTheItem)
{
    // The group stands alone, without a page: object name, title, two items and the index chosen
    // at the start, here 0 for "1/3".
    TRadioGroup group(QStringLiteral("RG"), QStringLiteral("Bias"), {QStringLiteral("1/3"), QStringLiteral("1/2")}, 0);
    group.show();
    // Attached after construction, so the spy counts the changes made by the click and none from
    // setting the first choice.
    QSignalSpy changes(&group, &TRadioGroup::itemIndexChanged);
    QRadioButton *second = group.button(1);
    // Aims 8 pixels from the left at half height, which hits the round indicator. The middle of
    // the button could lie beyond its label when the layout stretches it.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(8, second->height() / 2));
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_FALSE(group.button(0)->isChecked());
    // The click switches one button off and another on, yet only one signal may come. The ASSERT
    // also keeps first() below from reading an empty list.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().first().toInt(), 1);
    // -1 clears the choice. Exclusive radio buttons cannot be unticked by a click, so this state
    // is reached from code.
    group.setItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
}

// Covers the two derived kinds of edit and the TComboBox_SAVE selectors in one table. Each case
// expects its own field type but the same digits and highlight colours.
TEST(DevicePages, TypedControlsHaveTheirFieldTypes)
{
    struct TypeCase {
        const char *page;
        const char *name;
        TFieldtype type;
    };
    const TypeCase cases[] = {
        {"TS_IO1", "CB_AdrIO1", TFieldtype::All},
        {"TS_ADDA1", "ED_UrefADDA1", TFieldtype::Realno},
        {"TS_ADDA1", "ED_UoutADDA1", TFieldtype::Realno},
        {"TS_EEPROM", "CB_EEPROM_ADR", TFieldtype::All},
        {"TS_EEPROM", "ED_EEPROMLength", TFieldtype::Integerno},
        {"TS_EEPROM", "HLEdit1", TFieldtype::Integerno},
        {"TS_Display", "CB_AdrDisplay", TFieldtype::All},
        {"TS_Display", "ED_LCD_Displaytext", TFieldtype::All},
        {"TS_Temperature", "CB_AdrTemp", TFieldtype::All},
        {"TS_Temperature", "ED_AlarmTemp", TFieldtype::Integerno},
        {"TS_Temperature", "ED_ClearTemp", TFieldtype::Integerno},
    };
    for (const TypeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = makePage(QLatin1String(c.page));
        // Looked up as a plain QObject, because the edits and the combo boxes are different
        // classes and the settings are read by property name instead of through a typed pointer.
        const QObject *control = page->findChild<QObject *>(QLatin1String(c.name));
        ASSERT_NE(control, nullptr);
        // The properties are looked up by these exact strings at run time, so renaming one in a
        // control is not noticed by the compiler, only here. The enum has to be known to the
        // meta-object system for value() to return it.
        EXPECT_EQ(control->property("Fieldtype").value<TFieldtype>(), c.type);
        EXPECT_EQ(control->property("Digits").toInt(), 0);
        EXPECT_EQ(control->property("highlightedcolor").value<QColor>(), QColor(255, 255, 0));
        EXPECT_EQ(control->property("HLTextColor").value<QColor>(), QColor(0, 0, 0));
    }
    // The integer fields read their initial texts.
    EEPROMPage eeprom{idleBus()};
    // Integervalue() converts the field's text, so "256" and "5" have to come back as numbers
    // without anyone having typed in the fields.
    EXPECT_EQ(eeprom.ED_EEPROMLength->Integervalue(), 256);
    EXPECT_EQ(eeprom.HLEdit1->Integervalue(), 5);
}

TEST(DevicePages, CaptionsOfLabeledEditsCoverNoOtherControl)
{
    for (const char *name : kPages) {
        SCOPED_TRACE(name);
        const auto page = makePage(QLatin1String(name));
        // Uses the same area as FitTheWindowsPageArea, so the captions are checked at the size the
        // pages get in the window.
        page->resize(1024, 640);
        page->show();
        // Lets pending layout and show events run; before that the positions and visibility read
        // below could be out of date.
        QCoreApplication::processEvents();
        // Geometry is relative to the parent, and the captions and other controls may sit in
        // different frames. Mapping each to the page puts them in one coordinate system, where
        // their rectangles can be compared.
        const auto placeOf = [&](const QWidget *w) { return QRect(w->mapTo(page.get(), QPoint(0, 0)), w->size()); };
        for (const THLLabeledEdit *edit : page->findChildren<THLLabeledEdit *>()) {
            const QLabel *caption = edit->EditLabel();
            // A hidden caption would pass the overlap check without proving anything, so it ends
            // the test.
            ASSERT_TRUE(caption->isVisible()) << qPrintable(edit->objectName());
            const QRect captionPlace = placeOf(caption);
            // Whole, not clipped by the widget it lives in.
            EXPECT_TRUE(caption->parentWidget()->rect().contains(caption->geometry()))
                << qPrintable(edit->objectName());
            for (const QWidget *other : page->findChildren<QWidget *>()) {
                // Limits the comparison to things a person reads or uses. Frames and group boxes
                // are left out because they surround the caption and would overlap it in any
                // layout. Line edits count, including the one this caption belongs to.
                const bool control = qobject_cast<const QLabel *>(other) || qobject_cast<const QAbstractButton *>(other)
                    || qobject_cast<const QLineEdit *>(other) || qobject_cast<const QComboBox *>(other)
                    || qobject_cast<const QAbstractItemView *>(other);
                // Passes over the caption itself, hidden widgets and the inner parts of a list or
                // table, such as a header, which lie within a view that is already compared as a
                // whole.
                if (other == caption || !control || !other->isVisible()
                    || (other->parentWidget() != other->window()
                        && qobject_cast<const QAbstractItemView *>(other->parentWidget())))
                    continue;
                // Rectangles that merely touch do not intersect: a caption ending at pixel row 19
                // may have an edit starting at row 20.
                EXPECT_FALSE(captionPlace.intersects(placeOf(other)))
                    << qPrintable(edit->objectName()) << " covers " << qPrintable(other->objectName()) << " "
                    << other->metaObject()->className();
            }
        }
    }
}

TEST(DevicePages, ALargerCaptionFontKeepsTheCaptionWhole)
{
    TemperaturePage page{idleBus()};
    page.resize(1024, 640);
    page.show();
    QCoreApplication::processEvents();
    QLabel *caption = page.ED_ClearTemp->EditLabel();
    QFont larger = caption->font();
    // pixelSize() is -1 for a font set in points, and doubling that would be no valid size; 26
    // stands in then. Otherwise a 13 pixel font becomes 26.
    larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() * 2 : 26);
    caption->setFont(larger);
    // The font change reaches the layout through later events, so the new height is not there at
    // once. qWaitFor() runs the event loop until the condition holds and returns false when its
    // time is up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return caption->height() >= QFontMetrics(larger).height(); }));
    // A separate wait, because the caption can grow before the widget around it has made room;
    // until then it would be clipped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return caption->parentWidget()->rect().contains(caption->geometry()); }));
    // Read after both waits, since the edit may move down when the caption grows, and an earlier
    // position would be stale.
    const QRect edit = page.ED_ClearTemp->geometry();
    // bottom() is the last pixel row inside the caption, top + height - 1: a caption at 0 with
    // height 30 ends at 29, so an edit starting at 30 lies clear of it.
    EXPECT_LE(caption->geometry().bottom(), edit.top());
}
