// The lean engine's clock and line calls, against the line and bit operations.
//
//   ByteCalls          line calls a byte read (acknowledged) and a byte
//                      written (random data), per engine, on the default
//                      simulated adapter
//   ReadClock          a 256-byte read of the default simulated adapter's
//                      EEPROM, each line call timed on the steady clock:
//                      the median and the shortest SCL period (from one
//                      rising edge's call start to the next), the shortest
//                      low and high phases (from the return of the call
//                      that made an edge to the start of the next one)
//   UsbAdapterRead     brevatel-i2c eeprom read (bus check included) on
//                      sim/examples/usb-adapter.bus (0.5 ms a call), once
//                      per engine, in real time: seconds, line calls, ms a
//                      call
//   Eeprom24c256Read   the calls of a whole 24C256 read (large-eeprom.bus,
//                      no latency), and 2 KiB of it read behind 0.5 ms a
//                      call: the whole read's time projected from both

#include "bus/i2cbus.h"
#include "chips/transfer.h"
#include "cli/i2ctool.h"
#include "cli/toolio.h"
#include "port/ports.h"
#include "sim/simulation.h"
#include "support/clock.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

using std::chrono::nanoseconds;

// The simulated adapter with every line call counted and timed.
class TimedLines : public ModemLines {
public:
    explicit TimedLines(std::shared_ptr<ModemLines> lines) : m_lines(std::move(lines)) {}
    void setOutput(ModemOutput line, bool asserted) override
    {
        const nanoseconds start = SteadyClock::read();
        m_lines->setOutput(line, asserted);
        note(line == ModemOutput::Rts, asserted, start);
    }
    uint32_t status() override
    {
        ++calls;
        return m_lines->status();
    }

    struct Edge {
        bool scl, high;
        nanoseconds start, end;
    };
    long calls = 0;
    bool timing = false;
    std::vector<Edge> edges;

private:
    void note(bool scl, bool high, nanoseconds start)
    {
        ++calls;
        if (timing)
            edges.push_back({scl, high, start, SteadyClock::read()});
    }
    std::shared_ptr<ModemLines> m_lines;
};

struct SimBus {
    SimBus(bool lean) : lines(std::make_shared<TimedLines>(createSimulation(QString()).lines))
    {
        i2c.setHandle(lines);
        i2c.setLeanTransfers(lean);
        i2c.I2C_Start(10);
        i2c.I2C_Stop();
    }
    std::shared_ptr<TimedLines> lines;
    I2CBus i2c{nullptr};
};

void ByteCalls(benchmark::State &state)
{
    const bool lean = state.range(0) != 0;
    SimBus bus(lean);
    std::mt19937 random(7);
    std::vector<uint8_t> data(256);
    for (uint8_t &b : data)
        b = uint8_t(random());
    double readCalls = 0, writeCalls = 0;
    long mostWritten = 0;
    for (auto _ : state) {
        const uint8_t pointer[] = {0x00};
        chips::writeTransfer(bus.i2c, 0xA0, pointer);
        chips::startCondition(bus.i2c);
        chips::writeAcked(bus.i2c, 0xA1);
        long before = bus.lines->calls;
        for (int i = 0; i < 256; ++i)
            benchmark::DoNotOptimize(chips::readByte(bus.i2c, true));
        readCalls = double(bus.lines->calls - before) / 256;
        chips::readByte(bus.i2c, false);
        chips::stopCondition(bus.i2c);
        // The IO expander takes any number of bytes.
        chips::startCondition(bus.i2c);
        chips::writeAcked(bus.i2c, 0x40);
        before = bus.lines->calls;
        for (uint8_t b : data) {
            const long one = bus.lines->calls;
            chips::writeAcked(bus.i2c, b);
            mostWritten = std::max(mostWritten, bus.lines->calls - one);
        }
        writeCalls = double(bus.lines->calls - before) / 256;
        chips::stopCondition(bus.i2c);
    }
    state.counters["calls_per_byte_read"] = readCalls;
    state.counters["calls_per_byte_written"] = writeCalls;
    state.counters["most_calls_a_byte_written"] = double(mostWritten);
}
BENCHMARK(ByteCalls)->ArgName("lean")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

double us(nanoseconds t)
{
    return double(t.count()) / 1000;
}

