#include "monitor/waveformgeometry.h"

#include "capture/transcript.h"
#include "support/conversions.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

using std::chrono::nanoseconds;
using namespace WaveformRows;

namespace {

// A condition or a cut byte without the clock edges around it is marked
// this wide.
constexpr double kMarkWidth = 18;
// About this many pixels between two ticks of the axis.
constexpr double kTickSpacing = 90;

// The first entry only tells the level at the start and is not counted as an edge. Entries
// repeating a level are passed over too: high, high, low, high has a single rising edge, at the
// last entry.
std::vector<nanoseconds> edges(const std::vector<LevelChange> &changes, bool rising)
{
    std::vector<nanoseconds> times;
    for (size_t i = 1; i < changes.size(); ++i) {
        if (changes[i].level == rising && changes[i - 1].level != rising)
            times.push_back(changes[i].time);
    }
    return times;
}

void trace(const std::vector<LevelChange> &changes, const WaveformInput &in, double highY, QList<QLineF> &lines)
{
    // Pixels count downwards, so the low level lies kSwing below the high one.
    const auto y = [highY](bool level) { return level ? highY : highY + kSwing; };
    // The level at the window's start: the last change at or before it.
    bool level = changes.empty() ? true : changes.front().level;
    size_t i = 0;
    for (; i < changes.size() && changes[i].time <= in.from; ++i)
        level = changes[i].level;
    double x = 0;
    for (; i < changes.size() && changes[i].time < in.to; ++i) {
        // An entry that repeats the level would add a vertical line of no height and split the
        // horizontal one.
        if (changes[i].level == level)
            continue;
        const double at = waveformX(in, changes[i].time);
        lines.append(QLineF(x, y(level), at, y(level)));
        lines.append(QLineF(at, y(level), at, y(changes[i].level)));
        level = changes[i].level;
        x = at;
    }
    // The last level is carried on to the right border, which also draws the whole line when
    // nothing changes inside the window.
    lines.append(QLineF(x, y(level), in.width, y(level)));
}

QRectF rowBox(double top, double left, double right)
{
    return QRectF(left, top, right - left, kRowHeight);
}

bool visible(const QRectF &box, double width)
{
    // A box that is partly inside is kept whole; clipping it is not done here.
    return box.right() >= 0 && box.left() <= width;
}

// A label of the label row before it is placed: the span it belongs to and
// its texts, longest first.
struct Pending {
    WaveLabel::Kind kind;
    double left, right;
    QStringList texts;
    int order; // in time
};

// Which labels take room first when texts do not fit their spans.
int weight(WaveLabel::Kind kind)
{
    switch (kind) {
    case WaveLabel::Kind::Address:
    case WaveLabel::Kind::Data:
        return 0;
    case WaveLabel::Kind::Partial:
    case WaveLabel::Kind::Condition:
        return 1;
    case WaveLabel::Kind::Nack:
        return 2;
    case WaveLabel::Kind::Ack:
    case WaveLabel::Kind::Bit:
        break;
    }
    return 3;
}

// The clock edges around the events.
struct Clocks {
    std::vector<nanoseconds> rises, falls;
    // Index of the first rise at or after t.
    size_t risesBefore(nanoseconds t) const { return size_t(std::lower_bound(rises.begin(), rises.end(), t) - rises.begin()); }
    std::optional<nanoseconds> fallAfter(nanoseconds t) const
    {
        const auto f = std::upper_bound(falls.begin(), falls.end(), t);
        return f == falls.end() ? std::nullopt : std::optional<nanoseconds>(*f);
    }
};

void byteLabels(const BusEvent &event, const Clocks &clocks, const WaveformInput &in, const TextWidth &width,
                QList<WaveLabel> &bits, std::vector<Pending> &row)
{
    const bool address = event.kind == BusEvent::Kind::Address;
    const QString hex = ByteToHex(event.value);
    const QStringList texts = address ? QStringList{hex + ((event.value & 1) ? QStringLiteral(" R") : QStringLiteral(" W")), hex}
                                      : QStringList{hex};
    const WaveLabel::Kind kind = address ? WaveLabel::Kind::Address : WaveLabel::Kind::Data;
    const int order = int(row.size());

    // The byte ends with the fall after its ninth clock: its nine clocks are
    // the nine rises before that.
    const size_t before = clocks.risesBefore(event.time);
    const double x = waveformX(in, event.time);
    if (before < 9) {
        row.push_back({kind, x - kMarkWidth / 2, x + kMarkWidth / 2, texts, order});
        return;
    }
    const auto fallAfter = [&](nanoseconds t) { return clocks.fallAfter(t).value_or(event.time); };
    const nanoseconds *clock = &clocks.rises[before - 9];
    for (int bit = 0; bit < 8; ++bit) {
        const QRectF box = rowBox(kBitsTop, waveformX(in, clock[bit]), waveformX(in, fallAfter(clock[bit])));
        const QString digit = (event.value >> (7 - bit)) & 1 ? QStringLiteral("1") : QStringLiteral("0");
        if (visible(box, in.width) && width(digit) + 2 * kLabelPadding <= box.width())
            bits.append({WaveLabel::Kind::Bit, box, digit});
    }
    row.push_back({kind, waveformX(in, clock[0]), waveformX(in, fallAfter(clock[7])), texts, order});
    row.push_back({event.ack ? WaveLabel::Kind::Ack : WaveLabel::Kind::Nack, waveformX(in, clock[8]), x,
                   {event.ack ? QStringLiteral("A") : QStringLiteral("N")}, order + 1});
}

// The span of a condition: a start's until SCL falls, a repeated start's
// from SCL's rise to its fall, a stop's since SCL rose.
std::pair<double, double> conditionSpan(const BusEvent &event, const Clocks &clocks, const WaveformInput &in)
{
    const double x = waveformX(in, event.time);
    const size_t before = clocks.risesBefore(event.time);
    const std::optional<nanoseconds> fall = clocks.fallAfter(event.time);
    const std::optional<nanoseconds> rise =
        before > 0 ? std::optional<nanoseconds>(clocks.rises[before - 1]) : std::nullopt;
    const auto xOf = [&](const std::optional<nanoseconds> &t, double otherwise) {
        return t ? waveformX(in, *t) : otherwise;
    };
    switch (event.kind) {
    case BusEvent::Kind::Start:
        return {x, xOf(fall, x + kMarkWidth / 2)};
    case BusEvent::Kind::Restart:
        return {xOf(rise, x - kMarkWidth / 2), xOf(fall, x + kMarkWidth / 2)};
    default:
        return {xOf(rise, x - kMarkWidth / 2), x};
    }
}

// A cut byte spans the clocks of its bits; the last rise before the
// condition that cut it set that condition up.
std::pair<double, double> partialSpan(const BusEvent &event, const Clocks &clocks, const WaveformInput &in)
{
    const double x = waveformX(in, event.time);
    const size_t before = clocks.risesBefore(event.time);
    if (event.bits == 0 || before < size_t(event.bits) + 1)
        return {x - kMarkWidth / 2, x + kMarkWidth / 2};
    const nanoseconds first = clocks.rises[before - 1 - event.bits];
    const nanoseconds last = clocks.rises[before - 2];
    return {waveformX(in, first), waveformX(in, clocks.fallAfter(last).value_or(event.time))};
}

// Places the labels of the label row, weightiest first, each in its span
// or, when its text needs more, in the free room around the span's middle;
// none over another.
QList<WaveLabel> placeLabels(std::vector<Pending> row, const WaveformInput &in, const TextWidth &width)
{
    // By weight, and in time within one weight.
    std::stable_sort(row.begin(), row.end(),
                     [](const Pending &a, const Pending &b) { return weight(a.kind) < weight(b.kind); });
    struct Placed {
        double left, right;
        WaveLabel label;
        int order;
    };
    std::vector<Placed> placed; // by left, none overlapping
    for (size_t i = 0; i < row.size(); ++i) {
        const Pending &p = row[i];
        const double middle = (p.left + p.right) / 2;
        const auto next = std::upper_bound(placed.begin(), placed.end(), middle,
                                           [](double x, const Placed &q) { return x < q.left; });
        double freeLeft = next == placed.begin() ? -1e300 : std::prev(next)->right;
        double freeRight = next == placed.end() ? 1e300 : next->left;
        // Nor does it grow into the span of a label of its own weight (the
        // neighbours in time among them).
        if (i + 1 < row.size() && weight(row[i + 1].kind) == weight(p.kind))
            freeRight = std::min(freeRight, row[i + 1].left);
        if (i > 0 && weight(row[i - 1].kind) == weight(p.kind))
            freeLeft = std::max(freeLeft, row[i - 1].right);
        if (freeLeft >= middle)
            continue; // its span lies under a weightier label
        const double left = std::max(p.left, freeLeft);
        const double right = std::min(p.right, freeRight);
        // Beyond its span a label grows only within the window.
        const double roomLeft = std::max(freeLeft, std::min(left, 0.0));
        const double roomRight = std::min(freeRight, std::max(right, in.width));
        WaveLabel label{p.kind, rowBox(kLabelsTop, left, right), QString()};
        // A shorter text in its span before a longer one beside it.
        const auto fits = [&](const QString &text) { return width(text) + 2 * kLabelPadding <= right - left; };
        const auto found = std::find_if(p.texts.begin(), p.texts.end(), fits);
        if (found != p.texts.end()) {
            label.text = *found;
        } else {
            for (const QString &text : p.texts) {
                const double need = width(text) + 2 * kLabelPadding;
                if (need <= roomRight - roomLeft) {
                    const double from = std::clamp(middle - need / 2, roomLeft, roomRight - need);
                    label.box = rowBox(kLabelsTop, std::min(from, left), std::max(from + need, right));
                    label.text = text;
                    break;
                }
            }
        }
        if (label.box.width() <= 0 || !visible(label.box, in.width))
            continue;
        placed.insert(next, {label.box.left(), label.box.right(), label, p.order});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.order < b.order; });
    QList<WaveLabel> labels;
    for (const Placed &q : placed)
        labels.append(q.label);
    return labels;
}

