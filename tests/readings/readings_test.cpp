// Readings over time without a widget: the CSV lines in both locales, the
// ring's bound, the segments a plot draws and the value axis around them.

#include "readings/readings.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

using namespace readings;

namespace {

// The default locale for one test, the one before restored after it.
class LocaleScope {
public:
    // The member initialiser runs before the constructor body, so m_previous holds the default
    // that was in force before setDefault replaces it. Swapping the two steps would save the new
    // locale and restore nothing.
    explicit LocaleScope(const QLocale &locale) : m_previous(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kEnglish(QLocale::C);

// A local wall-clock moment, whatever the machine's zone.
qint64 at(int hour, int minute, int second, int msec)
{
    // Without a zone argument QDateTime takes the date and time as local time. The expected CSV
    // texts can therefore spell out the same wall clock, 14:03:07.250 for at(14, 3, 7, 250), on a
    // machine in any zone.
    return QDateTime(QDate(2026, 12, 25), QTime(hour, minute, second, msec)).toMSecsSinceEpoch();
}

// An empty optional stands for a reading that failed at that moment; its time is still kept.
TemperatureReading temperature(qint64 msecs, std::optional<double> degrees)
{
    return {msecs, degrees};
}

InputsReading inputs(qint64 msecs, std::optional<InputCodes> codes)
{
    return {msecs, codes};
}

} // namespace

TEST(Readings, TemperatureLinesInBothLocales)
{
    // Only the decimal separator follows the locale: the time keeps its three millisecond digits
    // in both, and a whole value such as 25 gets no decimals. Fields are separated by semicolons,
    // so the German "25,5" stays one field.
    const struct {
        TemperatureReading reading;
        const char *german;
        const char *english;
    } cases[] = {
        {temperature(at(14, 3, 7, 250), 25.5), "2026-12-25T14:03:07.250;25,5\r\n", "2026-12-25T14:03:07.250;25.5\r\n"},
        {temperature(at(0, 0, 0, 0), 25), "2026-12-25T00:00:00.000;25\r\n", "2026-12-25T00:00:00.000;25\r\n"},
        {temperature(at(9, 5, 1, 7), -0.5), "2026-12-25T09:05:01.007;-0,5\r\n", "2026-12-25T09:05:01.007;-0.5\r\n"},
        {temperature(at(23, 59, 59, 999), 0), "2026-12-25T23:59:59.999;0\r\n", "2026-12-25T23:59:59.999;0\r\n"},
        {temperature(at(12, 0, 0, 1), -55), "2026-12-25T12:00:00.001;-55\r\n", "2026-12-25T12:00:00.001;-55\r\n"},
        {temperature(at(12, 0, 1, 0), 127.5), "2026-12-25T12:00:01.000;127,5\r\n", "2026-12-25T12:00:01.000;127.5\r\n"},
        // A failed reading keeps its line, with the value empty.
        {temperature(at(12, 0, 2, 0), std::nullopt), "2026-12-25T12:00:02.000;\r\n", "2026-12-25T12:00:02.000;\r\n"},
    };
    for (const bool german : {true, false}) {
        const LocaleScope locale(german ? kGerman : kEnglish);
        EXPECT_EQ(TemperatureReading::csvHeader(), QStringLiteral("Zeit;Temperatur in Grad Celsius\r\n"));
        for (const auto &c : cases)
            EXPECT_EQ(c.reading.csvLine(), QString::fromLatin1(german ? c.german : c.english));
    }
}

TEST(Readings, InputLinesInBothLocales)
{
    // Codes are whole numbers, so one expected text serves both locales. A failed reading still
    // writes its four separators, which keeps five fields in the line and the columns aligned with
    // the header.
    const struct {
        InputsReading reading;
        const char *line;
    } cases[] = {
        {inputs(at(14, 3, 7, 250), InputCodes{128, 127, 0, 255}), "2026-12-25T14:03:07.250;128;127;0;255\r\n"},
        {inputs(at(14, 3, 8, 250), InputCodes{0, 0, 0, 0}), "2026-12-25T14:03:08.250;0;0;0;0\r\n"},
        {inputs(at(14, 3, 9, 250), std::nullopt), "2026-12-25T14:03:09.250;;;;\r\n"},
    };
    for (const QLocale &l : {kGerman, kEnglish}) {
        const LocaleScope locale(l);
        EXPECT_EQ(InputsReading::csvHeader(), QStringLiteral("Zeit;AI1;AI2;AI3;AI4\r\n"));
        for (const auto &c : cases)
            EXPECT_EQ(c.reading.csvLine(), QString::fromLatin1(c.line));
    }
}

TEST(Readings, CsvTextIsTheHeaderAndALinePerReading)
{
    // The locale is fixed because the expected bytes contain a decimal comma; under the machine's
    // own default 21.5 might print with a point.
    const LocaleScope locale(kGerman);
    History<TemperatureReading> history;
    EXPECT_EQ(csvText(history), QByteArray("Zeit;Temperatur in Grad Celsius\r\n"));
    history.append(temperature(at(8, 0, 0, 0), 21.5));
    history.append(temperature(at(8, 0, 1, 0), std::nullopt));
    history.append(temperature(at(8, 0, 2, 0), 22));
    EXPECT_EQ(csvText(history), QByteArray("Zeit;Temperatur in Grad Celsius\r\n"
                                           "2026-12-25T08:00:00.000;21,5\r\n"
                                           "2026-12-25T08:00:01.000;\r\n"
                                           "2026-12-25T08:00:02.000;22\r\n"));
}

TEST(Readings, TheRingKeepsTheLastReadingsInOrder)
{
    EXPECT_EQ(History<TemperatureReading>().capacity(), 86400);
    // A capacity of 3 makes seven appends overwrite old readings more than once, which the default
    // capacity would need far more readings to do.
    History<TemperatureReading> history(3);
    for (int i = 1; i <= 7; ++i) {
        history.append(temperature(i * 1000, i));
        // At i = 2 the ring holds 1 and 2, so its size is 2 and index 0 is 1. At i = 5 it holds 3,
        // 4 and 5: size 3, index 0 is 5 - 2 = 3. The assertion ends the test before a wrong size
        // can lead to a bad index.
        ASSERT_EQ(history.size(), std::min(i, 3));
        EXPECT_EQ(history.last().degrees, i);
        EXPECT_EQ(history[0].degrees, std::max(1, i - 2));
    }
    // Times 5000, 6000 and 7000 are kept.
    const struct {
        // indexFrom gives the first reading at or after the time: 5000 finds index 0, 5001 already
        // index 1. A time past the last reading gives the size, 3, which works as an end index.
        qint64 from;
        qsizetype index;
    } cases[] = {{0, 0}, {5000, 0}, {5001, 1}, {6000, 1}, {7000, 2}, {7001, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(history.indexFrom(c.from), c.index) << c.from;
    // Seven appends leave the ring's start somewhere inside its storage. After clear the next
    // reading must be index 0 again.
    history.clear();
    EXPECT_TRUE(history.isEmpty());
    history.append(temperature(9000, 9));
    EXPECT_EQ(history[0].degrees, 9);
}

TEST(Readings, FailedReadingsSplitTheSegments)
{
    History<TemperatureReading> history;
    // The position in the array is the time in seconds, so the failures lie at 2000, 4000 and 5000
    // ms. Two failures in a row make one gap, not an empty segment between two gaps.
    const std::optional<double> values[] = {20, 20.5, std::nullopt, 21, std::nullopt, std::nullopt, 22, 22.5, 23};
    for (int i = 0; i < int(std::size(values)); ++i)
        history.append(temperature(1000 * i, values[i]));
    // Only the window's start is given here, so every reading from time 0 on is taken and none are
    // thinned out.
    const std::vector<Segment> all = temperatureSegments(history, {0});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (Segment{{0, 20}, {1000, 20.5}}));
    EXPECT_EQ(all[1], (Segment{{3000, 21}}));
    EXPECT_EQ(all[2], (Segment{{6000, 22}, {7000, 22.5}, {8000, 23}}));
    // Only what the window shows.
    EXPECT_EQ(temperatureSegments(history, {7000}), (std::vector<Segment>{{{7000, 22.5}, {8000, 23}}}));
    // The last reading is at 8000. A window starting after it gives no segments at all rather than
    // one without points.
    EXPECT_TRUE(temperatureSegments(history, {9000}).empty());
}

TEST(Readings, AWideWindowKeepsEachColumnsLowestAndHighest)
{
    History<TemperatureReading> history;
    // Ten readings a column: a rise in the first, a spike each way in the
    // second, a failed reading in the third. Each column keeps its lowest
    // and highest point; the failure, narrower than a column, is bridged.
    const double values[] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29,  //
                             25, 25, 25, 40, 25, 25, 10, 25, 25, 25,  //
                             25, 25, -1, 26, 26, 26, 26, 26, 26, 26};
    // A negative number in the table marks a failed reading, here the -1 at 22000 ms.
    for (int i = 0; i < 30; ++i)
        history.append(temperature(1000 * i, values[i] < 0 ? std::nullopt : std::optional<double>(values[i])));
    // Thirty seconds over 3 columns are 10000 ms each. Points stay in time order, so the second
    // column gives 40 at 13000 before 10 at 16000. Among equal values the first is kept: 26 at
    // 23000, not one of the later ones.
    EXPECT_EQ(temperatureSegments(history, {0, 30000, 3}),
              (std::vector<Segment>{{{0, 20}, {9000, 29}, {13000, 40}, {16000, 10}, {20000, 25}, {23000, 26}}}));
    // A gap as wide as a column stays a gap.
    EXPECT_EQ(temperatureSegments(history, {0, 30000, 30}).size(), 2u);
    // Without columns, or as many as readings, every reading.
    EXPECT_EQ(temperatureSegments(history, {0, 30000, 30}), temperatureSegments(history, {0}));
}

TEST(Readings, InputSegmentsAreRawCodesPerInput)
{
    History<InputsReading> history;
    history.append(inputs(0, InputCodes{1, 2, 3, 4}));
    history.append(inputs(1000, std::nullopt));
    history.append(inputs(2000, InputCodes{255, 254, 253, 252}));
    // The four codes differ in both readings, so a mixed-up input would show: input 2 gives 3 at
    // time 0 and 253 at 2000. The failure at 1000 splits them into two segments of one point.
    for (int input = 0; input < 4; ++input)
        EXPECT_EQ(inputSegments(history, {0}, input),
                  (std::vector<Segment>{{{0, double(1 + input)}}, {{2000, double(255 - input)}}}));
}

TEST(Readings, TheWindowStartsAtTheFirstReadingAndGrowsToTheSpan)
{
    // The two times lie far apart, so a window that wrongly started from now although readings
    // exist would be noticed.
    const qint64 now = 1000000, first = 5000000;
    const struct {
        std::vector<qint64> after; // readings, ms after the first
        qint64 span;
        std::pair<qint64, qint64> window;
    } cases[] = {
        {{}, 600000, {now, now + 60000}},           // none yet: the least window from now
        {{0}, 600000, {first, first + 60000}},     // one: at the left edge
        {{0, 1000}, 30000, {first, first + 30000}}, // a span below the least window
        {{0, 90000}, 600000, {first, first + 90000}},
        {{0, 600000}, 600000, {first, first + 600000}},
        {{0, 700000}, 600000, {first + 100000, first + 700000}}, // full: follows the last
    };
    // The window is at least 60000 ms wide, or the span if that is shorter, and at most the span.
    // With the last reading at 700000 and a span of 600000 the left edge moves to 100000 after the
    // first reading.
    for (const auto &c : cases) {
        History<TemperatureReading> history;
        for (const qint64 t : c.after)
            history.append(temperature(first + t, 20));
        EXPECT_EQ(timeWindow(history, c.span, now), c.window) << c.after.size() << " readings, span " << c.span;
    }
}

TEST(Readings, ValueRangeHoldsTheReadingsAndTheThresholds)
{
    // Used only when there are neither points nor extra values; thresholds alone already make a
    // range of their own.
    const std::pair<double, double> fallback{0, 30};
    const struct {
        std::vector<Segment> segments;
        std::vector<double> extra;
        std::pair<double, double> range;
    } cases[] = {
        {{}, {}, fallback},
        {{{{0, 25}}}, {}, {24, 26}},
        {{{{0, 25.5}, {1, 24.5}}}, {}, {23, 27}},
        {{{{0, 25}}, {{5, -3.5}}}, {80, 75}, {-5, 81}},
        {{}, {80, 75}, {74, 81}},
    };
    // The margin of 1 is added on both sides and the result is widened to whole numbers. Values
    // from 24.5 to 25.5 become 23.5 to 26.5 and then 23 to 27; -3.5 with a threshold of 80 gives
    // -5 to 81.
    for (const auto &c : cases)
        EXPECT_EQ(valueRange(c.segments, c.extra, 1, fallback), c.range);
}

TEST(Readings, TickIntervalsAreRoundNumbers)
{
    // The step is the smallest of 1, 2 or 5 times a power of ten that cuts the range into at most
    // the given number of intervals. For -5 to 81 a step of 10 would need 8.6, more than 6, so it
    // becomes 20 with 4.3. A range without width gets 1.
    const struct {
        double low, high;
        int most;
        double step;
    } cases[] = {
        {24, 26, 6, 0.5}, {23, 81, 6, 10}, {0, 255, 6, 50}, {0, 5, 5, 1},  {0, 4.98, 6, 1},
        {-5, 81, 6, 20},  {0, 1, 6, 0.2},  {0, 30, 6, 5},   {20, 20, 6, 1}, {0, 0.001, 4, 0.0005},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(tickInterval(c.low, c.high, c.most), c.step) << c.low << ' ' << c.high;

    // A label needs just enough decimals to write its step exactly: none for 10, two for 0.05,
    // four for 0.0005.
    const struct {
        double step;
        int decimals;
    } labels[] = {{50, 0}, {10, 0}, {1, 0}, {0.5, 1}, {0.2, 1}, {0.1, 1}, {0.05, 2}, {0.01, 2}, {0.0005, 4}};
    for (const auto &l : labels)
        EXPECT_EQ(tickDecimals(l.step), l.decimals) << l.step;
}
