#pragma once
// The geometry of the seven-segment readout, without any painting: where a
// digit cell's nine elements sit and the one-pixel strokes that make them.
// TDigitalanzeige paints exactly these strokes; tests check them directly.
//
// Every coordinate is a pixel of the readout's bitmap, x to the right and y
// downwards. R() rounds to the nearest integer with ties to even, computed
// at extended precision (long double).

#include <QImage>
#include <QList>
#include <QSize>
#include <QVarLengthArray>

#include <cstdint>
#include <ostream>

// The shape of one element's strokes relative to its anchor point.
enum class StrokeKind { Top, Bottom, Middle, LeftVertical, RightVertical, Point };

// The nine elements of a cell, in the order a cell paints them.
enum class Element { F, E, A, G, D, B, C, LowerPoint, UpperPoint };
constexpr int kElementCount = 9;

// A straight line of one pixel's width from (x1, y1) to (x2, y2). Its last
// point (x2, y2) is not part of it. 64 bits, because the slant is any 32-bit
// value and moves end points that far.
struct StrokeLine {
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const StrokeLine &, const StrokeLine &) = default;
};
std::ostream &operator<<(std::ostream &out, const StrokeLine &line);

// The strokes of one element: R(3S - 1) + 1 of them, at most 30 for S <= 10.
using ElementStrokes = QVarLengthArray<StrokeLine, 32>;

// R(x), halves to the even neighbour.
int64_t roundedPixels(long double x);

// Width of a digit cell, R(34S + 4).
int DigitWidthFor(double scale);
// The bitmap of `digits` cells: R(34S + 4) x digits wide, R(48S + 6) high.
QSize readoutSize(double scale, int digits);

// Segment bits (bit 0 = a ... bit 6 = g) lit by a character of the
// displayable set ("-", "0" to "9", "A" to "F", the degree sign byte 0xB0);
// none for a blank and for every other byte.
uint8_t litSegments(uint8_t character);
// The displayable set itself.
bool isDisplayable(uint8_t character);

// Where element `e` of the cell at x offset `ox` is anchored, and its kind.
struct ElementAnchor {
    Element element = Element::F;
    StrokeKind kind = StrokeKind::LeftVertical;
    int64_t x = 0, y = 0;
};
ElementAnchor elementAnchor(Element e, double scale, int64_t ox);

// Whether element `e` is lit: a segment by the character, a point by the
// mark (1 lower, 2 upper, 3 both).
bool elementLit(Element e, uint8_t character, int mark);

// The rounded lengths of one scale, worked out once and reused by every
// repaint at that scale.
struct StrokeMetrics {
    double scale = 0;
    int64_t lastStroke = 0;   // T = R(3S - 1)
    int64_t middleWidest = 0; // h, the middle bar's widest stroke
    int64_t length20 = 0;     // R(20S)
    int64_t length3 = 0;      // R(3S)
    QVarLengthArray<int64_t, 32> length;  // L = R(20S - i), i = 0 .. T
    QVarLengthArray<ElementAnchor, kElementCount> anchors; // of the first cell
};
StrokeMetrics strokeMetrics(double scale);

// The strokes of one element anchored at (x, y).
ElementStrokes segmentStrokes(int64_t x, int64_t y, StrokeKind kind, const StrokeMetrics &metrics, int32_t angel);
ElementStrokes segmentStrokes(int64_t x, int64_t y, StrokeKind kind, double scale, int32_t angel);

// Everything the cell with 0-based index `cell` paints: each element's
// strokes in painting order, with whether the element is lit.
struct CellStroke {
    Element element;
    bool lit;
    StrokeLine line;
};
QList<CellStroke> cellStrokes(int cell, uint8_t character, int mark, double scale, int32_t angel);

// Sets the pixels of `line` to `rgb`, the first point included and the last
// one left out, one pixel per step along the longer axis; pixels outside the
// image are skipped. `image` must be 32 bits per pixel.
// Not QPainter: its one-pixel flat-capped lines leave out the bottom or
// right end whichever way the line runs, and paint a point for a line of no
// length, so slanted and reversed strokes would lose their first pixel or
// gain their last.
void paintStroke(QImage &image, const StrokeLine &line, QRgb rgb);
