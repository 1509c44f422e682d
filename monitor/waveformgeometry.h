#pragma once
// The geometry of the bus monitor's waveform, without any painting: the
// recorded levels of SDA and SCL and the decoder's events in a time window
// become the lines of the two traces, the labels written above the bits as a
// logic analyser writes them, the SCL phases shorter than the I2C
// standard-mode minimums, and the time axis. WaveformView paints exactly
// these; tests check them directly.
//
// x runs from 0 (the window's start) to the given width (its end); y
// downwards: the label rows on top, then SDA, then SCL, then the axis.
//
// Each label belongs to a span of the clock: a byte to its eight clocks, an
// acknowledge to the ninth, a start to the time until SCL falls, a stop to
// the time since SCL rose. Spans never overlap, and neither do the labels:
// a text too wide for its span takes room beside it where no label of more
// weight lies (bytes first, then conditions, then acknowledges), shortens
// ("9E W" to "9E"), or is left out, its span still marked.

#include "bus/adapter.h"
#include "capture/busevent.h"
#include "capture/busrecorder.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// The rows, top to bottom, in pixels.
namespace WaveformRows {
inline constexpr double kBitsTop = 0;      // one digit per data bit, where there is room
inline constexpr double kLabelsTop = 14;   // S, Sr, P, bytes, A, N
inline constexpr double kRowHeight = 14;
inline constexpr double kSdaHigh = 36;     // y of SDA high; low is kSwing lower
inline constexpr double kSclHigh = 72;
inline constexpr double kSwing = 20;
inline constexpr double kAxis = 100;       // the time axis' line
inline constexpr double kHeight = 120;     // everything, tick texts included
} // namespace WaveformRows

using TextWidth = std::function<double(const QString &)>;

struct WaveformInput {
    std::vector<LevelChange> sda;  // in time order; a change before `from` gives the level there
    std::vector<LevelChange> scl;
    std::vector<BusEvent> events;  // in time order
    std::chrono::nanoseconds from{0};
    std::chrono::nanoseconds to{1};
    std::chrono::nanoseconds origin{0}; // the axis' 0 µs
    double width = 100;
    // The width of a label's text as painted, in pixels; empty:
    // kDefaultCharWidth a character.
    TextWidth textWidth;
};

inline constexpr double kDefaultCharWidth = 6;
// Room kept free on each side of a label's text.
inline constexpr double kLabelPadding = 1;

struct WaveLabel {
    enum class Kind { Bit, Condition, Address, Data, Ack, Nack, Partial };
    Kind kind;
    QRectF box;   // where the text is centred
    QString text; // "S", "Sr", "P", "9E W", "16", "A", "N", "1", "0", "101…"; empty: no room
    friend bool operator==(const WaveLabel &, const WaveLabel &) = default;
};

struct WaveTick {
    double x;
    QString text; // "25 µs"
    friend bool operator==(const WaveTick &, const WaveTick &) = default;
};

struct WaveformGeometry {
    QList<QLineF> sda;
    QList<QLineF> scl;
    QList<WaveLabel> labels;
    QList<QRectF> shortPhases; // over the SCL trace
    QList<WaveTick> ticks;
};

WaveformGeometry waveformGeometry(const WaveformInput &input);

// The x of a time in the window (not clipped).
double waveformX(const WaveformInput &input, std::chrono::nanoseconds time);

// SCL phases (between two recorded edges) shorter than the standard-mode
// minimums (BusTiming::sclLow when low, sclHigh when high), as [begin, end] times, of the changes given.
struct SclPhase {
    std::chrono::nanoseconds begin;
    std::chrono::nanoseconds end;
    bool high;
    friend bool operator==(const SclPhase &, const SclPhase &) = default;
};
std::vector<SclPhase> shortSclPhases(const std::vector<LevelChange> &scl);

// Rising edges of SCL between from and to, counted per second over the span
// from the first to the last of them; none with fewer than two edges.
std::optional<double> sclFrequency(const std::vector<LevelChange> &scl, std::chrono::nanoseconds from,
                                   std::chrono::nanoseconds to);
