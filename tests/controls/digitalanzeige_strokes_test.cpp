// The readout's geometry without painting, and the line setter's pixels.

#include "controls/digitalanzeige_strokes.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

QList<StrokeLine> linesOf(const QList<CellStroke> &cell, Element e)
{
    QList<StrokeLine> lines;
    for (const CellStroke &s : cell)
        if (s.element == e)
            lines.append(s.line);
    return lines;
}

// A horizontal stroke as the row and the first and last columns it covers.
struct RowSpan {
    int64_t row, first, last;
    friend bool operator==(const RowSpan &, const RowSpan &) = default;
};
std::ostream &operator<<(std::ostream &out, const RowSpan &s)
{
    return out << "row " << s.row << ": " << s.first << ".." << s.last;
}

std::vector<RowSpan> rowSpans(const QList<StrokeLine> &lines)
{
    std::vector<RowSpan> spans;
    for (const StrokeLine &l : lines) {
        EXPECT_EQ(l.y1, l.y2) << l;
        EXPECT_LT(l.x1, l.x2) << l;
        spans.push_back({l.y1, l.x1, l.x2 - 1});
    }
    std::sort(spans.begin(), spans.end(), [](const RowSpan &a, const RowSpan &b) { return a.row < b.row; });
    return spans;
}

TEST(ReadoutGeometry, SizesRoundHalvesToEvenAtExtendedPrecision)
{
    struct Case {
        double scale;
        int digits;
        int cellWidth;
        QSize size;
    } cases[] = {
        {1.0, 3, 38, {114, 54}},
        {3.0, 6, 106, {636, 150}},
        {3.0, 1, 106, {106, 150}},
        {0.5, 1, 21, {21, 30}},
        {1.25, 2, 46, {92, 66}},  // 34S + 4 = 46.5, height 66 exactly
        {10.0, 10, 344, {3440, 486}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", digits " << c.digits);
        EXPECT_EQ(DigitWidthFor(c.scale), c.cellWidth);
        EXPECT_EQ(readoutSize(c.scale, c.digits), c.size);
    }
}