QString tickText(nanoseconds sinceOrigin, int64_t step)
{
    int decimals = 0;
    // Gives just enough decimals for neighbouring ticks to differ: a step of 500 ns needs one (0.5
    // µs), 20 ns needs two, and 1000 ns or more none.
    for (int64_t s = step; s < 1000 && decimals < 3; s *= 10)
        ++decimals;
    return QLocale().toString(double(sinceOrigin.count()) / 1000.0, 'f', decimals) + QStringLiteral(" µs");
}

} // namespace

double waveformX(const WaveformInput &input, nanoseconds time)
{
    // The span is at least 1 ns, so an empty window does not divide by zero. Times outside the
    // window give positions below 0 or beyond the width, which callers filter where needed. In a
    // window of 1000 ns and 500 pixels, 250 ns after the start is at 125.
    const double span = double(std::max<int64_t>(1, (input.to - input.from).count()));
    return double((time - input.from).count()) * input.width / span;
}

WaveformGeometry waveformGeometry(const WaveformInput &in)
{
    WaveformGeometry g;
    trace(in.sda, in, kSdaHigh, g.sda);
    trace(in.scl, in, kSclHigh, g.scl);

    const Clocks clocks{edges(in.scl, true), edges(in.scl, false)};
    const TextWidth width = in.textWidth ? in.textWidth
                                         : TextWidth([](const QString &text) { return kDefaultCharWidth * double(text.size()); });
    std::vector<Pending> row;
    QList<WaveLabel> bits;
    for (const BusEvent &event : in.events) {
        switch (event.kind) {
        case BusEvent::Kind::Start:
        case BusEvent::Kind::Restart:
        case BusEvent::Kind::Stop: {
            const QString text = event.kind == BusEvent::Kind::Start     ? QStringLiteral("S")
                                 : event.kind == BusEvent::Kind::Restart ? QStringLiteral("Sr")
                                                                         : QStringLiteral("P");
            const auto [left, right] = conditionSpan(event, clocks, in);
            row.push_back({WaveLabel::Kind::Condition, left, right, {text}, int(row.size())});
            break;
        }
        case BusEvent::Kind::Address:
        case BusEvent::Kind::Write:
        case BusEvent::Kind::Read:
            byteLabels(event, clocks, in, width, bits, row);
            break;
        case BusEvent::Kind::Partial: {
            const QString cut = transcriptBits(event.value, event.bits);
            const auto [left, right] = partialSpan(event, clocks, in);
            row.push_back({WaveLabel::Kind::Partial, left, right, {cut + QStringLiteral("…"), QStringLiteral("…")},
                           int(row.size())});
            break;
        }
        default:
            break;
        }
    }
    // Far outside the window a label cannot reach into it.
    row.erase(std::remove_if(row.begin(), row.end(),
                             [&](const Pending &p) { return p.right < -in.width || p.left > 2 * in.width; }),
              row.end());
    g.labels = bits + placeLabels(std::move(row), in, width);

    for (const SclPhase &phase : shortSclPhases(in.scl)) {
        if (phase.end < in.from || phase.begin > in.to)
            continue;
        const double left = waveformX(in, phase.begin);
        const double right = waveformX(in, phase.end);
        g.shortPhases.append(QRectF(left, kSclHigh - 2, right - left, kSwing + 4));
    }

    // Ticks at 1, 2 or 5 times a power of ten nanoseconds, about
    // kTickSpacing apart.
    const double span = double(std::max<int64_t>(1, (in.to - in.from).count()));
    const double wanted = span * kTickSpacing / std::max(1.0, in.width);
    int64_t step = 1;
    while (double(step) < wanted) {
        const int64_t decade = step;
        if (double(2 * decade) >= wanted) { step = 2 * decade; break; }
        if (double(5 * decade) >= wanted) { step = 5 * decade; break; }
        step = 10 * decade;
    }
    const int64_t firstSince = (in.from - in.origin).count();
    int64_t t = firstSince >= 0 ? (firstSince + step - 1) / step * step : -((-firstSince) / step * step);
    for (; in.origin.count() + t <= in.to.count(); t += step)
        g.ticks.append({waveformX(in, in.origin + nanoseconds(t)), tickText(nanoseconds(t), step)});
    return g;
}

