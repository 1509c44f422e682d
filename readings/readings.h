#pragma once
// Readings kept over time: the sensor's temperature and the converter's four
// input codes, each with the moment it was taken, or nothing when its
// transfer failed. Here are the ring that keeps the last day of them, the
// segments a plot draws as lines (a failed reading is a gap, never a zero) and
// the CSV text a German spreadsheet reads. No widget: brevatel-i2c prints
// the same lines as the pages save.

#include "chips/pcf8591.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace readings {

// A day at one reading a second; older readings fall out.
constexpr qsizetype kHistoryCapacity = 24 * 60 * 60;

// One temperature reading.
struct TemperatureReading {
    qint64 msecs = 0;              // when, as milliseconds since the epoch
    std::optional<double> degrees; // nothing when the sensor did not answer

    // "Zeit;Temperatur in Grad Celsius" and CR LF.
    static QString csvHeader();
    // The time, ";", the degrees with the locale's decimal separator (empty
    // for a failed reading), CR LF.
    QString csvLine() const;
};

using InputCodes = std::array<uint8_t, chips::pcf8591::kInputs>;

// One reading of the converter's four inputs.
struct InputsReading {
    qint64 msecs = 0;                // when, as milliseconds since the epoch
    std::optional<InputCodes> codes; // AI1 to AI4 raw; nothing after a failed read

    // "Zeit;AI1;AI2;AI3;AI4" and CR LF.
    static QString csvHeader();
    // The time and the four codes in decimal (four empty fields for a
    // failed reading), ";" between them, CR LF.
    QString csvLine() const;
};

// A moment as ISO 8601 local time with milliseconds, without a zone:
// "2026-12-25T14:03:07.250".
QString csvTime(qint64 msecs);

// The last `capacity` readings in the order they came, oldest first. Once
// full, each new reading takes the place of the oldest, so the memory it
// holds never grows past the capacity.
template <typename Reading>
class History {
public:
    explicit History(qsizetype capacity = kHistoryCapacity) : m_capacity(std::max<qsizetype>(capacity, 1)) {}

    void append(const Reading &reading)
    {
        if (qsizetype(m_items.size()) < m_capacity) {
            // Grown by doubling, but never past the capacity.
            if (m_items.size() == m_items.capacity())
                m_items.reserve(size_t(std::min(m_capacity, std::max<qsizetype>(64, 2 * size()))));
            m_items.push_back(reading);
            return;
        }
        m_items[size_t(m_first)] = reading;
        m_first = (m_first + 1) % m_capacity;
    }
    void clear()
    {
        m_items.clear();
        m_items.shrink_to_fit();
        m_first = 0;
    }

    qsizetype capacity() const { return m_capacity; }
    qsizetype size() const { return qsizetype(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    // Index 0 is the oldest reading kept.
    const Reading &operator[](qsizetype i) const { return m_items[size_t((m_first + i) % size())]; }
    const Reading &last() const { return (*this)[size() - 1]; }

    // The first index whose reading was taken at `msecs` or later; size()
    // when none was. Readings come in the order of their times.
    qsizetype indexFrom(qint64 msecs) const
    {
        qsizetype low = 0, high = size();
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if ((*this)[middle].msecs < msecs)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

private:
    qsizetype m_capacity;
    std::vector<Reading> m_items;
    qsizetype m_first = 0; // where the oldest reading is, once full
};

// A history's CSV text: the header, then a line per reading, all ASCII.
template <typename Reading>
QByteArray csvText(const History<Reading> &history)
{
    QString text = Reading::csvHeader();
    for (qsizetype i = 0; i < history.size(); ++i)
        text += history[i].csvLine();
    return text.toUtf8();
}

// Points of one plotted line: x the time in milliseconds since the epoch,
// y the value.
using Segment = QList<QPointF>;

// The time a plot shows and how finely: with columns above 0, the points
// of a segment within each of that many equal slices of the window become
// its lowest and highest, in the order they came, so that a day of
// readings draws as fast as a few minutes and no spike is lost; a gap then
// shows only where a whole column holds no good reading.
struct Window {
    qint64 fromMsecs = 0;
    qint64 toMsecs = 0;
    int columns = 0; // 0: every reading
};

// The readings taken at the window's start or later as segments of
// successive successful readings; a failed reading ends a segment, so the
// plot shows a gap where it was.
std::vector<Segment> temperatureSegments(const History<TemperatureReading> &history, const Window &window);
// The same for one input, 0 to 3, in raw codes.
std::vector<Segment> inputSegments(const History<InputsReading> &history, const Window &window, int input);

// The shortest time a plot shows (or the span, when that is shorter), so
// that the first readings start at its left edge and fill it to the right.
constexpr qint64 kLeastWindowMsecs = 60 * 1000;

// The span of time a plot shows: from the first reading kept on, growing
// with the readings until it holds `spanMsecs`, then `spanMsecs` up to the
// last reading; never shorter than the least window. While there is no
// reading, the least window from `nowMsecs` on.
template <typename Reading>
std::pair<qint64, qint64> timeWindow(const History<Reading> &history, qint64 spanMsecs, qint64 nowMsecs)
{
    const qint64 least = std::min(spanMsecs, kLeastWindowMsecs);
    if (history.isEmpty())
        return {nowMsecs, nowMsecs + least};
    const qint64 last = history.last().msecs;
    const qint64 from = std::max(history[0].msecs, last - spanMsecs);
    return {from, std::max(last, from + least)};
}

// A value axis that shows every point of the segments and the extra values
// (the thresholds), widened by `margin` on both sides and rounded out to
// whole multiples of it; `fallback` when there is nothing to show.
std::pair<double, double> valueRange(const std::vector<Segment> &segments, const std::vector<double> &extra, double margin,
                                     std::pair<double, double> fallback);

// The step between a value axis's labels: 1, 2 or 5 times a power of ten,
// the smallest that leaves at most `most` steps from low to high.
double tickInterval(double low, double high, int most);
// The decimals a label needs to tell such steps apart: 0 for 1, 2, 5 or
// more, 1 for 0.5 to 0.1, 2 for 0.05 to 0.01, and so on.
int tickDecimals(double interval);

} // namespace readings
