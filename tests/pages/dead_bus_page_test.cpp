// Forced input on a dead bus: with SDA stuck low every address seems
// acknowledged and every byte reads 0, and the pages show it as a transfer
// that failed, naming the line, never as a reading.

#include "controls/digitalanzeige.h"
#include "controls/combobox_save.h"
#include "pages/temperaturepage.h"
#include "setup/bustext.h"
#include "sim/eeprom.h"
#include "sim/temperaturesensor.h"
#include "tests/pages/pagebus.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(DeadBus, TheTemperaturePageShowsEAndTheHeldLine)
{
    PageOnBus<TemperaturePage> t;
    t.bus->attach<SimTemperatureSensor>(0x9E);
    t->CB_AdrTemp->addItem(QStringLiteral("9E"));
    t->CB_AdrTemp->setCurrentIndex(0);
    QString status;
    t->setStatusLine([&status](const QString &text) { status = text; });
    t.click(t->PB_ReadTemp);
    ASSERT_NE(t->DA_Temp->Value(), QStringLiteral("E"));

    t.bus->setFault(BusFault::SdaStuckLow);
    t.click(t->PB_ReadTemp);
    EXPECT_EQ(t->DA_Temp->Value(), QStringLiteral("E")) << "not 0 °C";
    EXPECT_EQ(status, heldLineText(BusLine::Sda));
}

} // namespace
