// One repaint of the largest readout (six cells at scale 3, 486 lines) next
// to drawing the same 486 lines with QPainter straight onto a QImage.
//
//   Repaint           TDigitalanzeige repainting its whole bitmap: background,
//                     then every stroke of every cell
//   QPainterLines     the same lines in the same colours, one drawLine each,
//                     the pen changed only where the colour changes; pen
//                     width 1 with flat caps, and the cosmetic pen (width 0)
//
// At the end the run prints the ratio Repaint / QPainterLines for each pen.
// --screenshot FILE writes the readout of the temperature page showing
// "23,5°C" as a PNG instead.

#include "controls/digitalanzeige.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

const QString kReading = QString::fromUtf8("23,5°C");

// The temperature page's readout with its design values, then a reading.
void setUp(TDigitalanzeige &readout)
{
    readout.setValue(QStringLiteral("E"));
    readout.setBackground(QColor(0, 0, 0));
    readout.setScale(3);
    readout.setAngel(0);
    readout.setColor(QColor(255, 0, 0));
    readout.setOFFColor(QColor(70, 0, 0));
    readout.setDigits(6);
    readout.setValue(kReading);
}

void Repaint(benchmark::State &state)
{
    TDigitalanzeige readout;
    setUp(readout);
    for (auto _ : state) {
        readout.setColor(readout.Color()); // exactly one repaint
        benchmark::DoNotOptimize(readout.image().constBits());
    }
    state.counters["lines"] = 486;
}
BENCHMARK(Repaint);

struct ColouredLine {
    QLine line;
    QColor colour;
};

// The lines the readout above paints: " 235°C" with the point after "3".
std::vector<ColouredLine> readoutLines()
{
    const char cells[] = " 235\xB0" "C";
    const int marks[] = {0, 0, 1, 0, 0, 0};
    std::vector<ColouredLine> lines;
    for (int k = 0; k < 6; ++k)
        for (const CellStroke &s : cellStrokes(k, uint8_t(cells[k]), marks[k], 3.0, 0))
            lines.push_back({QLine(int(s.line.x1), int(s.line.y1), int(s.line.x2), int(s.line.y2)),
                             s.lit ? QColor(255, 0, 0) : QColor(70, 0, 0)});
    return lines;
}

// pen width 1 (Qt::FlatCap leaves out the end points) or 0 (cosmetic).
void QPainterLines(benchmark::State &state)
{
    const std::vector<ColouredLine> lines = readoutLines();
    QImage image(readoutSize(3.0, 6), QImage::Format_RGB32);
    image.fill(Qt::black);
    for (auto _ : state) {
        QPainter painter(&image);
        QPen pen(lines.front().colour, qreal(state.range(0)), Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        for (const ColouredLine &l : lines) {
            if (l.colour != pen.color()) {
                pen.setColor(l.colour);
                painter.setPen(pen);
            }
            painter.drawLine(l.line);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(QPainterLines)->ArgName("pen")->Arg(1)->Arg(0);

// Prints as usual and keeps each benchmark's time per iteration: the
// median when repetitions are asked for, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            if (median || !m_sawMedian.count(name)) {
                nsPerIteration[name] = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
                if (median)
                    m_sawMedian.insert(name);
            }
        }
    }
    std::map<std::string, double> nsPerIteration;

private:
    std::set<std::string> m_sawMedian;
};

// The readout of the temperature page showing a reading, as a PNG.
int writeScreenshot(const char *path)
{
    TDigitalanzeige readout;
    setUp(readout);
    return readout.grab().save(QString::fromLocal8Bit(path), "PNG") ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "--screenshot")
        return writeScreenshot(argv[2]);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto repaint = reporter.nsPerIteration.find("Repaint");
    for (const auto &[name, ns] : reporter.nsPerIteration) {
        if (repaint == reporter.nsPerIteration.end() || name == "Repaint")
            continue;
        std::printf("Repaint %.1f us, %s %.1f us: ratio %.2f\n", repaint->second / 1e3, name.c_str(), ns / 1e3,
                    repaint->second / ns);
    }
    benchmark::Shutdown();
    return 0;
}
