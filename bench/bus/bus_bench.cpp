// The bus's own timing and what the driver and the simulation add to it.
//
//   BusPause          the factor-10 pause, each of 200,000 pauses timed on
//                     its own: minimum, median, 99th percentile, maximum
//                     and the share shorter than 4.7 us (SCL low, I2C
//                     standard mode); "bracket" is what timing an empty
//                     stretch adds, so every figure is at most that high
//   ScanTraffic       the start-up scan itself (Scan_Bus: cable test, 256
//                     probes, the byte read after each answered read
//                     address) on the default simulated adapter, its line
//                     calls counted; "wall_over_pauses" is its wall time
//                     divided by line calls x the mean pause measured in the
//                     same run
//   DriverLineOperation  one line operation of the driver (SDA_Low ...
//                     Read_SCL) on lines that do nothing, without any pause:
//                     what the driver itself adds to each line call
//   PtyLineOperation  one line call on a real port (a pseudo-terminal),
//                     without any pause; bench/bus/syscalls.sh counts their
//                     system calls. A pty has no modem lines: its first
//                     call fails (ENOTTY) and the port makes no system call
//                     after it, so this is what a failed port costs

#include "app/busscan.h"
#include "bus/i2cbus.h"
#include "port/seriallines.h"
#include "sim/simulation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double nsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::nano>(b - a).count();
}

double quantile(const std::vector<double> &sorted, double q)
{
    return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
}

void BusPause(benchmark::State &state)
{
    constexpr int kPauses = 200000;
    std::vector<double> pauses(kPauses);
    std::vector<double> brackets(kPauses / 10);
    const I2CBus i2c(nullptr);
    for (auto _ : state) {
        for (double &ns : pauses) {
            const auto begin = Clock::now();
            i2c.Bus_Delay(10);
            ns = nsBetween(begin, Clock::now());
        }
        for (double &ns : brackets) {
            const auto begin = Clock::now();
            benchmark::ClobberMemory();
            ns = nsBetween(begin, Clock::now());
        }
    }
    std::sort(pauses.begin(), pauses.end());
    std::sort(brackets.begin(), brackets.end());
    const auto shortOnes = std::lower_bound(pauses.begin(), pauses.end(), double(kStandardTiming.sclLow.count())) - pauses.begin();
    state.counters["min_us"] = pauses.front() / 1000;
    state.counters["median_us"] = quantile(pauses, 0.5) / 1000;
    state.counters["p99_us"] = quantile(pauses, 0.99) / 1000;
    state.counters["max_us"] = pauses.back() / 1000;
    state.counters["below_4.7us_pct"] = 100.0 * double(shortOnes) / kPauses;
    state.counters["bracket_us"] = quantile(brackets, 0.5) / 1000;
}
BENCHMARK(BusPause)->Iterations(1)->Unit(benchmark::kMillisecond);

// The simulated adapter with every line call counted.
class CountingLines : public ModemLines {
public:
    explicit CountingLines(std::shared_ptr<ModemLines> lines) : m_lines(std::move(lines)) {}
    void setOutput(ModemOutput line, bool asserted) override
    {
        ++calls;
        m_lines->setOutput(line, asserted);
    }
    uint32_t status() override
    {
        ++calls;
        return m_lines->status();
    }
    long calls = 0;

private:
    std::shared_ptr<ModemLines> m_lines;
};

// The mean of a long run of back-to-back pauses: timing each one alone
// would add the timing itself to the sum.
double meanPauseNs(const I2CBus &i2c)
{
    constexpr int kPauses = 20000;
    const auto begin = Clock::now();
    for (int i = 0; i < kPauses; ++i)
        i2c.Bus_Delay(10);
    return nsBetween(begin, Clock::now()) / kPauses;
}

void ScanTraffic(benchmark::State &state)
{
    Simulation sim = createSimulation(QString());
    auto counting = std::make_shared<CountingLines>(sim.lines);
    I2CBus i2c(nullptr);
    i2c.setHandle(counting);
    i2c.I2C_Start(10); // the cable test pauses with the factor of the last start
    i2c.I2C_Stop();
    const double pauseBefore = meanPauseNs(i2c);
    counting->calls = 0;
    long rows = 0;
    const auto begin = Clock::now();
    for (auto _ : state)
        rows = Scan_Bus(i2c, nullptr).rows.size();
    const double wallNs = nsBetween(begin, Clock::now());
    const double pause = (pauseBefore + meanPauseNs(i2c)) / 2;
    const double callsPerScan = double(counting->calls) / double(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["line_calls"] = callsPerScan;
    state.counters["pause_us"] = pause / 1000;
    state.counters["pauses_ms"] = callsPerScan * pause / 1e6;
    state.counters["wall_over_pauses"] = wallNs / (double(state.iterations()) * callsPerScan * pause);
}
BENCHMARK(ScanTraffic)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct PseudoTerminal {
    PseudoTerminal()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            lines = SerialLines::open(QString::fromLocal8Bit(ptsname(master)));
    }
    ~PseudoTerminal()
    {
        if (lines)
            lines->close();
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    std::shared_ptr<SerialLines> lines;
};

// The six line operations of the driver in turn.
void sixLineOperations(I2CBus &i2c)
{
    i2c.SDA_Low();
    i2c.SDA_High();
    i2c.SCL_Low();
    i2c.SCL_High();
    benchmark::DoNotOptimize(i2c.Read_SDA());
    benchmark::DoNotOptimize(i2c.Read_SCL());
}

// Lines that cost nothing, so only the driver's own work is timed.
class NullLines : public ModemLines {
public:
    void setOutput(ModemOutput, bool asserted) override { benchmark::DoNotOptimize(asserted); }
    uint32_t status() override { return ModemStatus::Cts | ModemStatus::Dcd; }
};

void DriverLineOperation(benchmark::State &state)
{
    I2CBus i2c(nullptr);
    i2c.setHandle(std::make_shared<NullLines>());
    i2c.setTurnLength(BusTurnLength::zero());
    for (auto _ : state)
        sixLineOperations(i2c);
    state.counters["per_operation_ns"] =
        benchmark::Counter(double(state.iterations()) * 6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(DriverLineOperation);

void PtyLineOperation(benchmark::State &state)
{
    PseudoTerminal pty;
    if (!pty.lines) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    SerialLines &lines = *pty.lines;
    for (auto _ : state) {
        lines.setOutput(ModemOutput::Dtr, false);
        lines.setOutput(ModemOutput::Dtr, true);
        lines.setOutput(ModemOutput::Rts, false);
        lines.setOutput(ModemOutput::Rts, true);
        benchmark::DoNotOptimize(lines.status());
        benchmark::DoNotOptimize(lines.status());
    }
    state.SetItemsProcessed(state.iterations() * 6);
    state.counters["per_call_ns"] =
        benchmark::Counter(double(state.iterations()) * 6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PtyLineOperation);

// --pty-line-ops N: just N line operations of the driver on a
// pseudo-terminal, with no pause, for syscalls.sh to count under strace.
int runPtyLineOps(long count)
{
    PseudoTerminal pty;
    if (!pty.lines)
        return 1;
    I2CBus i2c(nullptr);
    i2c.setHandle(pty.lines);
    i2c.setTurnLength(BusTurnLength::zero());
    for (long done = 0; done < count; done += 6)
        sixLineOperations(i2c);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--pty-line-ops")
        return runPtyLineOps(std::atol(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
