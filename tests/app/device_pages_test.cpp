// The AD/DA, LCD and temperature pages inside the window on the default
// simulated bus: addresses from the start-up scan, the temperature page's
// results in SB1, continuous reading while the pages are disabled.

#include "app/fo_i2c.h"
#include "app/statuspanels.h"
#include "app/systempage.h"
#include "bus/i2cbus.h"
#include "port/ports.h"
#include "controls/digitalanzeige.h"
#include "files/filehandling.h"
#include "chips/pcf8576.h"
#include "pages/pagewidgets.h"
#include "sim/lcddriver.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"
#include "sim/temperaturesensor.h"
#include "tests/app/busfakes.h"
#include "tests/common/scripteddialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the pages through real mouse clicks in a full window whose bus ends in simulated chips.
// SetUp writes the definition files, puts the simulated bus behind the port and only then builds
// the window, so that the start-up scan finds the chips. The tests keep their own pointer to that
// bus, change chips or faults through it, and read the results from the page's fields and from the
// window's status line. Nothing carries over between tests: TearDown takes down the window, the
// program state and the locale.
class DevicePages : public ::testing::Test {
protected:
    ProgramBus programBus; // first: everything below runs on it
    void SetUp() override
    {
        // The expected readings use a decimal comma, as in "22,5", so the test must not depend on
        // the machine's locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Emptied so that segment patterns found later can only come from this window's start.
        Segment_Table = {};
        // The ranges do not overlap: PCF8591 ends at 0x9D, so 0x9E, the sensor's address in these
        // tests, belongs to the LM75 alone.
        writeFile(QStringLiteral("I2CDef.txt"), "\"PCF8574\",\"0x40\",\"0x4F\"\r\n"
                                                "\"PCF8576\",\"0x70\",\"0x73\"\r\n"
                                                "\"PCF8591\",\"0x90\",\"0x9D\"\r\n"
                                                "\"LM75\",\"0x9E\",\"0x9F\"\r\n"
                                                "\"24C02\",\"0xA0\",\"0xAF\"\r\n"
                                                "\"unbekannt\",\"-1\",\"-1\"\r\n");
        writeFile(QStringLiteral("IOs.txt"), "");
        bus = createDefaultBus(std::make_shared<ManualClock>());
        programBus.bus().setPorts(std::make_unique<SinglePortMap>(bus));
        window = std::make_unique<TFO_I2C>(programBus.bus(), dir.path() + QLatin1Char('/'));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_EQ(dialogs->messages, QStringList());
        // Drops the traffic of the start-up, leaving the transcript to the test itself.
        bus->clearTranscript();
    }
    void TearDown() override
    {
        // The window goes first, while the bus and the program state it works on still exist.
        window.reset();
        resetProgramState();
        QLocale::setDefault(m_locale);
    }
    void writeFile(const QString &name, const QByteArray &content) { writeProgramFile(dir, name, content); }
    // Clicks near the left edge, where a check box has its indicator; the middle of a wide check
    // box can lie beyond its label and miss.
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2)); }
    QString statusLine() const { return window->SB1->panelText(0); }

    // Holds the default locale from before SetUp, because a default-constructed QLocale copies the
    // default in force at that moment.
    QLocale m_locale;
    QTemporaryDir dir;
    ScriptedDialogsScope dialogs;
    std::shared_ptr<SimulatedBus> bus;
    std::unique_ptr<TFO_I2C> window;
};

QString degrees(const char *text)
{
    return QString::fromUtf8(text) + QChar(0xB0) + QLatin1Char('C');
}

} // namespace

TEST_F(DevicePages, TemperaturePageReportsInTheWindowsStatusLine)
{
    TemperaturePage *page = window->TS_Temperature;
    click(page->PB_ReadTemp);
    EXPECT_EQ(page->DA_Temp->Value(), degrees("22,5"));
    EXPECT_EQ(statusLine(), QStringLiteral("OK"));

    // The sensor vanishes after a good reading, so both the old value and the old "OK" have to be
    // replaced.
    bus->setChipPresent(0x9E, false);
    click(page->PB_ReadTemp);
    EXPECT_EQ(page->DA_Temp->Value(), QStringLiteral("E"));
    EXPECT_EQ(statusLine(), QStringLiteral("FEHLER beim Schreiben der Adresse"));
}

TEST_F(DevicePages, ContinuousReadingGoesOnWhileThePagesAreDisabled)
{
    TemperaturePage *page = window->TS_Temperature;
    click(page->CB_ContTempRead);
    ASSERT_TRUE(page->TI_TemperatureRead->isActive());

    // A failed cable test disables every chip page; the timer runs on.
    bus->setFault(BusFault::NoAdapter);
    click(window->TS_System->PB_Lookfordevices);
    ASSERT_FALSE(page->isEnabled());
    EXPECT_TRUE(page->TI_TemperatureRead->isActive());

    bus->setFault(BusFault::None);
    // Between -1 and 0 the whole part is zero, so this checks that the minus sign is still shown.
    bus->chip<SimTemperatureSensor>(0x9E)->setTemperature(-0.5);
    // Called directly, which spares the test waiting for the timer's interval.
    page->TI_TemperatureReadTimer();
    EXPECT_EQ(page->DA_Temp->Value(), degrees("-0,5"));
    EXPECT_EQ(statusLine(), QStringLiteral("OK"));
}

TEST_F(DevicePages, AddaPageReadsTheDefaultInputs)
{
    ADDAPage *page = window->TS_ADDA1;
    // With auto-increment the PCF8591 moves on to its next input after each conversion, so one
    // read can return four different values.
    click(page->CB_AutoIncADDA1);
    click(page->PB_RW_Analog);
    // 3.3 V, 2.5 V, 1.2 V and 0.4 V against 5 V.
    EXPECT_EQ(page->SB_ADDA1->panelText(), QStringLiteral("OK A8 80 3D 14"));
    // The same bytes in decimal: 0xA8 is 168, and 168/256 of 5 V is about 3.28 V; 0x14 is 20.
    EXPECT_EQ(page->DA1->Value(), QStringLiteral("168"));
    EXPECT_EQ(page->DA4->Value(), QStringLiteral("20"));
}

TEST_F(DevicePages, DisplayPageUsesTheTableFilledAtStartUp)
{
    DisplayPage *page = window->TS_Display;
    click(page->PB_SendToDisplay);
    const SimLcdDriver *driver = bus->chip<SimLcdDriver>(0x70);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->dataByteCount(), 18);
    // The length is given because the first byte is zero, at which a plain C string would end.
    // Bytes 4 to 7 are compared, two for each character.
    EXPECT_EQ(driver->received().mid(4, 4), QByteArray("\x00\x09\x39\x9C", 4)); // "1", "2"
    EXPECT_TRUE(dialogs->messages.isEmpty());
}
