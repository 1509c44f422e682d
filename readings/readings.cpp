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

template <typename Reading, typename Value>
std::vector<Segment> segmentsOf(const History<Reading> &history, qint64 fromMsecs, Value valueOf)
{
    std::vector<Segment> segments;
    bool open = false;
    for (qsizetype i = history.indexFrom(fromMsecs); i < history.size(); ++i) {
        const Reading &reading = history[i];
        const std::optional<double> value = valueOf(reading);
        if (!value) {
            open = false;
            continue;
        }
        if (!open)
            segments.emplace_back();
        open = true;
        segments.back().append(QPointF(double(reading.msecs), *value));
    }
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

std::vector<Segment> temperatureSegments(const History<TemperatureReading> &history, qint64 fromMsecs)
{
    return segmentsOf(history, fromMsecs, [](const TemperatureReading &r) { return r.degrees; });
}

std::vector<Segment> inputSegments(const History<InputsReading> &history, qint64 fromMsecs, int input)
{
    return segmentsOf(history, fromMsecs, [input](const InputsReading &r) -> std::optional<double> {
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
