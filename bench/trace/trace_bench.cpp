// What watching the lines costs: a register read with a repeated start (the
// temperature read, 229 line operations) on the default simulated adapter
// with pauses of no length, bare and with the waveform trace and the
// transfer log observing it. "per_line_op" is the time of one line
// operation; the difference between the runs is the observers' share.

#include "setup/filesink.h"
#include "bus/i2cbus.h"
#include "port/lineobserver.h"
#include "capture/transferlog.h"
#include "capture/vcdtrace.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void registerRead(I2CBus &i2c)
{
    i2c.I2C_Start(10);
    i2c.I2C_WriteByte(0x9E);
    i2c.I2C_WriteByte(0x00);
    i2c.I2C_Start(10);
    i2c.I2C_WriteByte(0x9F);
    i2c.I2C_ReadByte_Ack();
    i2c.I2C_ReadByte_NoAck();
    i2c.I2C_Stop();
}

constexpr int kLineOpsPerRead = 5 + 37 + 37 + 5 + 37 + 52 + 52 + 4;

void run(benchmark::State &state, bool trace, bool log)
{
    I2CBus i2c(nullptr);
    i2c.setTurnLength(BusTurnLength::zero());
    std::shared_ptr<SimulatedBus> bus = createDefaultBus();
    bus->setRecording(false);
    QTemporaryDir dir;
    std::vector<std::shared_ptr<LineObserver>> observers;
    if (trace) {
        auto file = std::make_unique<FileSink>(dir.filePath("bench.vcd"));
        file->open();
        observers.push_back(VcdTrace::create(std::move(file),
                                             [b = bus.get()] { return std::pair(b->sdaLevel(), b->sclLevel()); }));
    }
    int lines = 0;
    if (log)
        observers.push_back(std::make_shared<TransferLog>([&lines](const QString &) { ++lines; }));
    i2c.setHandle(observers.empty() ? std::shared_ptr<ModemLines>(bus)
                                    : std::make_shared<ObservedLines>(bus, observers));
    for (auto _ : state)
        registerRead(i2c);
    i2c.Close_COM();
    state.counters["per_line_op"] = benchmark::Counter(double(state.iterations()) * kLineOpsPerRead,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Bare(benchmark::State &state) { run(state, false, false); }
void WithTrace(benchmark::State &state) { run(state, true, false); }
void WithLog(benchmark::State &state) { run(state, false, true); }
void WithTraceAndLog(benchmark::State &state) { run(state, true, true); }

BENCHMARK(Bare);
BENCHMARK(WithTrace);
BENCHMARK(WithLog);
BENCHMARK(WithTraceAndLog);

} // namespace

BENCHMARK_MAIN();
