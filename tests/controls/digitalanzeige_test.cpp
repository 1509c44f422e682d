// The seven-segment readout as a widget: its properties, the parsing of
// Value, the overflow and the bitmap it paints.

#include "controls/digitalanzeige.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

// Readable failure messages for texts.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QColor kRed(255, 0, 0);
const QColor kOff(70, 0, 0);
const QColor kBlack(0, 0, 0);

QString degrees(const char *text)
{
    return QString::fromUtf8(text);
}

// The cells as they appear in the bitmap, read back from the colour of each
// element's first pixel: the character whose segments are lit (a blank for
// none, "?" for a pattern of no character), followed by "." for the lower
// point, "#" for the upper one and ":" for both.
QString shown(const TDigitalanzeige &readout)
{
    static const char kCandidates[] = " -0123456789ABCDEF\xB0";
    const QRgb lit = readout.Color().rgb();
    QString text;
    for (int k = 0; k < readout.Digits(); ++k) {
        const QList<CellStroke> strokes = cellStrokes(k, '8', 0, readout.Scale(), 0);
        bool on[kElementCount] = {};
        for (int e = 0; e < kElementCount; ++e) {
            const auto first = std::find_if(strokes.begin(), strokes.end(),
                                            [e](const CellStroke &s) { return s.element == Element(e); });
            on[e] = readout.image().pixel(int(first->line.x1), int(first->line.y1)) == lit;
        }
        QChar character = u'?';
        for (const char *c = kCandidates; *c; ++c) {
            bool same = true;
            for (int e = 0; e < 7; ++e)
                same = same && elementLit(Element(e), uint8_t(*c), 0) == on[e];
            if (same) {
                character = QChar(uchar(*c));
                break;
            }
        }
        text += character;
        const bool lower = on[int(Element::LowerPoint)];
        const bool upper = on[int(Element::UpperPoint)];
        if (lower && upper)
            text += u':';
        else if (lower)
            text += u'.';
        else if (upper)
            text += u'#';
    }
    return text;
}

// The bitmap drawn independently from the stroke lists: background, then
// every cell's horizontal and vertical strokes in order, end points left
// out. Valid for Angel 0, where every stroke is one or the other.
QImage expectedImage(const TDigitalanzeige &readout, const QString &cells, const QList<int> &marks)
{
    QImage image(readoutSize(readout.Scale(), readout.Digits()), QImage::Format_RGB32);
    image.fill(readout.Background());
    for (int k = 0; k < readout.Digits(); ++k) {
        const uint8_t character = uint8_t(cells[k].unicode());
        for (const CellStroke &s : cellStrokes(k, character, marks[k], readout.Scale(), 0)) {
            const QRgb rgb = (s.lit ? readout.Color() : readout.OFFColor()).rgb();
            const StrokeLine &l = s.line;
            EXPECT_TRUE(l.x1 == l.x2 || l.y1 == l.y2);
            for (int64_t x = l.x1, y = l.y1; x != l.x2 || y != l.y2;
                 x += (l.x2 > x) - (l.x2 < x), y += (l.y2 > y) - (l.y2 < y))
                image.setPixel(int(x), int(y), rgb);
        }
    }
    return image;
}

// The readouts the pages create, with their design values in the order the
// pages give them.
void design(TDigitalanzeige &readout, const QString &value, double scale, int digits)
{
    readout.setValue(value);
    readout.setBackground(kBlack);
    readout.setScale(scale);
    readout.setAngel(0);
    readout.setColor(kRed);
    readout.setOFFColor(kOff);
    readout.setDigits(digits);
}

TEST(Digitalanzeige, ConstructedShowsOneZeroAtScaleThree)
{
    TDigitalanzeige readout;
    EXPECT_EQ(readout.Value(), "0");
    EXPECT_EQ(readout.Background(), kBlack);
    EXPECT_EQ(readout.Scale(), 3.0);
    EXPECT_EQ(readout.Angel(), 0);
    EXPECT_EQ(readout.Color(), kRed);
    EXPECT_EQ(readout.OFFColor(), kOff);
    EXPECT_EQ(readout.Digits(), 1);
    EXPECT_EQ(readout.Error(), 0);
    EXPECT_EQ(readout.image().size(), QSize(106, 150));
    EXPECT_EQ(readout.size(), QSize(106, 150));
    EXPECT_EQ(shown(readout), "0");
}