TEST(ReadoutGeometry, StrokesPerElementFollowTheScale)
{
    struct Case {
        double scale;
        int perElement;
    } cases[] = {
        {1.0, 3}, {3.0, 9}, {0.5, 1},
        {2.5, 7}, // R(3S - 1) = R(6.5) = 6
        {10.0, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        const QList<CellStroke> cell = cellStrokes(0, '8', 3, c.scale, 0);
        EXPECT_EQ(cell.size(), kElementCount * c.perElement);
        for (int e = 0; e < kElementCount; ++e)
            EXPECT_EQ(linesOf(cell, Element(e)).size(), c.perElement) << "element " << e;
    }
}

TEST(ReadoutGeometry, SixCellsAtScaleThreeAre486Lines)
{
    qsizetype lines = 0;
    for (int k = 0; k < 6; ++k)
        lines += cellStrokes(k, '8', 0, 3.0, 0).size();
    EXPECT_EQ(lines, 486);
}

TEST(ReadoutGeometry, FirstCellAtScaleOneTopMiddleAndLowerPoint)
{
    const QList<CellStroke> cell = cellStrokes(0, '8', 1, 1.0, 0);
    EXPECT_EQ(rowSpans(linesOf(cell, Element::A)),
              (std::vector<RowSpan>{{4, 6, 25}, {5, 7, 24}, {6, 8, 23}}));
    EXPECT_EQ(rowSpans(linesOf(cell, Element::G)),
              (std::vector<RowSpan>{{26, 7, 24}, {27, 6, 25}, {28, 7, 24}}));
    EXPECT_EQ(rowSpans(linesOf(cell, Element::LowerPoint)),
              (std::vector<RowSpan>{{48, 31, 33}, {49, 31, 33}, {50, 31, 33}}));
}

TEST(ReadoutGeometry, LaterCellsAreShiftedByTheCellWidth)
{
    const QList<CellStroke> first = cellStrokes(0, '8', 0, 1.0, 0);
    const QList<CellStroke> third = cellStrokes(2, '8', 0, 1.0, 0);
    ASSERT_EQ(first.size(), third.size());
    for (qsizetype n = 0; n < first.size(); ++n) {
        const StrokeLine a = first[n].line;
        EXPECT_EQ(third[n].line, (StrokeLine{a.x1 + 76, a.y1, a.x2 + 76, a.y2}));
    }
}

TEST(ReadoutGeometry, ScaleHalfIsOneStrokePerElement)
{
    // S = 0.5: T = R(0.5) = 0; the middle bar's h is 1, so its only stroke
    // is the shortened one a row above the anchor.
    const QList<CellStroke> cell = cellStrokes(0, '8', 0, 0.5, 0);
    EXPECT_EQ(linesOf(cell, Element::A), (QList<StrokeLine>{{4, 2, 14, 2}}));
    EXPECT_EQ(linesOf(cell, Element::G), (QList<StrokeLine>{{5, 14, 13, 14}}));
    EXPECT_EQ(linesOf(cell, Element::F), (QList<StrokeLine>{{2, 4, 2, 14}}));
    EXPECT_EQ(linesOf(cell, Element::C), (QList<StrokeLine>{{15, 16, 15, 26}}));
    EXPECT_EQ(linesOf(cell, Element::LowerPoint), (QList<StrokeLine>{{18, 28, 20, 28}}));
}

TEST(ReadoutGeometry, ProductsAreRoundedAtExtendedPrecision)
{
    // With S the double nearest 5/6, 27S + 4 and 3S are just above 26.5 and
    // 2.5 at extended precision (exactly the halves in double arithmetic).
    const double S = 5.0 / 6.0;
    const ElementAnchor point = elementAnchor(Element::LowerPoint, S, 0);
    EXPECT_EQ(point.x, 27);
    EXPECT_EQ(point.y, 43);
    EXPECT_EQ(segmentStrokes(point.x, point.y, StrokeKind::Point, S, 0).front(),
              (StrokeLine{27, 43, 30, 43}));
}

TEST(ReadoutGeometry, SlantMovesLowerEndsAndShortensMiddleAndPoints)
{
    const int A = 2;
    const QList<CellStroke> cell = cellStrokes(0, '8', 0, 1.0, A);
    // Verticals: the upper end stays, the lower end moves A to the left.
    EXPECT_EQ(linesOf(cell, Element::F),
              (QList<StrokeLine>{{4, 6, 2, 26}, {5, 7, 3, 25}, {6, 8, 4, 24}}));
    EXPECT_EQ(linesOf(cell, Element::B),
              (QList<StrokeLine>{{27, 6, 25, 26}, {26, 7, 24, 25}, {25, 8, 23, 24}}));
    // Middle and points lose A at their right end; top and bottom stay.
    EXPECT_EQ(linesOf(cell, Element::G),
              (QList<StrokeLine>{{7, 26, 23, 26}, {6, 27, 24, 27}, {7, 28, 23, 28}}));
    EXPECT_EQ(linesOf(cell, Element::UpperPoint),
              (QList<StrokeLine>{{31, 26, 32, 26}, {31, 25, 32, 25}, {31, 24, 32, 24}}));
    EXPECT_EQ(linesOf(cell, Element::A), linesOf(cellStrokes(0, '8', 0, 1.0, 0), Element::A));
    EXPECT_EQ(linesOf(cell, Element::D), linesOf(cellStrokes(0, '8', 0, 1.0, 0), Element::D));
}

TEST(ReadoutGeometry, LitSegmentsPerCharacter)
{
    struct Case {
        uint8_t character;
        const char *segments;
    } cases[] = {
        {'0', "abcdef"}, {'1', "bc"}, {'2', "abdeg"}, {'3', "abcdg"}, {'4', "bcfg"},
        {'5', "acdfg"}, {'6', "acdefg"}, {'7', "abc"}, {'8', "abcdefg"}, {'9', "abcdfg"},
        {'A', "abcefg"}, {'B', "cdefg"}, {'C', "adef"}, {'D', "bcdeg"}, {'E', "adefg"},
        {'F', "aefg"}, {0xB0, "abfg"}, {'-', "g"},
        {' ', ""}, {0, ""}, {'a', ""}, {'G', ""}, {'x', ""}, {'.', ""}, {',', ""},
    };
    const struct {
        Element element;
        char segment;
    } elements[] = {{Element::A, 'a'}, {Element::B, 'b'}, {Element::C, 'c'}, {Element::D, 'd'},
                    {Element::E, 'e'}, {Element::F, 'f'}, {Element::G, 'g'}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << int(c.character));
        std::string lit;
        for (const auto &e : elements)
            if (elementLit(e.element, c.character, 0))
                lit += e.segment;
        EXPECT_EQ(lit, c.segments);
        EXPECT_EQ(isDisplayable(c.character), *c.segments != 0);
    }
}