std::vector<SclPhase> shortSclPhases(const std::vector<LevelChange> &scl)
{
    std::vector<SclPhase> phases;
    for (size_t i = 1; i < scl.size(); ++i) {
        // A phase runs from an edge to the next edge of the other sense.
        if (scl[i].level == scl[i - 1].level)
            continue;
        size_t j = i + 1;
        while (j < scl.size() && scl[j].level == scl[i].level)
            ++j;
        if (j >= scl.size())
            break;
        const nanoseconds length = scl[j].time - scl[i].time;
        if (length < (scl[i].level ? kStandardTiming.sclHigh : kStandardTiming.sclLow))
            phases.push_back({scl[i].time, scl[j].time, scl[i].level});
    }
    return phases;
}

std::optional<double> sclFrequency(const std::vector<LevelChange> &scl, nanoseconds from, nanoseconds to)
{
    std::vector<nanoseconds> rises;
    for (const nanoseconds t : edges(scl, true)) {
        if (t >= from && t <= to)
            rises.push_back(t);
    }
    // One rise makes no period, and rises at the same time would divide by zero.
    if (rises.size() < 2 || rises.back() == rises.front())
        return std::nullopt;
    // The mean over whole periods, one fewer than the rises: 0, 10000 and 20000 ns give 2 periods
    // in 20000 ns, or 100000 Hz. Pauses between the clocks count as well and lower the result.
    return double(rises.size() - 1) * 1e9 / double((rises.back() - rises.front()).count());
}
