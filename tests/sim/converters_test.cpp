// The simulated converters: how a status read follows the bus on each kind,
// and how a bus description chooses the kind.

#include "sim/busdescription.h"
#include "sim/simulatedbus.h"
#include "support/clock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr uint32_t kBoth = ModemStatus::Cts | ModemStatus::Dcd;

// Spins on the steady clock (the one the lag is timed on) for at least d.
void spin(std::chrono::nanoseconds d)
{
    const std::chrono::nanoseconds end = SteadyClock::read() + d;
    while (SteadyClock::read() < end) {
    }
}

// What a read shows right after SDA was pulled low, and once the lag has
// surely passed; then the same after it was released.
TEST(SimConverters, StatusFollowsTheBusAsTheKindDoes)
{
    const struct {
        const char *name;
        AdapterKind kind;
        uint32_t atOnceLow, laterLow, atOnceHigh, laterHigh;
    } cases[] = {
        {"direct", AdapterKind::Direct, ModemStatus::Dcd, ModemStatus::Dcd, kBoth, kBoth},
        {"live", AdapterKind::Live, ModemStatus::Dcd, ModemStatus::Dcd, kBoth, kBoth},
        {"cached", AdapterKind::Cached, kBoth, ModemStatus::Dcd, ModemStatus::Dcd, kBoth},
        {"frozen", AdapterKind::Frozen, kBoth, kBoth, kBoth, kBoth},
        {"cdc", AdapterKind::Cdc, kBoth, kBoth, kBoth, kBoth},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedBus bus(std::make_shared<ManualClock>());
        bus.setAdapter(c.kind);
        bus.setLag(10ms); // far longer than two line calls take
        EXPECT_EQ(bus.status(), kBoth);
        bus.setOutput(ModemOutput::Dtr, false);
        EXPECT_EQ(bus.status(), c.atOnceLow);
        spin(11ms);
        EXPECT_EQ(bus.status(), c.laterLow);
        bus.setOutput(ModemOutput::Dtr, true);
        EXPECT_EQ(bus.status(), c.atOnceHigh);
        spin(11ms);
        EXPECT_EQ(bus.status(), c.laterHigh);
    }
}

// A pulse that comes and goes between two refreshes of the copy is never
// seen; DCD of the cdc kind lags as the cached kind's status does.
TEST(SimConverters, ChangesBetweenTwoRefreshesAreMerged)
{
    for (AdapterKind kind : {AdapterKind::Cached, AdapterKind::Cdc}) {
        SimulatedBus bus(std::make_shared<ManualClock>());
        bus.setAdapter(kind);
        bus.setLag(10ms);
        EXPECT_EQ(bus.status(), kBoth);
        bus.setOutput(ModemOutput::Rts, false);
        bus.setOutput(ModemOutput::Rts, true);
        spin(11ms);
        EXPECT_EQ(bus.status(), kBoth);
        bus.setOutput(ModemOutput::Rts, false);
        spin(11ms);
        EXPECT_EQ(bus.status(), ModemStatus::Cts);
    }
}

// The frozen kind answers the levels of the first line call (the open),
// with the faults a description set before it.
TEST(SimConverters, FrozenAnswersTheLevelsAtTheOpen)
{
    SimulatedBus bus(std::make_shared<ManualClock>());
    bus.setAdapter(AdapterKind::Frozen);
    bus.setFault(BusFault::NoSupply);
    EXPECT_EQ(bus.status(), 0u);
    bus.setFault(BusFault::None);
    EXPECT_EQ(bus.status(), 0u);
    EXPECT_TRUE(bus.sdaLevel());
}

// On the kinds that answer from a copy, only setting a line spends the
// latency; on the live kind every call does.
TEST(SimConverters, LatencyOfEachKind)
{
    const struct {
        AdapterKind kind;
        std::chrono::nanoseconds afterSetAndRead;
    } cases[] = {
        {AdapterKind::Direct, 2ms}, {AdapterKind::Live, 2ms},   {AdapterKind::Cached, 1ms},
        {AdapterKind::Frozen, 1ms}, {AdapterKind::Cdc, 1ms},
    };
    for (const auto &c : cases) {
        auto clock = std::make_shared<ManualClock>();
        SimulatedBus bus(clock);
        bus.setAdapter(c.kind);
        bus.setLatency(1ms);
        bus.setOutput(ModemOutput::Dtr, false);
        bus.status();
        EXPECT_EQ(clock->now(), c.afterSetAndRead);
    }
}