TEST(ReadoutGeometry, MarksLightThePoints)
{
    const struct {
        int mark;
        bool lower, upper;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const auto &c : cases) {
        EXPECT_EQ(elementLit(Element::LowerPoint, '8', c.mark), c.lower) << c.mark;
        EXPECT_EQ(elementLit(Element::UpperPoint, '8', c.mark), c.upper) << c.mark;
    }
}

// --- The line setter ---------------------------------------------------------

constexpr QRgb kInk = 0xFFFF0000;
constexpr QRgb kPaper = 0xFF000000;

std::vector<QPoint> paintedPixels(const StrokeLine &line, QSize size = {40, 40})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kPaper);
    paintStroke(image, line, kInk);
    std::vector<QPoint> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kInk)
                pixels.push_back({x, y});
    return pixels;
}

TEST(ReadoutLineSetter, FirstPointPaintedLastPointLeftOutInEveryDirection)
{
    const StrokeLine lines[] = {
        {2, 2, 10, 2},   // right
        {10, 2, 2, 2},   // left
        {2, 2, 2, 10},   // down
        {2, 10, 2, 2},   // up
        {10, 1, 7, 20},  // steep, down and to the left: a slanted vertical
        {12, 3, 2, 9},   // flat, down and to the left: a strong slant
        {2, 9, 12, 3},   // flat, up and to the right
        {3, 3, 9, 9},    // diagonal
        {9, 3, 3, 9},    // diagonal the other way
        {5, 30, 25, 31}, // nearly horizontal
    };
    for (const StrokeLine &l : lines) {
        SCOPED_TRACE(testing::Message() << l);
        const std::vector<QPoint> pixels = paintedPixels(l);
        const int64_t dx = l.x2 - l.x1, dy = l.y2 - l.y1;
        const int64_t n = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(int64_t(pixels.size()), n);
        const auto has = [&](int64_t x, int64_t y) {
            return std::find(pixels.begin(), pixels.end(), QPoint(int(x), int(y))) != pixels.end();
        };
        EXPECT_TRUE(has(l.x1, l.y1));
        EXPECT_FALSE(has(l.x2, l.y2));
        // One pixel on each step along the longer axis, the nearest one to
        // the ideal line.
        for (const QPoint &p : pixels) {
            const bool xMajor = std::abs(dx) >= std::abs(dy);
            const double t = xMajor ? double(p.x() - l.x1) / dx : double(p.y() - l.y1) / dy;
            EXPECT_GE(t, 0.0);
            EXPECT_LT(t, 1.0);
            const double ideal = xMajor ? l.y1 + t * dy : l.x1 + t * dx;
            EXPECT_LE(std::abs((xMajor ? p.y() : p.x()) - ideal), 0.5) << p.x() << "," << p.y();
        }
    }
}

TEST(ReadoutLineSetter, LineOfNoLengthPaintsNothing)
{
    EXPECT_TRUE(paintedPixels({5, 5, 5, 5}).empty());
}

TEST(ReadoutLineSetter, PixelsOutsideTheImageAreSkipped)
{
    EXPECT_EQ(paintedPixels({-5, 3, 3, 3}, {10, 10}),
              (std::vector<QPoint>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(paintedPixels({8, 2, 8, 20}, {10, 10}).size(), 8u);
    EXPECT_TRUE(paintedPixels({-20, -20, -1, -1}, {10, 10}).empty());
    EXPECT_TRUE(paintedPixels({3, 12, 9, 15}, {10, 10}).empty());
}

TEST(ReadoutLineSetter, FarReachingSlantStaysInsideAndEnds)
{
    // A slant of the full 32-bit range turns a vertical stroke into an
    // almost horizontal one; only its part inside the image is walked.
    const int32_t extremes[] = {2147483647, -2147483647 - 1};
    for (int32_t A : extremes) {
        SCOPED_TRACE(A);
        const ElementStrokes lines = segmentStrokes(20, 5, StrokeKind::LeftVertical, 1.0, A);
        std::vector<QPoint> all;
        for (const StrokeLine &l : lines) {
            const std::vector<QPoint> pixels = paintedPixels(l);
            all.insert(all.end(), pixels.begin(), pixels.end());
        }
        // The first pixels of the three strokes run away along their rows.
        EXPECT_FALSE(all.empty());
        for (const QPoint &p : all)
            EXPECT_TRUE(p.y() >= 5 && p.y() <= 8) << p.x() << "," << p.y();
    }
}

} // namespace
