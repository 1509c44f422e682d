// The waveform's geometry without painting: the traces' edges at the
// recorded times, the labels over their bits, the short SCL phases, the
// measured frequency and the axis.

#include "monitor/waveformgeometry.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using std::chrono::nanoseconds;
using namespace WaveformRows;

// A byte clocked out from t0 on: each bit 5 us low, then `high` us high,
// MSB first, then the ninth clock with SDA as `ack`; SDA changes just after
// each fall. Returns the byte's event (at the fall ending the ninth clock).
struct Clocked {
    std::vector<LevelChange> sda, scl;
    nanoseconds t{0};
};

BusEvent clockByte(Clocked &c, uint8_t value, bool ack, BusEvent::Kind kind, int64_t highNs = 5000)
{
    for (int bit = 0; bit < 9; ++bit) {
        const bool level = bit < 8 ? ((value >> (7 - bit)) & 1) != 0 : !ack;
        c.sda.push_back({c.t + nanoseconds(1), level});
        c.t += nanoseconds(5000);
        c.scl.push_back({c.t, true});
        c.t += nanoseconds(highNs);
        c.scl.push_back({c.t, false});
    }
    BusEvent e;
    e.kind = kind;
    e.value = value;
    e.ack = ack;
    e.time = c.t;
    return e;
}

BusEvent event(BusEvent::Kind kind, nanoseconds time)
{
    BusEvent e;
    e.kind = kind;
    e.time = time;
    return e;
}

TEST(WaveformGeometry, TracesStepAtTheRecordedTimes)
{
    WaveformInput in;
    in.sda = {{nanoseconds(0), true}, {nanoseconds(2000), false}, {nanoseconds(6000), true}};
    in.scl = {{nanoseconds(0), true}, {nanoseconds(4000), false}, {nanoseconds(9000), true}};
    in.from = nanoseconds(1000);
    in.to = nanoseconds(11000);
    in.width = 100; // 100 ns a pixel

    const WaveformGeometry g = waveformGeometry(in);
    const double hi = kSdaHigh, lo = kSdaHigh + kSwing;
    EXPECT_EQ(g.sda, (QList<QLineF>{{0, hi, 10, hi}, {10, hi, 10, lo}, {10, lo, 50, lo}, {50, lo, 50, hi},
                                    {50, hi, 100, hi}}));
    const double shi = kSclHigh, slo = kSclHigh + kSwing;
    EXPECT_EQ(g.scl, (QList<QLineF>{{0, shi, 30, shi}, {30, shi, 30, slo}, {30, slo, 80, slo}, {80, slo, 80, shi},
                                    {80, shi, 100, shi}}));
}

TEST(WaveformGeometry, EveryLabelSitsOverItsBitsAsAnAnalyserWritesIt)
{
    Clocked c;
    c.sda.push_back({nanoseconds(0), true});
    c.scl.push_back({nanoseconds(0), true});
    c.t = nanoseconds(2000);
    c.sda.push_back({c.t, false}); // start
    const BusEvent start = event(BusEvent::Kind::Start, c.t);
    c.t += nanoseconds(3000);
    c.scl.push_back({c.t, false});
    const BusEvent address = clockByte(c, 0x9F, true, BusEvent::Kind::Address);
    const BusEvent data = clockByte(c, 0x16, false, BusEvent::Kind::Read);
    c.sda.push_back({c.t + nanoseconds(1), false});
    c.t += nanoseconds(5000);
    c.scl.push_back({c.t, true});
    c.t += nanoseconds(5000);
    c.sda.push_back({c.t, true});
    const BusEvent stop = event(BusEvent::Kind::Stop, c.t);

    WaveformInput in;
    in.sda = c.sda;
    in.scl = c.scl;
    in.events = {start, address, data, stop};
    in.from = nanoseconds(0);
    in.to = c.t + nanoseconds(1000);
    in.width = double(in.to.count()) / 100; // 100 ns a pixel
    const auto x = [](int64_t ns) { return double(ns) / 100; };

    const WaveformGeometry g = waveformGeometry(in);
    QList<WaveLabel> bits, others;
    for (const WaveLabel &l : g.labels)
        (l.kind == WaveLabel::Kind::Bit ? bits : others).append(l);

    // The address' first bit clock rises at 5 + 5 us and falls 5 us later.
    const int64_t firstRise = 10000;
    struct Expected {
        WaveLabel::Kind kind;
        double left, right;
        const char *text;
    } expected[] = {
        {WaveLabel::Kind::Condition, x(2000), x(5000), "S"}, // until SCL falls
        {WaveLabel::Kind::Address, x(firstRise), x(firstRise + 7 * 10000 + 5000), "9F R"},
        {WaveLabel::Kind::Ack, x(firstRise + 8 * 10000), x(address.time.count()), "A"},
        {WaveLabel::Kind::Data, x(address.time.count() + 5000), x(address.time.count() + 80000), "16"},
        {WaveLabel::Kind::Nack, x(address.time.count() + 85000), x(data.time.count()), "N"},
        {WaveLabel::Kind::Condition, x(stop.time.count() - 5000), x(stop.time.count()), "P"}, // since SCL rose
    };
    ASSERT_EQ(others.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(others[i].kind, expected[i].kind) << i;
        EXPECT_DOUBLE_EQ(others[i].box.left(), expected[i].left) << i;
        EXPECT_DOUBLE_EQ(others[i].box.right(), expected[i].right) << i;
        EXPECT_DOUBLE_EQ(others[i].box.top(), kLabelsTop) << i;
        EXPECT_EQ(others[i].text, QString::fromUtf8(expected[i].text)) << i;
    }
    // One digit over each data bit's high phase: 1001 1111, then 0001 0110.
    ASSERT_EQ(bits.size(), 16);
    QString digits;
    for (const WaveLabel &b : bits)
        digits += b.text;
    EXPECT_EQ(digits, "1001111100010110");
    EXPECT_DOUBLE_EQ(bits[0].box.left(), x(firstRise));
    EXPECT_DOUBLE_EQ(bits[0].box.right(), x(firstRise + 5000));
    EXPECT_DOUBLE_EQ(bits[0].box.top(), kBitsTop);

    // Zoomed out to 1 us a pixel the digits would touch: only the bytes stay.
    in.width = double(in.to.count()) / 1000;
    const WaveformGeometry far = waveformGeometry(in);
    EXPECT_EQ(far.labels.size(), others.size());
    for (const WaveLabel &l : far.labels)
        EXPECT_NE(l.kind, WaveLabel::Kind::Bit);
}

