// What the bus monitor costs the start-up scan on the simulated adapter,
// side by side: the scan (cable test and 256 probes, about 12,000 line
// operations with the real 5.5 us pauses) with the monitor hidden, as it is
// at start, and shown, recording every operation and taking the scan's
// 257 transfers into its list (one row that opens to them). The shown scan
// may take at most 5 % longer.
//
//   bench_monitor --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//
// "per_line_op" is the time of one line operation, pause included.
// FullRing reports the recording's memory with its ring full.

#include "app/busscan.h"
#include "capture/busrecorder.h"
#include "bus/i2cbus.h"
#include "port/ports.h"
#include "monitor/busmonitor.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"

#include <QAction>
#include <QApplication>
#include <algorithm>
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
    I2CBus bus(nullptr);
    bus.setPorts(std::make_unique<SinglePortMap>(createDefaultBus()));
    bus.Open_COM(1);
    const QList<TICDef> defs = definitions();
    TBusMonitor monitor(bus, [](uint8_t) { return QStringLiteral("Baustein"); });
    monitor.toggleAction()->setChecked(shown);
    uint64_t operations = 0;
    for (auto _ : state) {
        const uint64_t before = monitor.recorder().endOperation();
        const BusScanResult result = Scan_Bus(bus, &defs);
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

// The recording's memory once the ring is full and stays full: continuous
// temperature readings (register reads, 229 line operations each) without
// pauses, far beyond the ring's 500,000 operations.
void FullRing(benchmark::State &state)
{
    I2CBus bus(nullptr);
    bus.setTurnLength(BusTurnLength::zero());
    bus.setPorts(std::make_unique<SinglePortMap>(createDefaultBus()));
    bus.Open_COM(1);
    auto recorder = std::make_shared<BusRecorder>();
    recorder->setRecording(true);
    bus.setLineObserver(recorder);
    const auto registerRead = [&bus] {
        bus.I2C_Start(10);
        bus.I2C_WriteByte(0x9E);
        bus.I2C_WriteByte(0x00);
        bus.I2C_Start(10);
        bus.I2C_WriteByte(0x9F);
        bus.I2C_ReadByte_Ack();
        bus.I2C_ReadByte_NoAck();
        bus.I2C_Stop();
    };
    for (int i = 0; i < 3000; ++i)
        registerRead();
    size_t most = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            registerRead();
        recorder->settle();
        most = std::max(most, recorder->memoryBytes());
    }
    bus.setLineObserver(nullptr);
    bus.Close_COM();
    bus.setHandle(nullptr);
    state.counters["memory_MB"] = double(most) / 1e6;
    state.counters["transfers_kept"] = double(recorder->transfers().size());
}

void ScanMonitorHidden(benchmark::State &state) { scan(state, false); }
void ScanMonitorShown(benchmark::State &state) { scan(state, true); }

BENCHMARK(ScanMonitorHidden)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanMonitorShown)->Unit(benchmark::kMillisecond);
BENCHMARK(FullRing)->Unit(benchmark::kMillisecond)->Iterations(200);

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
