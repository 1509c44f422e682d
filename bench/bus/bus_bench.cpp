// The bus's own timing and what the driver and the simulation add to it.
//
//   BusPause          one factor-10 pause (1001 turns), after calibration
//   ScanTraffic       a full scan's worth of traffic (cable test and 256
//                     address probes) on the simulated adapter; the counter
//                     "overhead" is wall time divided by the sum of the pauses
//   PtyLineOperation  line operations on a real port (a pseudo-terminal);
//                     bench/bus/syscalls.sh counts their system calls

#include "bus/i2csiou.h"
#include "bus/seriallines.h"
#include "sim/simulation.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The shortest of several timings of one factor-10 pause, in nanoseconds.
double pauseNs()
{
    double best = 1e300;
    for (int run = 0; run < 20; ++run) {
        const auto begin = Clock::now();
        for (int i = 0; i < 1000; ++i)
            Bus_Delay(10);
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - begin).count() / 1000);
    }
    return best;
}

void BusPause(benchmark::State &state)
{
    for (auto _ : state)
        Bus_Delay(10);
    state.counters["us"] = benchmark::Counter(pauseNs() / 1000.0);
}
BENCHMARK(BusPause);

// Start 5, a byte with its acknowledge 37, stop 4 line operations.
constexpr int kProbeLineOps = 46;
constexpr int kCableLineOps = 10;

void ScanTraffic(benchmark::State &state)
{
    Simulation sim = createSimulation(QString());
    COM_Handle = sim.lines;
    I2C_Start(10); // the cable test pauses with the factor of the last start
    I2C_Stop();
    const double pause = pauseNs();
    int answering = 0;
    const auto begin = Clock::now();
    for (auto _ : state) {
        answering = 0;
        Check_Cable();
        for (int a = 0; a < 256; ++a) {
            I2C_Start(10);
            I2C_WriteByte(uint8_t(a));
            answering += Ack_Received && a % 2 == 0;
            I2C_Stop();
        }
    }
    const double wallNs = std::chrono::duration<double, std::nano>(Clock::now() - begin).count();
    const double lineOps = kCableLineOps + 256.0 * kProbeLineOps;
    const double pausesNs = double(state.iterations()) * lineOps * pause;
    state.counters["answering"] = answering;
    state.counters["pauses_ms"] = lineOps * pause / 1e6;
    state.counters["wall_over_pauses"] = wallNs / pausesNs;
    COM_Handle.reset();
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

// The six operations in turn.
void sixLineOperations()
{
    SDA_Low();
    SDA_High();
    SCL_Low();
    SCL_High();
    benchmark::DoNotOptimize(Read_SDA());
    benchmark::DoNotOptimize(Read_SCL());
}

void PtyLineOperation(benchmark::State &state)
{
    PseudoTerminal pty;
    if (!pty.lines) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    COM_Handle = pty.lines;
    const BusTurnLength saved = busTurnLength();
    setBusTurnLength(BusTurnLength::zero());
    for (auto _ : state)
        sixLineOperations();
    state.SetItemsProcessed(state.iterations() * 6);
    setBusTurnLength(saved);
    COM_Handle.reset();
}
BENCHMARK(PtyLineOperation);

// --pty-line-ops N: just N line operations on a pseudo-terminal, for
// syscalls.sh to count under strace.
int runPtyLineOps(long count)
{
    PseudoTerminal pty;
    if (!pty.lines)
        return 1;
    COM_Handle = pty.lines;
    setBusTurnLength(BusTurnLength::zero());
    for (long done = 0; done < count; done += 6)
        sixLineOperations();
    COM_Handle.reset();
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