// A register read as the bus makes it, every phase 5.5 us: start, address,
// pointer, repeated start, address, two bytes, stop.
WaveformInput registerRead()
{
    constexpr int64_t kPhase = 5500;
    Clocked c;
    c.sda.push_back({nanoseconds(0), true});
    c.scl.push_back({nanoseconds(0), true});
    std::vector<BusEvent> events;
    const auto clock = [&](const std::vector<bool> &bits) {
        for (const bool bit : bits) {
            c.sda.push_back({c.t + nanoseconds(1), bit});
            c.t += nanoseconds(kPhase);
            c.scl.push_back({c.t, true});
            c.t += nanoseconds(kPhase);
            c.scl.push_back({c.t, false});
        }
    };
    const auto byte = [&](uint8_t value, bool ack, BusEvent::Kind kind) {
        std::vector<bool> bits;
        for (int i = 7; i >= 0; --i)
            bits.push_back(((value >> i) & 1) != 0);
        bits.push_back(!ack);
        clock(bits);
        BusEvent e = event(kind, c.t);
        e.value = value;
        e.ack = ack;
        events.push_back(e);
    };
    c.t = nanoseconds(20000);
    c.sda.push_back({c.t, false});
    events.push_back(event(BusEvent::Kind::Start, c.t));
    c.t += nanoseconds(kPhase);
    c.scl.push_back({c.t, false});
    byte(0x9E, true, BusEvent::Kind::Address);
    byte(0x00, true, BusEvent::Kind::Write);
    // Repeated start: SDA up, SCL up, SDA down, SCL down.
    c.sda.push_back({c.t + nanoseconds(1), true});
    c.t += nanoseconds(kPhase);
    c.scl.push_back({c.t, true});
    c.t += nanoseconds(kPhase);
    c.sda.push_back({c.t, false});
    events.push_back(event(BusEvent::Kind::Restart, c.t));
    c.t += nanoseconds(kPhase);
    c.scl.push_back({c.t, false});
    byte(0x9F, true, BusEvent::Kind::Address);
    byte(0x16, true, BusEvent::Kind::Read);
    byte(0x80, false, BusEvent::Kind::Read);
    c.sda.push_back({c.t + nanoseconds(1), false});
    c.t += nanoseconds(kPhase);
    c.scl.push_back({c.t, true});
    c.t += nanoseconds(kPhase);
    c.sda.push_back({c.t, true});
    events.push_back(event(BusEvent::Kind::Stop, c.t));

    WaveformInput in;
    in.sda = c.sda;
    in.scl = c.scl;
    in.events = events;
    in.from = nanoseconds(0);
    in.to = c.t + nanoseconds(20000);
    return in;
}