TEST(SimConverters, DescriptionChoosesTheKind)
{
    const struct {
        const char *text;
        AdapterKind kind;
        std::chrono::nanoseconds latency, lag;
        const char *driver;
    } cases[] = {
        {"PCF8574 0x40", AdapterKind::Direct, 0ns, 1ms, ""},
        {"latency 0.5ms", AdapterKind::Live, 500us, 1ms, ""},
        {"adapter live\nlatency 2ms\ndriver ftdi_sio", AdapterKind::Live, 2ms, 1ms, "ftdi_sio"},
        {"ADAPTER Cached\nlag 2ms\nlatency 1ms", AdapterKind::Cached, 1ms, 2ms, ""},
        {"lag 250us\nadapter cdc\ndriver cdc_acm", AdapterKind::Cdc, 0ns, 250us, "cdc_acm"},
        {"adapter frozen\ndriver ch341-uart", AdapterKind::Frozen, 0ns, 1ms, "ch341-uart"},
        {"adapter direct", AdapterKind::Direct, 0ns, 1ms, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SimulatedBus bus;
        EXPECT_EQ(applyBusDescription(bus, QString::fromUtf8(c.text)), QString());
        EXPECT_EQ(bus.adapter(), c.kind);
        EXPECT_EQ(bus.latency(), c.latency);
        EXPECT_EQ(bus.lag(), c.lag);
        EXPECT_EQ(bus.driverName(), QString::fromUtf8(c.driver));
    }
}

TEST(SimConverters, DescriptionRefusals)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"adapter", "Zeile 1: nach adapter fehlt die Art des Adapters (direct, live, cached, frozen, cdc) oder wiring und die "
         "Verdrahtung"},
        {"adapter usb", "Zeile 1: unbekannter Adapter \"usb\" (möglich: direct, live, cached, frozen, cdc, oder wiring "
                        "und die Verdrahtung)"},
        {"adapter cached now", "Zeile 1: nach adapter cached folgt nichts mehr, hier steht aber \"now\""},
        {"adapter live\nadapter cached", "Zeile 2: nur eine Adapterzeile je Bus; die erste steht in Zeile 1"},
        {"lag", "Zeile 1: nach lag fehlt die Verspätung des Status (etwa 1ms)"},
        {"adapter cached\nlag 1s", "Zeile 2: \"1s\" ist keine Zeit von 0 bis 100 ms (etwa 0.5ms oder 125us)"},
        {"adapter cached\nlag 1ms\nlag 2ms", "Zeile 3: nur eine Verspätung je Bus; die erste steht in Zeile 2"},
        {"lag 1ms", "Zeile 1: lag gilt nur für adapter cached und cdc, hier ist adapter direct"},
        {"adapter frozen\nlag 1ms", "Zeile 2: lag gilt nur für adapter cached und cdc, hier ist adapter frozen"},
        {"lag 1ms\nadapter live", "Zeile 2: lag gilt nur für adapter cached und cdc, hier ist adapter live"},
        {"adapter direct\nlatency 1ms",
         "Zeile 2: adapter direct antwortet ohne Latenz; ein Wandler mit Latenz ist adapter live"},
        {"latency 1ms\nadapter direct",
         "Zeile 2: adapter direct antwortet ohne Latenz; ein Wandler mit Latenz ist adapter live"},
        {"driver", "Zeile 1: nach driver fehlt der Name des Treibers (etwa ch341-uart)"},
        {"driver ../ftdi", "Zeile 1: \"../ftdi\" ist kein Treibername (etwa ch341-uart)"},
        {"driver a\ndriver b", "Zeile 2: nur eine Treiberzeile je Bus; die erste steht in Zeile 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SimulatedBus bus;
        EXPECT_EQ(applyBusDescription(bus, QString::fromUtf8(c.text)), QString::fromUtf8(c.error));
    }
}

// One example bus per kind, each with the default bus's five chips.
TEST(SimConverters, ExampleBusOfEachKind)
{
    const struct {
        const char *file;
        AdapterKind kind;
    } cases[] = {
        {"mainboard-port.bus", AdapterKind::Direct}, {"usb-adapter.bus", AdapterKind::Live},
        {"ch341-adapter.bus", AdapterKind::Cached},  {"silent-ch340.bus", AdapterKind::Frozen},
        {"cdc-modem.bus", AdapterKind::Cdc},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        SimulatedBus bus;
        EXPECT_EQ(loadBusDescription(bus, QStringLiteral(BREVATEL_SOURCE_DIR "/sim/examples/") + QLatin1String(c.file)),
                  QString());
        EXPECT_EQ(bus.adapter(), c.kind);
        EXPECT_EQ(bus.addresses().size(), 5u);
    }
}

} // namespace
