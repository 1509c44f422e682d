#include "monitor/waveformgeometry.h"

#include "capture/transcript.h"
#include "support/conversions.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

using std::chrono::nanoseconds;
using namespace WaveformRows;

namespace {

// Label boxes of a single mark (a condition, a cut byte) are this wide.
constexpr double kMarkWidth = 18;
// A bit's digit needs its clock's high phase at least this wide; zoomed out
// further, the digits would run into each other and only the bytes are
// written.
constexpr double kMinDigitWidth = 7;
// About this many pixels between two ticks of the axis.
constexpr double kTickSpacing = 90;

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
    const auto y = [highY](bool level) { return level ? highY : highY + kSwing; };
    // The level at the window's start: the last change at or before it.
    bool level = changes.empty() ? true : changes.front().level;
    size_t i = 0;
    for (; i < changes.size() && changes[i].time <= in.from; ++i)
        level = changes[i].level;
    double x = 0;
    for (; i < changes.size() && changes[i].time < in.to; ++i) {
        if (changes[i].level == level)
            continue;
        const double at = waveformX(in, changes[i].time);
        lines.append(QLineF(x, y(level), at, y(level)));
        lines.append(QLineF(at, y(level), at, y(changes[i].level)));
        level = changes[i].level;
        x = at;
    }
    lines.append(QLineF(x, y(level), in.width, y(level)));
}

QRectF rowBox(double top, double left, double right)
{
    return QRectF(left, top, right - left, kRowHeight);
}

QRectF markBox(double top, double x)
{
    return QRectF(x - kMarkWidth / 2, top, kMarkWidth, kRowHeight);
}

bool visible(const QRectF &box, double width)
{
    return box.right() >= 0 && box.left() <= width;
}

void byteLabels(const BusEvent &event, const std::vector<nanoseconds> &rises, const std::vector<nanoseconds> &falls,
                const WaveformInput &in, QList<WaveLabel> &labels)
{
    const bool address = event.kind == BusEvent::Kind::Address;
    QString text = ByteToHex(event.value);
    if (address)
        text += (event.value & 1) ? QStringLiteral(" R") : QStringLiteral(" W");
    const WaveLabel::Kind kind = address ? WaveLabel::Kind::Address : WaveLabel::Kind::Data;

    // The byte ends with the fall after its ninth clock: its nine clocks are
    // the nine rises before that.
    const size_t before = size_t(std::lower_bound(rises.begin(), rises.end(), event.time) - rises.begin());
    if (before < 9) {
        labels.append({kind, markBox(kLabelsTop, waveformX(in, event.time)), text});
        return;
    }
    const auto fallAfter = [&](nanoseconds t) {
        const auto f = std::upper_bound(falls.begin(), falls.end(), t);
        return f == falls.end() ? event.time : *f;
    };
    const nanoseconds *clocks = &rises[before - 9];
    for (int bit = 0; bit < 8; ++bit) {
        const QRectF box = rowBox(kBitsTop, waveformX(in, clocks[bit]), waveformX(in, fallAfter(clocks[bit])));
        if (visible(box, in.width) && box.width() >= kMinDigitWidth)
            labels.append({WaveLabel::Kind::Bit, box, (event.value >> (7 - bit)) & 1 ? QStringLiteral("1") : QStringLiteral("0")});
    }
    const QRectF byte = rowBox(kLabelsTop, waveformX(in, clocks[0]), waveformX(in, fallAfter(clocks[7])));
    if (visible(byte, in.width))
        labels.append({kind, byte, text});
    const QRectF ack = rowBox(kLabelsTop, waveformX(in, clocks[8]), waveformX(in, event.time));
    if (visible(ack, in.width))
        labels.append({event.ack ? WaveLabel::Kind::Ack : WaveLabel::Kind::Nack, ack,
                       event.ack ? QStringLiteral("A") : QStringLiteral("N")});
}

QString tickText(nanoseconds sinceOrigin, int64_t step)
{
    int decimals = 0;
    for (int64_t s = step; s < 1000 && decimals < 3; s *= 10)
        ++decimals;
    return QLocale().toString(double(sinceOrigin.count()) / 1000.0, 'f', decimals) + QStringLiteral(" µs");
}

} // namespace

double waveformX(const WaveformInput &input, nanoseconds time)
{
    const double span = double(std::max<int64_t>(1, (input.to - input.from).count()));
    return double((time - input.from).count()) * input.width / span;
}

WaveformGeometry waveformGeometry(const WaveformInput &in)
{
    WaveformGeometry g;
    trace(in.sda, in, kSdaHigh, g.sda);
    trace(in.scl, in, kSclHigh, g.scl);

    const std::vector<nanoseconds> rises = edges(in.scl, true);
    const std::vector<nanoseconds> falls = edges(in.scl, false);
    for (const BusEvent &event : in.events) {
        const double x = waveformX(in, event.time);
        switch (event.kind) {
        case BusEvent::Kind::Start:
        case BusEvent::Kind::Restart:
        case BusEvent::Kind::Stop: {
            const QString text = event.kind == BusEvent::Kind::Start     ? QStringLiteral("S")
                                 : event.kind == BusEvent::Kind::Restart ? QStringLiteral("Sr")
                                                                         : QStringLiteral("P");
            const QRectF box = markBox(kLabelsTop, x);
            if (visible(box, in.width))
                g.labels.append({WaveLabel::Kind::Condition, box, text});
            break;
        }
        case BusEvent::Kind::Address:
        case BusEvent::Kind::Write:
        case BusEvent::Kind::Read:
            byteLabels(event, rises, falls, in, g.labels);
            break;
        case BusEvent::Kind::Partial: {
            const QString bits = transcriptBits(event.value, event.bits);
            const QRectF box = markBox(kLabelsTop, x);
            if (visible(box, in.width))
                g.labels.append({WaveLabel::Kind::Partial, box, bits + QStringLiteral("…")});
            break;
        }
        default:
            break;
        }
    }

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
    if (rises.size() < 2 || rises.back() == rises.front())
        return std::nullopt;
    return double(rises.size() - 1) * 1e9 / double((rises.back() - rises.front()).count());
}