void ReadClock(benchmark::State &state)
{
    const bool lean = state.range(0) != 0;
    SimBus bus(lean);
    std::vector<nanoseconds> periods, lows, highs;
    for (auto _ : state) {
        bus.lines->edges.clear();
        bus.lines->timing = true;
        const chips::Outcome read = chips::readTransfer(bus.i2c, 0xA0, 256);
        bus.lines->timing = false;
        if (read.bytes.size() != 256)
            state.SkipWithError("the EEPROM did not answer");
        const auto &edges = bus.lines->edges;
        std::optional<TimedLines::Edge> rose, fell;
        for (const auto &e : edges) {
            if (!e.scl)
                continue;
            if (e.high) {
                if (rose)
                    periods.push_back(e.start - rose->start);
                if (fell)
                    lows.push_back(e.start - fell->end);
                rose = e;
            } else {
                if (rose)
                    highs.push_back(e.start - rose->end);
                fell = e;
            }
        }
    }
    std::sort(periods.begin(), periods.end());
    state.counters["median_period_us"] = us(periods[periods.size() / 2]);
    state.counters["clock_kHz"] = 1e3 / us(periods[periods.size() / 2]);
    state.counters["min_period_us"] = us(periods.front());
    state.counters["min_low_us"] = us(*std::min_element(lows.begin(), lows.end()));
    state.counters["min_high_us"] = us(*std::min_element(highs.begin(), highs.end()));
}
BENCHMARK(ReadClock)->ArgName("lean")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct ToolRead {
    double seconds = 0;
    long calls = 0;
    int code = -1;
};

// brevatel-i2c with these arguments on the bus a description file makes,
// its line calls counted.
ToolRead toolOn(const QString &description, const QStringList &args, bool lean = true)
{
    Simulation sim = createSimulation(description);
    ToolRead result;
    if (!sim.lines)
        return result;
    auto lines = std::make_shared<TimedLines>(sim.lines);
    QString out, err;
    QTextStream o(&out), e(&err);
    ToolIo io;
    io.out = &o;
    io.err = &e;
    io.adjustBus = [&lines, lean](I2CBus &i2c) {
        i2c.setPorts(std::make_unique<SinglePortMap>(lines));
        i2c.setLeanTransfers(lean);
    };
    const auto begin = std::chrono::steady_clock::now();
    result.code = runI2cTool(QStringList{"brevatel-i2c"} + args, io);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    result.calls = lines->calls;
    return result;
}

const QString kExamples = QStringLiteral(BREVATEL_SOURCE_DIR "/sim/examples/");

void UsbAdapterRead(benchmark::State &state)
{
    QTemporaryDir dir;
    ToolRead r;
    for (auto _ : state)
        r = toolOn(kExamples + "usb-adapter.bus", {"eeprom", "read", "0x50", dir.filePath("image.bin")}, state.range(0) != 0);
    if (r.code != 0)
        state.SkipWithError("the read failed");
    state.counters["seconds"] = r.seconds;
    state.counters["line_calls"] = double(r.calls);
    state.counters["ms_per_call"] = 1e3 * r.seconds / double(r.calls);
}
BENCHMARK(UsbAdapterRead)->ArgName("lean")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void Eeprom24c256Read(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString slowBus = dir.filePath("usb-24c256.bus");
    {
        QFile f(slowBus);
        if (!f.open(QIODevice::WriteOnly))
            return state.SkipWithError("no temporary file");
        f.write("latency 0.5ms\n24C256 0xA2\n");
    }
    ToolRead whole, part;
    for (auto _ : state) {
        whole = toolOn(kExamples + "large-eeprom.bus", {"eeprom", "--type", "24c256", "read", "0x51", dir.filePath("a.bin")});
        part = toolOn(slowBus, {"eeprom", "--type", "24c256", "--length", "2048", "read", "0x51", dir.filePath("b.bin")});
    }
    if (whole.code != 0 || part.code != 0)
        state.SkipWithError("a read failed");
    state.counters["line_calls"] = double(whole.calls);
    state.counters["calls_per_byte"] = double(whole.calls) / 32768;
    state.counters["part_seconds"] = part.seconds;
    state.counters["ms_per_call"] = 1e3 * part.seconds / double(part.calls);
    state.counters["projected_minutes"] = part.seconds / double(part.calls) * double(whole.calls) / 60;
}
BENCHMARK(Eeprom24c256Read)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
