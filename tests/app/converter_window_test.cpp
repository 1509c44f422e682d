// The window behind the simulated converters: the start-up scan and the
// temperature page on a converter whose status comes late (the right
// chips, the right reading, how late the inputs follow, and a converter
// that stops reporting in the middle of the work) and on one
// whose status never changes (the converter named, the pages disabled, no
// reading even with forced input).

#include "app/fo_i2c.h"
#include "app/pagecontrol.h"
#include "app/statuspanels.h"
#include "app/systempage.h"
#include "controls/combobox_save.h"
#include "controls/digitalanzeige.h"
#include "files/filehandling.h"
#include "pages/temperaturepage.h"
#include "port/ports.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"
#include "tests/app/busfakes.h"
#include "tests/common/scripteddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ConverterWindow : public ::testing::Test {
protected:
    ProgramBus programBus; // first: everything below runs on it
    void TearDown() override
    {
        window.reset();
        resetProgramState();
    }

    // The window on the default simulated bus behind a converter of kind;
    // the lag is small, as it runs on the real clock for the whole scan.
    void startBehind(AdapterKind kind)
    {
        bus->setAdapter(kind);
        bus->setLag(100us);
        bus->setDriverName(QStringLiteral("ch341-uart"));
        programBus.bus().setPorts(std::make_unique<SinglePortMap>(bus));
        // The scan routes the sensor's address to its page through its definition.
        writeProgramFile(dir, QStringLiteral("I2CDef.txt"), "\"LM75 Temperatursensor\",\"158\",\"159\"\r\n");
        window = std::make_unique<TFO_I2C>(programBus.bus(), dir.path() + QLatin1Char('/'));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QString statusLine() const { return window->SB1->panelText(0); }
    QStringList rows() const
    {
        QStringList out;
        const QTreeWidget *list = window->TS_System->LV_Sys;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(3);
        return out;
    }
    QString readTemperature()
    {
        window->PC1->setCurrentWidget(window->TS_Temperature);
        QTest::mouseClick(window->TS_Temperature->PB_ReadTemp, Qt::LeftButton);
        return window->TS_Temperature->DA_Temp->Value();
    }

    QTemporaryDir dir;
    std::shared_ptr<SimulatedBus> bus = createDefaultBus();
    ScriptedDialogsScope dialogs;
    std::unique_ptr<TFO_I2C> window;
};

TEST_F(ConverterWindow, LateStatusFindsEveryChipAndReadsTheTemperature)
{
    startBehind(AdapterKind::Cached);
    EXPECT_TRUE(statusLine().startsWith(QStringLiteral("Anschluss gefunden! Eingänge folgen bis zu ")))
        << statusLine().toStdString();
    EXPECT_TRUE(statusLine().endsWith(QStringLiteral(" ms verspätet (funktioniert, aber langsamer)")));
    EXPECT_TRUE(window->TS_System->SB_sys->panelText(0).startsWith(
        QStringLiteral("Suche war erfolgreich! Eingänge folgen bis zu ")));
    EXPECT_EQ(rows(), (QStringList{"40", "70", "90", "9E", "A0"}));
    EXPECT_TRUE(window->TS_Temperature->isEnabled());
    EXPECT_EQ(readTemperature(), QStringLiteral("22") + QLocale().decimalPoint() + QStringLiteral("5") + QChar(0xB0)
                                     + QLatin1Char('C'));

    // The converter stops reporting: the first clock edge is waited for
    // until the bound, and the reading is "E" with the line and the cause.
    bus->setAdapter(AdapterKind::Frozen);
    EXPECT_EQ(readTemperature(), QStringLiteral("E"));
    EXPECT_EQ(statusLine(), QStringLiteral("SCL bleibt high, obwohl RTS die Leitung auf low zieht: nach 50 ms "
                                           "abgebrochen (Kabel unterbrochen oder der Wandler meldet seine Eingänge "
                                           "nicht mehr)"));
}

TEST_F(ConverterWindow, StatusThatNeverChangesNamesTheConverterAndReadsNothing)
{
    startBehind(AdapterKind::Frozen);
    EXPECT_EQ(statusLine(), QStringLiteral("Kabel defekt oder keine Spannung an Slave-Bausteinen! kein Eingang ändert "
                                           "sich (der USB-Seriell-Wandler ch341-uart meldet seine Modemleitungen "
                                           "nicht)"));
    EXPECT_FALSE(window->TS_Temperature->isEnabled());
    EXPECT_EQ(rows(), QStringList());

    // Forced open, the page reads "E", never a temperature.
    QTest::mouseClick(window->TS_System->CB_RunWithoutCheck, Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(window->TS_Temperature->isEnabled());
    QComboBox *address = window->TS_Temperature->CB_AdrTemp;
    address->addItem(QStringLiteral("9E"));
    address->setCurrentIndex(address->count() - 1);
    EXPECT_EQ(readTemperature(), QStringLiteral("E"));
    EXPECT_EQ(statusLine(), QStringLiteral("FEHLER beim Schreiben der Adresse"));
}

} // namespace
