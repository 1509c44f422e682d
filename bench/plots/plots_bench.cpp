// Continuous reading on the temperature and AD/DA pages, shown and painted
// offscreen, on the simulated adapter without pauses, each timer tick
// called directly with the page's clock a second further on:
//
//   HourOfReadings   two hours of ticks after ten minutes of warm-up: the
//                    time of a tick (the bus transfers with their pauses,
//                    the plot's update and repaint) and what each hour
//                    added to the heap in use and to the resident size;
//                    the ring of a day's readings is still filling
//   PastTheBound     the ring filled to its capacity (the argument, in
//                    readings), then two hours more: what each added while
//                    the oldest readings fall out
//   DayShown         the day's ring full and shown whole ("24 Stunden"):
//                    the time of a tick
//
// Run: build/bench/bench_plots (the offscreen platform is chosen here).

#include "bus/i2cbus.h"
#include "controls/combobox_save.h"
#include "pages/addapage.h"
#include "pages/readingsplot.h"
#include "pages/temperaturepage.h"
#include "sim/addaconverter.h"
#include "support/clock.h"
#include "sim/simulatedbus.h"
#include "sim/temperaturesensor.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QComboBox>
#include <QDateTime>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {

double heapKiB()
{
    return double(mallinfo2().uordblks) / 1024.0;
}

double residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

struct Bench {
    Bench() : clock(std::make_shared<ManualClock>()), bus(std::make_shared<SimulatedBus>(clock))
    {
        // As the program runs it: a transcript would grow with every byte.
        bus->setRecording(false);
        i2c.setTurnLength(BusTurnLength::zero());
        i2c.setHandle(bus);
    }
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SimulatedBus> bus;
    I2CBus i2c{nullptr};
    qint64 now = QDateTime::currentMSecsSinceEpoch();
};

// A page on the bus, shown at its size in the window; tick() reads once,
// moves the clock on and lets the page paint.
struct TemperatureBench : Bench {
    TemperatureBench()
    {
        sensor = &bus->attach<SimTemperatureSensor>(0x9E);
        page.CB_AdrTemp->addItem(QStringLiteral("9E"));
        page.setClock([this] { return now; });
        page.resize(1024, 660);
        page.show();
        page.CB_ContTempRead->setChecked(true);
        page.TI_TemperatureRead->stop(); // ticks come from the benchmark
    }
    void tick(int i, bool paint = true)
    {
        // A slow swing with a failed reading now and then.
        sensor->setTemperature(std::round(2 * (22 + 3 * std::sin(i / 300.0))) / 2);
        bus->setChipPresent(0x9E, i % 97 != 0);
        page.TI_TemperatureReadTimer();
        now += 1000;
        if (paint)
            QCoreApplication::processEvents();
    }
    QComboBox *span() const { return page.CB_TempHistorySpan; }
    SimTemperatureSensor *sensor;
    TemperaturePage page{i2c};
};

struct AddaBench : Bench {
    AddaBench()
    {
        converter = &bus->attach<SimAddaConverter>(0x90);
        page.CB_ADRADDA1->addItem(QStringLiteral("90"));
        page.CB_AutoIncADDA1->setChecked(true);
        page.setClock([this] { return now; });
        page.resize(1024, 660);
        page.show();
    }
    void tick(int i, bool paint = true)
    {
        for (int input = 0; input < 4; ++input)
            converter->setInput(input, 2.5 + 2 * std::sin(i / 200.0 + input));
        page.PB_RW_AnalogClick();
        now += 1000;
        if (paint)
            QCoreApplication::processEvents();
    }
    QComboBox *span() const { return page.CB_ADDAHistorySpan; }
    SimAddaConverter *converter;
    ADDAPage page{i2c};
};

template <class PageBench>
void HourOfReadings(benchmark::State &state)
{
    for (auto _ : state) {
        PageBench b;
        int i = 0;
        for (; i < 600; ++i)
            b.tick(i);
        const double heap = heapKiB(), resident = residentKiB();
        const auto begin = std::chrono::steady_clock::now();
        for (; i < 600 + 3600; ++i)
            b.tick(i);
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - begin;
        const double heap2 = heapKiB(), resident2 = residentKiB();
        for (; i < 600 + 7200; ++i)
            b.tick(i);
        state.counters["us_per_tick"] = spent.count() / 3600;
        state.counters["heap_KiB_at_start"] = heap;
        state.counters["heap_KiB_hour_added"] = heap2 - heap;
        state.counters["rss_KiB_hour_added"] = resident2 - resident;
        state.counters["heap_KiB_hour2_added"] = heapKiB() - heap2;
        state.counters["rss_KiB_hour2_added"] = residentKiB() - resident2;
    }
}

template <class PageBench>
void PastTheBound(benchmark::State &state)
{
    const qsizetype capacity = state.range(0);
    for (auto _ : state) {
        PageBench b;
        b.page.setHistoryCapacity(capacity);
        int i = 0;
        for (; i < capacity; ++i)
            b.tick(i);
        const double heap = heapKiB(), resident = residentKiB();
        for (; i < capacity + 3600; ++i)
            b.tick(i);
        const double heap2 = heapKiB(), resident2 = residentKiB();
        for (; i < capacity + 7200; ++i)
            b.tick(i);
        state.counters["heap_KiB_when_full"] = heap;
        state.counters["heap_KiB_hour_added"] = heap2 - heap;
        state.counters["rss_KiB_hour_added"] = resident2 - resident;
        state.counters["heap_KiB_hour2_added"] = heapKiB() - heap2;
        state.counters["rss_KiB_hour2_added"] = residentKiB() - resident2;
    }
}

// A full day's ring shown whole ("24 Stunden"): the time of a tick while
// each pixel column thins its readings, against the ten minutes' tick.
template <class PageBench>
void DayShown(benchmark::State &state)
{
    for (auto _ : state) {
        PageBench b;
        int i = 0;
        for (; i < 24 * 3600; ++i)
            b.tick(i, i % 600 == 0);
        b.span()->setCurrentIndex(3);
        const auto begin = std::chrono::steady_clock::now();
        for (int n = 0; n < 600; ++n, ++i)
            b.tick(i);
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - begin;
        state.counters["us_per_tick"] = spent.count() / 600;
    }
}

BENCHMARK(HourOfReadings<TemperatureBench>)->Name("HourOfReadings/temperature")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(HourOfReadings<AddaBench>)->Name("HourOfReadings/adda")->Iterations(1)->Unit(benchmark::kSecond);
// An hour's ring for both pages; the day's ring for the temperature page
// takes minutes (the bus's own pauses dominate every tick).
BENCHMARK(PastTheBound<TemperatureBench>)->Name("PastTheBound/temperature")->Arg(3600)->Arg(24 * 3600)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(PastTheBound<AddaBench>)->Name("PastTheBound/adda")->Arg(3600)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(DayShown<TemperatureBench>)->Name("DayShown/temperature")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(DayShown<AddaBench>)->Name("DayShown/adda")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setPlotLibrary(QStringLiteral(BREVATEL_PLOTS_LIBRARY));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