TEST(WaveformGeometry, LabelsNeverOverlapAndShortenOrStayEmptyWhenZoomedOut)
{
    // The transfer lasts about 0.55 ms: at 300 pixels (the monitor's
    // waveform at the window's default size) about 2 us a pixel.
    const struct Case {
        double width;
        const char *texts; // the label row, "_" for a span without its text
    } cases[] = {
        {3000, "S 9E W A 00 A Sr 9F R A 16 A 80 N P"},
        {800, "S 9E W A 00 A Sr 9F R A 16 A 80 N P"},
        // The acknowledges grow beside their clock; where a condition
        // needs the room, it takes it.
        {300, "S 9E W A 00 Sr 9F R A 16 A 80 _ P"},
        // "9E W" shortens; the stop grows over the last acknowledge.
        {150, "S 9E _ 00 _ _ 9F _ 16 _ 80 P"},
        // Only the spans are marked.
        {40, "_ _ _ _ _ _ _ _ _ _ _ _ _"},
    };
    for (const Case &k : cases) {
        WaveformInput in = registerRead();
        in.width = k.width;
        const WaveformGeometry g = waveformGeometry(in);
        QStringList texts;
        const WaveLabel *previous = nullptr;
        for (const WaveLabel &l : g.labels) {
            if (l.kind == WaveLabel::Kind::Bit)
                continue;
            texts << (l.text.isEmpty() ? QStringLiteral("_") : l.text);
            EXPECT_LE(kDefaultCharWidth * double(l.text.size()) + 2 * kLabelPadding * !l.text.isEmpty(), l.box.width() + 1e-9)
                << k.width << " " << l.text.toStdString();
            if (previous) {
                EXPECT_LE(previous->box.right(), l.box.left() + 1e-9) << k.width << " " << l.text.toStdString();
            }
            previous = &l;
        }
        EXPECT_EQ(texts.join(QLatin1Char(' ')), QString::fromUtf8(k.texts)) << k.width;
    }
}

TEST(WaveformGeometry, PhasesBelowTheStandardModeMinimumsAreMarked)
{
    struct Case {
        int64_t low, high; // ns of each SCL phase
        std::vector<bool> shortHigh; // the short phases found, high or low, in order
    } cases[] = {
        {4700, 4000, {}},                    // exactly the minimums
        {4699, 4000, {false, false}},        // low a nanosecond short (two whole low phases)
        {5000, 3999, {true, true}},          // high too short
        {1000, 1000, {false, true, false, true}},
    };
    for (const Case &k : cases) {
        // Two clocks: high, low, high, low, high (the ends open).
        std::vector<LevelChange> scl{{nanoseconds(0), true}};
        int64_t t = 10000;
        for (int i = 0; i < 2; ++i) {
            scl.push_back({nanoseconds(t), false});
            t += k.low;
            scl.push_back({nanoseconds(t), true});
            t += k.high;
        }
        scl.push_back({nanoseconds(t), false});
        std::vector<bool> found;
        for (const SclPhase &p : shortSclPhases(scl))
            found.push_back(p.high);
        EXPECT_EQ(found, k.shortHigh) << k.low << "/" << k.high;

        WaveformInput in;
        in.scl = scl;
        in.from = nanoseconds(0);
        in.to = nanoseconds(t + 1000);
        in.width = double(in.to.count()) / 10;
        const WaveformGeometry g = waveformGeometry(in);
        ASSERT_EQ(g.shortPhases.size(), qsizetype(k.shortHigh.size()));
        if (!g.shortPhases.isEmpty()) {
            // From the first fall (10 us) or the first rise after it.
            const double first = k.shortHigh[0] ? double(10000 + k.low) / 10 : 1000;
            EXPECT_DOUBLE_EQ(g.shortPhases[0].left(), first);
            EXPECT_LE(g.shortPhases[0].top(), kSclHigh);
            EXPECT_GE(g.shortPhases[0].bottom(), kSclHigh + kSwing);
        }
    }
}

TEST(WaveformGeometry, FrequencyFromTheRisingEdgesOfTheSelection)
{
    // Rising edges every 10 us: 100 kHz; fewer than two rises: none.
    std::vector<LevelChange> scl{{nanoseconds(0), false}};
    for (int i = 1; i <= 10; ++i) {
        scl.push_back({nanoseconds(i * 10000), true});
        scl.push_back({nanoseconds(i * 10000 + 5000), false});
    }
    EXPECT_DOUBLE_EQ(*sclFrequency(scl, nanoseconds(0), nanoseconds(200000)), 100000.0);
    EXPECT_DOUBLE_EQ(*sclFrequency(scl, nanoseconds(30000), nanoseconds(50000)), 100000.0);
    EXPECT_FALSE(sclFrequency(scl, nanoseconds(30000), nanoseconds(35000)));
}

TEST(WaveformGeometry, AxisTicksAtRoundMicroseconds)
{
    QLocale::setDefault(QLocale::German);
    WaveformInput in;
    in.origin = nanoseconds(1000000);
    in.from = in.origin - nanoseconds(5000);
    in.to = in.origin + nanoseconds(45000);
    in.width = 500; // 50 us on 500 px: a tick every 10 us
    const WaveformGeometry g = waveformGeometry(in);
    EXPECT_EQ(g.ticks, (QList<WaveTick>{{50, "0 µs"}, {150, "10 µs"}, {250, "20 µs"}, {350, "30 µs"},
                                        {450, "40 µs"}}));
    in.to = in.origin + nanoseconds(500);
    in.from = in.origin;
    const WaveformGeometry fine = waveformGeometry(in);
    ASSERT_GE(fine.ticks.size(), 2);
    EXPECT_EQ(fine.ticks[1].text, "0,1 µs");
    QLocale::setDefault(QLocale::c());
}

} // namespace
