// What the bus monitor costs the start-up scan on the simulated adapter,
// side by side: the scan (cable test and 256 probes, about 12,000 line
// operations with the real 5.5 us pauses) with the monitor hidden, as it is
// at start, and shown, recording every operation and taking the scan's
// 257 rows into its list. The shown scan may take at most 5 % longer.
//
//   bench_monitor --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//
// "per_line_op" is the time of one line operation, pause included.

#include "app/busscan.h"
#include "bus/i2cbus.h"
#include "bus/ports.h"
#include "monitor/busmonitor.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"

#include <QAction>
#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

QList<TICDef> definitions()
{
    return {{QStringLiteral("PCF8574 IO-Erweiterung"), 0x40, 0x4F}, {QStringLiteral("PCF8576 LCD-Treiber"), 0x70, 0x70},
            {QStringLiteral("PCF8591 AD/DA-Wandler"), 0x90, 0x9D}, {QStringLiteral("LM75 Temperatursensor"), 0x9E, 0x9F},
            {QStringLiteral("24C02 EEPROM"), 0xA0, 0xAF}, {QStringLiteral("unbekannter Baustein"), -1, -1}};
}

void scan(benchmark::State &state, bool shown)
{
    I2CBus &bus = defaultBus();
    bus.setTurnLength(kBusTurnLength);
    bus.setPorts(std::make_unique<SinglePortMap>(createDefaultBus()));
    bus.Open_COM(1);
    const QList<TICDef> defs = definitions();
    TBusMonitor monitor([](uint8_t) { return QStringLiteral("Baustein"); });
    monitor.toggleAction()->setChecked(shown);
    uint64_t operations = 0;
    for (auto _ : state) {
        const uint64_t before = monitor.recorder().endOperation();
        const BusScanResult result = Scan_Bus(&defs);
        benchmark::DoNotOptimize(result.rows.size());
        monitor.refresh();
        operations += monitor.recorder().endOperation() - before;
    }
    monitor.toggleAction()->setChecked(false);
    bus.Close_COM();
    bus.setHandle(nullptr);
    if (shown) {
        state.counters["per_line_op"] = benchmark::Counter(double(operations), benchmark::Counter::kIsRate |
                                                                                   benchmark::Counter::kInvert);
        state.counters["rows"] = double(monitor.transfers()->rowCount());
    }
}

void ScanMonitorHidden(benchmark::State &state) { scan(state, false); }
void ScanMonitorShown(benchmark::State &state) { scan(state, true); }

BENCHMARK(ScanMonitorHidden)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanMonitorShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
