#include "readings/readings.h"

#include "support/numbers.h"

#include <QDateTime>
#include <QLatin1StringView>
#include <cmath>
#include <limits>

namespace readings {

namespace {

const QLatin1StringView kLineEnd("\r\n");
constexpr QLatin1Char kSeparator(';');

// The points of one column of the window while a segment runs through it.
struct Column {
    int index = -1;
    QPointF low, high;

    // Its lowest and highest point in the order they came; one when they
    // are the same.
    void flushInto(Segment &segment) const
    {
        const bool lowFirst = low.x() <= high.x();
        segment.append(lowFirst ? low : high);
        if (low != high)
            segment.append(lowFirst ? high : low);
    }
};

template <typename Reading, typename Value>
std::vector<Segment> segmentsOf(const History<Reading> &history, const Window &window, Value valueOf)
{
    std::vector<Segment> segments;
    const double span = double(window.toMsecs - window.fromMsecs);
    const bool thin = window.columns > 0 && span > 0;
    Column column;
    int lastColumn = -1;  // the column of the last good reading, thinned
    bool open = false;    // a segment runs
    bool failed = false;  // a failed reading since the last good one
    for (qsizetype i = history.indexFrom(window.fromMsecs); i < history.size(); ++i) {
        const Reading &reading = history[i];
        const std::optional<double> value = valueOf(reading);
        if (!value) {
            failed = true;
            continue;
        }
        const QPointF point(double(reading.msecs), *value);
        if (!thin) {
            if (!open || failed)
                segments.emplace_back();
            open = true;
            failed = false;
            segments.back().append(point);
            continue;
        }
        const int index = int(double(reading.msecs - window.fromMsecs) / span * window.columns);
        // Thinned, a gap shows only where a whole column had no good
        // reading; a narrower one would not be a pixel wide, and bridging
        // it keeps the segments, each a series of the chart, to at most
        // one per two columns.
        const bool gap = failed && index > lastColumn + 1;
        if (index != column.index || gap) {
            if (open)
                column.flushInto(segments.back());
            if (!open || gap)
                segments.emplace_back();
            column.index = index;
            column.low = column.high = point;
        } else if (point.y() < column.low.y()) {
            column.low = point;
        } else if (point.y() > column.high.y()) {
            column.high = point;
        }
        lastColumn = index;
        open = true;
        failed = false;
    }
    if (open && thin)
        column.flushInto(segments.back());
    return segments;
}

} // namespace

QString csvTime(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QString TemperatureReading::csvHeader()
{
    return QStringLiteral("Zeit;Temperatur in Grad Celsius") + kLineEnd;
}

QString TemperatureReading::csvLine() const
{
    QString line = csvTime(msecs) + kSeparator;
    if (degrees)
        line += FloatToStr(*degrees);
    return line + kLineEnd;
}

QString InputsReading::csvHeader()
{
    QString header = QStringLiteral("Zeit");
    for (int i = 1; i <= chips::pcf8591::kInputs; ++i)
        header += kSeparator + QStringLiteral("AI") + QString::number(i);
    return header + kLineEnd;
}

QString InputsReading::csvLine() const
{
    QString line = csvTime(msecs);
    for (int i = 0; i < chips::pcf8591::kInputs; ++i) {
        line += kSeparator;
        if (codes)
            line += QString::number((*codes)[size_t(i)]);
    }
    return line + kLineEnd;
}

std::vector<Segment> temperatureSegments(const History<TemperatureReading> &history, const Window &window)
{
    return segmentsOf(history, window, [](const TemperatureReading &r) { return r.degrees; });
}

std::vector<Segment> inputSegments(const History<InputsReading> &history, const Window &window, int input)
{
    return segmentsOf(history, window, [input](const InputsReading &r) -> std::optional<double> {
        if (!r.codes)
            return std::nullopt;
        return double((*r.codes)[size_t(input)]);
    });
}

std::pair<double, double> valueRange(const std::vector<Segment> &segments, const std::vector<double> &extra, double margin,
                                     std::pair<double, double> fallback)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Segment &segment : segments) {
        for (const QPointF &p : segment) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    for (const double v : extra) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    if (low > high)
        return fallback;
    return {std::floor(low / margin) * margin - margin, std::ceil(high / margin) * margin + margin};
}

double tickInterval(double low, double high, int most)
{
    const double span = high - low;
    if (!(span > 0) || most < 1)
        return 1;
    const double least = span / most;
    double power = std::pow(10.0, std::floor(std::log10(least)));
    for (;;) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            if (factor * power >= least * (1 - 1e-9))
                return factor * power;
        }
        power *= 10;
    }
}

int tickDecimals(double interval)
{
    if (!(interval > 0) || interval >= 1)
        return 0;
    return int(std::ceil(-std::log10(interval) - 1e-9));
}

} // namespace readings