TEST(Digitalanzeige, PropertiesCarryTheirNames)
{
    TDigitalanzeige readout;
    EXPECT_TRUE(readout.setProperty("Digits", 4));
    EXPECT_TRUE(readout.setProperty("Value", QStringLiteral("12.5")));
    EXPECT_TRUE(readout.setProperty("Scale", 1.0));
    EXPECT_TRUE(readout.setProperty("Color", QColor(0, 255, 0)));
    EXPECT_TRUE(readout.setProperty("OFFColor", QColor(0, 40, 0)));
    EXPECT_TRUE(readout.setProperty("Background", QColor(0, 0, 255)));
    EXPECT_TRUE(readout.setProperty("Angel", 1));
    EXPECT_EQ(readout.property("Value").toString(), "12.5");
    EXPECT_EQ(readout.property("Digits").toInt(), 4);
    EXPECT_EQ(readout.property("Scale").toDouble(), 1.0);
    EXPECT_EQ(readout.property("Angel").toInt(), 1);
    EXPECT_EQ(readout.property("Color").value<QColor>(), QColor(0, 255, 0));
    EXPECT_EQ(readout.property("OFFColor").value<QColor>(), QColor(0, 40, 0));
    EXPECT_EQ(readout.property("Background").value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(readout.property("Error").toInt(), 0);
    EXPECT_FALSE(readout.setProperty("Error", 2)); // read only
    EXPECT_EQ(readout.Error(), 0);
}

TEST(Digitalanzeige, TheReadoutsOfThePages)
{
    TDigitalanzeige adda;
    design(adda, "0", 1, 3);
    EXPECT_EQ(adda.image().size(), QSize(114, 54));
    EXPECT_EQ(shown(adda), "  0");

    TDigitalanzeige temperature;
    design(temperature, "E", 3, 6);
    EXPECT_EQ(temperature.image().size(), QSize(636, 150));
    EXPECT_EQ(temperature.size(), QSize(636, 150));
    EXPECT_EQ(shown(temperature), "     E");
}

TEST(Digitalanzeige, ParsingOfValue)
{
    struct Case {
        int digits;
        QString value;
        QString shows;
        int error;
        QString readsBack;
    } cases[] = {
        {4, "12.5", " 12.5", 0, "12.5"},
        {4, "12:34", "12:34", 0, "12:34"},
        {3, "12#", " 12#", 0, "12#"},
        {6, degrees("23,5°C"), degrees(" 23.5°C"), 0, degrees("23,5°C")},
        {6, degrees("127.5°C"), degrees("127.5°C"), 0, degrees("127.5°C")},
        // The comma is a separator like the point, so German readings of
        // six digits fit six cells.
        {6, degrees("127,5°C"), degrees("127.5°C"), 0, degrees("127,5°C")},
        {6, degrees("100,5°C"), degrees("100.5°C"), 0, degrees("100,5°C")},
        {6, degrees("-12,5°C"), degrees("-12.5°C"), 0, degrees("-12,5°C")},
        {2, "1,,,2", "1.2", 0, "1,,,2"},
        {2, "1,", " 1.", 0, "1,"},
        // Of several separators in a row the leftmost wins.
        {3, "1:.2", " 1:2", 0, "1:.2"},
        {3, "1.:2", " 1.2", 0, "1.:2"},
        // Characters outside the set are skipped but take a position.
        {2, "1x", " 1", 2, "1x"},
        {2, "x1", " 1", 0, "x1"},
        {4, "AbCd", "  AC", 2, "AbCd"},
        {2, QString::fromUtf8("1€"), " 1", 2, QString::fromUtf8("1€")},
        {2, QString::fromUtf8("\U0001F600" "1"), " 1", 0, QString::fromUtf8("\U0001F600" "1")},
        // A leading point marks a cell that is then blanked.
        {3, ".5", "  5", 0, ".5"},
        {3, "", "   ", 0, ""},
        {3, "-", "  -", 0, "-"},
        // More positions than cells: "E" in the last cell.
        {6, "1234567", "     E", 1, "E"},
        {2, "1x2", " E", 1, "E"},
        {1, "12", "E", 1, "E"},
        {10, "1234567890", "1234567890", 0, "1234567890"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value.toStdString() << " in " << c.digits << " cells");
        TDigitalanzeige readout;
        readout.setDigits(c.digits);
        readout.setValue(c.value);
        EXPECT_EQ(shown(readout), c.shows);
        EXPECT_EQ(readout.Error(), c.error);
        EXPECT_EQ(readout.Value(), c.readsBack);
    }
}

TEST(Digitalanzeige, NewValueClearsTheOldMarks)
{
    TDigitalanzeige readout;
    readout.setDigits(3);
    readout.setValue("1.23");
    EXPECT_EQ(shown(readout), "1.23");
    readout.setValue("456");
    EXPECT_EQ(shown(readout), "456");
}

TEST(Digitalanzeige, FewerDigitsOverflowAndTheTextIsLost)
{
    TDigitalanzeige readout;
    readout.setDigits(3);
    readout.setValue("123");
    readout.setDigits(2);
    EXPECT_EQ(readout.Value(), "E");
    EXPECT_EQ(readout.Error(), 1);
    EXPECT_EQ(shown(readout), " E");
    readout.setDigits(3);
    EXPECT_EQ(readout.Value(), "E");
    EXPECT_EQ(readout.Error(), 0);
    EXPECT_EQ(shown(readout), "  E");
}

TEST(Digitalanzeige, MoreDigitsParseTheTextAgain)
{
    TDigitalanzeige readout;
    readout.setValue(degrees("23,5°C")); // one cell: overflow
    EXPECT_EQ(readout.Value(), "E");
    readout.setValue("x");
    readout.setDigits(4);
    EXPECT_EQ(readout.Value(), "x");
    EXPECT_EQ(readout.Error(), 2);
    EXPECT_EQ(shown(readout), "    ");
}

TEST(Digitalanzeige, RepaintsPerAssignment)
{
    struct Case {
        const char *what;
        std::function<void(TDigitalanzeige &)> assign;
        int repaints;
    } cases[] = {
        {"same text", [](TDigitalanzeige &r) { r.setValue("12"); }, 0},
        {"new text", [](TDigitalanzeige &r) { r.setValue("21"); }, 1},
        {"overflowing text", [](TDigitalanzeige &r) { r.setValue("1234"); }, 2},
        {"same colour", [](TDigitalanzeige &r) { r.setColor(r.Color()); }, 1},
        {"same background", [](TDigitalanzeige &r) { r.setBackground(r.Background()); }, 1},
        {"same off colour", [](TDigitalanzeige &r) { r.setOFFColor(r.OFFColor()); }, 1},
        {"same slant", [](TDigitalanzeige &r) { r.setAngel(r.Angel()); }, 1},
        {"scale", [](TDigitalanzeige &r) { r.setScale(2); }, 1},
        {"digits", [](TDigitalanzeige &r) { r.setDigits(4); }, 3},
        {"digits that overflow", [](TDigitalanzeige &r) { r.setDigits(1); }, 4},
        {"digits 0", [](TDigitalanzeige &r) { r.setDigits(0); }, 0},
        {"digits 11", [](TDigitalanzeige &r) { r.setDigits(11); }, 0},
        {"scale 0.1", [](TDigitalanzeige &r) { r.setScale(0.1); }, 0},
        {"scale 10.5", [](TDigitalanzeige &r) { r.setScale(10.5); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDigitalanzeige readout;
        readout.setDigits(3);
        readout.setValue("12");
        QSignalSpy repaints(&readout, &TDigitalanzeige::imageChanged);
        c.assign(readout);
        EXPECT_EQ(repaints.count(), c.repaints);
    }
}

TEST(Digitalanzeige, DeferredRepaintPaintsOnceWhatTheAssignmentsWouldHavePainted)
{
    const auto setUp = [](TDigitalanzeige &r) {
        r.setValue("E");
        r.setScale(1);
        r.setDigits(6);
        r.setBackground(QColor(0, 0, 40));
        r.setAngel(3);
        r.setColor(QColor(0, 255, 0));
        r.setOFFColor(QColor(0, 60, 0));
        r.setValue("-12,5");
    };
    TDigitalanzeige direct;
    setUp(direct);

    TDigitalanzeige deferred;
    const QImage before = deferred.image();
    QSignalSpy repaints(&deferred, &TDigitalanzeige::imageChanged);
    {
        const TDigitalanzeige::DeferredRepaint outer(deferred);
        {
            const TDigitalanzeige::DeferredRepaint inner(deferred);
            setUp(deferred);
        }
        // Still held back by the outer scope: the old bitmap and size.
        EXPECT_EQ(repaints.count(), 0);
        EXPECT_EQ(deferred.image(), before);
        EXPECT_EQ(deferred.size(), before.size());
    }
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(deferred.image(), direct.image());
    EXPECT_EQ(deferred.size(), direct.size());
    EXPECT_EQ(deferred.Value(), direct.Value());
}

TEST(Digitalanzeige, DeferredRepaintWithoutARepaintingAssignmentPaintsNothing)
{
    TDigitalanzeige readout;
    readout.setDigits(3);
    readout.setValue("12");
    QSignalSpy repaints(&readout, &TDigitalanzeige::imageChanged);
    {
        const TDigitalanzeige::DeferredRepaint none(readout);
        readout.setValue("12"); // the same text does nothing at all
        readout.setDigits(0);   // ignored
    }
    EXPECT_EQ(repaints.count(), 0);
    // Afterwards each assignment repaints at once again.
    readout.setColor(readout.Color());
    EXPECT_EQ(repaints.count(), 1);
}

TEST(Digitalanzeige, ValuesOutsideTheirRangesAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double scale : {0.1, 0.0, -1.0, 10.5, 10.000000000000002, nan}) {
        SCOPED_TRACE(scale);
        TDigitalanzeige readout;
        readout.setScale(scale);
        EXPECT_EQ(readout.Scale(), 3.0);
        EXPECT_EQ(readout.image().size(), QSize(106, 150));
    }
    for (int digits : {0, -1, 11, 1000}) {
        SCOPED_TRACE(digits);
        TDigitalanzeige readout;
        readout.setDigits(digits);
        EXPECT_EQ(readout.Digits(), 1);
        EXPECT_EQ(readout.image().size(), QSize(106, 150));
    }
}

TEST(Digitalanzeige, ScaleLimitsThemselvesAreAccepted)
{
    TDigitalanzeige readout;
    readout.setScale(0.2); // the double nearest 0.2 lies above it
    EXPECT_EQ(readout.Scale(), 0.2);
    EXPECT_EQ(readout.image().size(), QSize(11, 16));
    readout.setScale(10);
    EXPECT_EQ(readout.Scale(), 10.0);
    EXPECT_EQ(readout.image().size(), QSize(344, 486));
}

TEST(Digitalanzeige, PaintsExactlyItsStrokes)
{
    struct Case {
        double scale;
        int digits;
        QString value;
        QString cells;
        QList<int> marks;
    } cases[] = {
        {1.0, 3, "8.8:", " 88", {0, 1, 3}},
        {3.0, 6, degrees("23,5°C"), degrees(" 235°C"), {0, 0, 1, 0, 0, 0}},
        {0.5, 2, "-#", " -", {0, 2}},
        {2.5, 2, "AF", "AF", {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        TDigitalanzeige readout;
        readout.setScale(c.scale);
        readout.setDigits(c.digits);
        readout.setValue(c.value);
        EXPECT_EQ(readout.image(), expectedImage(readout, c.cells, c.marks));
    }
}

TEST(Digitalanzeige, PixelsOfTheFirstCellAtScaleOne)
{
    TDigitalanzeige readout;
    readout.setScale(1);
    readout.setDigits(3);
    readout.setValue("8.");
    const QImage &image = readout.image();
    // The last cell shows "8." in Color, the others are blank in OFFColor.
    const int ox = 2 * 38;
    const struct {
        int x, y;
        QColor colour;
    } pixels[] = {
        {ox + 6, 4, kRed}, {ox + 25, 4, kRed}, {ox + 5, 4, kBlack}, {ox + 26, 4, kBlack},
        {ox + 7, 5, kRed}, {ox + 24, 5, kRed}, {ox + 25, 5, kBlack},
        {ox + 6, 27, kRed}, {ox + 25, 27, kRed}, {ox + 26, 27, kBlack}, {ox + 6, 26, kBlack},
        {ox + 31, 48, kRed}, {ox + 33, 50, kRed}, {ox + 34, 50, kBlack}, {ox + 31, 51, kBlack},
        {6, 4, kOff}, {25, 4, kOff}, {26, 4, kBlack}, {31, 48, kOff}, {33, 50, kOff},
        {0, 0, kBlack}, {113, 53, kBlack},
    };
    for (const auto &p : pixels)
        EXPECT_EQ(QColor(image.pixel(p.x, p.y)), p.colour) << p.x << "," << p.y;
}

TEST(Digitalanzeige, EmptyValuePaintsEveryElementUnlit)
{
    TDigitalanzeige readout;
    readout.setScale(1);
    readout.setDigits(2);
    readout.setValue("");
    for (int k = 0; k < 2; ++k)
        for (const CellStroke &s : cellStrokes(k, '8', 3, 1.0, 0))
            EXPECT_EQ(QColor(readout.image().pixel(int(s.line.x1), int(s.line.y1))), kOff) << s.line;
}

TEST(Digitalanzeige, ColoursOfBackgroundAndSegments)
{
    TDigitalanzeige readout;
    readout.setScale(1);
    readout.setValue("1");
    readout.setBackground(QColor(0, 0, 255));
    readout.setColor(QColor(0, 255, 0));
    readout.setOFFColor(QColor(10, 20, 30));
    const QImage &image = readout.image();
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(27, 6)), QColor(0, 255, 0));   // b
    EXPECT_EQ(QColor(image.pixel(6, 4)), QColor(10, 20, 30));   // a
}

TEST(Digitalanzeige, SlantedStrokeKeepsItsFirstPixelAndLosesItsLast)
{
    TDigitalanzeige readout;
    readout.setScale(1);
    readout.setValue("8");
    readout.setAngel(2);
    const QImage &image = readout.image();
    // f's outer stroke runs from (4, 6) to (2, 26): one pixel on each of
    // rows 6 to 25, none on row 26.
    EXPECT_EQ(QColor(image.pixel(4, 6)), kRed);
    EXPECT_EQ(QColor(image.pixel(2, 25)), kRed);
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(QColor(image.pixel(x, 26)), kBlack) << x;
    int onRow16 = 0;
    for (int x = 0; x < 4; ++x)
        onRow16 += QColor(image.pixel(x, 16)) == kRed;
    EXPECT_EQ(onRow16, 1);
}

TEST(Digitalanzeige, AnySlantPaintsWithinTheBitmap)
{
    for (int angel : {40, -40, 1000000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(angel);
        TDigitalanzeige readout;
        readout.setDigits(6);
        readout.setValue("888888");
        readout.setAngel(angel);
        EXPECT_EQ(readout.Angel(), angel);
        EXPECT_EQ(readout.image().size(), QSize(636, 150));
        EXPECT_EQ(QColor(readout.image().pixel(0, 0)), kBlack);
    }
}

TEST(Digitalanzeige, WidgetShowsItsBitmapAtTheTopLeft)
{
    TDigitalanzeige readout;
    readout.setScale(1);
    readout.setDigits(3);
    readout.setValue("12,3");
    const QImage grabbed = readout.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grabbed, readout.image());
}

} // namespace
