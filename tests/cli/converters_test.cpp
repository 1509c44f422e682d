// brevatel-i2c behind every kind of simulated serial converter: the right
// data where the kind can deliver it, else exit 1 with the line and the
// likely cause, and never data with exit 0.

#include "tests/cli/tooltesting.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct Kind {
    const char *name;
    AdapterKind kind;
    const char *driver; // what the port names; empty: no converter shown
    bool delivers;      // the kind can carry I2C at all
    const char *cable;  // what the cable test says on standard error
};

// Small lags: the cached kinds run on the real clock. The converter is
// named only where the port names its driver.
const Kind kKinds[] = {
    {"direct", AdapterKind::Direct, "", true, ""},
    {"live", AdapterKind::Live, "ftdi_sio", true, ""},
    {"cached", AdapterKind::Cached, "ch341-uart", true, "Kabeltest: Eingänge folgen bis zu "},
    {"frozen", AdapterKind::Frozen, "", false, "Kabeltest: kein Eingang ändert sich, SDA und SCL bleiben high"},
    {"frozen_ch341", AdapterKind::Frozen, "ch341-uart", false,
     "Kabeltest: kein Eingang ändert sich (der USB-Seriell-Wandler ch341-uart meldet seine Modemleitungen nicht)"},
    {"cdc", AdapterKind::Cdc, "", false, "Kabeltest: SDA bleibt high, wenn DTR die Leitung auf low zieht (die Leitung "
                                         "erreicht den Adapter nicht)"},
    {"cdc_acm", AdapterKind::Cdc, "cdc_acm", false,
     "Kabeltest: SDA bleibt high, wenn DTR die Leitung auf low zieht (Modem-Wandler cdc_acm: CTS immer an; "
     "SDA an DSR möglich)"},
};

struct Command {
    const char *name;
    QStringList args;
};

// Few transfers each: every clock edge waits for the cached status.
const Command kCommands[] = {
    {"cable", {"cable"}},
    {"detect", {"detect", "0x48", "0x50"}},
    {"get", {"get", "0x20"}},
    {"dump", {"dump", "-y", "0x50", "0x10", "0x13"}},
    {"eeprom_read", {"eeprom", "read", "0x50", "-", "--size", "8"}},
    {"temp", {"temp", "0x4f"}},
};

ToolBus busOf(const Kind &kind)
{
    ToolBus t;
    t.bus->setAdapter(kind.kind);
    t.bus->setLag(1ms);
    t.bus->setDriverName(QString::fromLatin1(kind.driver));
    if (kind.kind == AdapterKind::Live)
        t.bus->setLatency(20us); // on the manual clock: costs no real time
    return t;
}

class BehindAConverter : public ::testing::TestWithParam<std::tuple<Kind, Command>> {};

TEST_P(BehindAConverter, RightDataOrAClearError)
{
    const Kind &kind = std::get<0>(GetParam());
    const QStringList &command = std::get<1>(GetParam()).args;
    {
        const ToolRun right = ToolBus().run(command);
        ASSERT_EQ(right.code, 0) << qPrintable(right.err);
        const ToolRun r = busOf(kind).run(command);
        if (kind.delivers) {
            EXPECT_EQ(r.code, 0) << qPrintable(r.err);
            EXPECT_EQ(r.out, right.out);
            if (command.first() == QLatin1String("cable") && *kind.cable)
                EXPECT_TRUE(r.err.startsWith(QStringLiteral("brevatel-i2c: ") + QString::fromUtf8(kind.cable)))
                    << qPrintable(r.err);
            else
                EXPECT_EQ(r.err, QString());
            return;
        }
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, command.first() == QLatin1String("cable") ? QStringLiteral("Cable Not OK\n") : QString())
            << "no data from a converter that cannot carry them";
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("brevatel-i2c: ") + QString::fromUtf8(kind.cable)))
            << qPrintable(r.err);
        EXPECT_EQ(r.err.count('\n'), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BehindAConverter, ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kCommands)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
