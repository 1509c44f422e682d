#include "controls/digitalanzeige_strokes.h"

#include "support/numbers.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr uint8_t kDegreeSign = 0xB0;

// Segment letters to bits, bit 0 = a.
constexpr uint8_t segments(const char *letters)
{
    uint8_t bits = 0;
    for (; *letters; ++letters)
        bits |= uint8_t(1u << (*letters - 'a'));
    return bits;
}

struct Glyph {
    uint8_t character;
    uint8_t segments;
};

constexpr std::array<Glyph, 18> kGlyphs{{
    {'0', segments("abcdef")},
    {'1', segments("bc")},
    {'2', segments("abdeg")},
    {'3', segments("abcdg")},
    {'4', segments("bcfg")},
    {'5', segments("acdfg")},
    {'6', segments("acdefg")},
    {'7', segments("abc")},
    {'8', segments("abcdefg")},
    {'9', segments("abcdfg")},
    {'A', segments("abcefg")},
    {'B', segments("cdefg")},
    {'C', segments("adef")},
    {'D', segments("bcdeg")},
    {'E', segments("adefg")},
    {'F', segments("aefg")},
    {kDegreeSign, segments("abfg")},
    {'-', segments("g")},
}};

// The segment letter each element shows; the points have none.
constexpr std::array<char, kElementCount> kElementSegment{'f', 'e', 'a', 'g', 'd', 'b', 'c', 0, 0};

const Glyph *findGlyph(uint8_t character)
{
    const auto it = std::find_if(kGlyphs.begin(), kGlyphs.end(),
                                 [character](const Glyph &g) { return g.character == character; });
    return it == kGlyphs.end() ? nullptr : &*it;
}

int64_t sign(int64_t v) { return (v > 0) - (v < 0); }

} // namespace

std::ostream &operator<<(std::ostream &out, const StrokeLine &line)
{
    return out << '(' << line.x1 << ',' << line.y1 << ")->(" << line.x2 << ',' << line.y2 << ')';
}

int64_t roundedPixels(long double x)
{
    return int64_t(roundHalfEven(x));
}

int DigitWidthFor(double scale)
{
    return int(roundedPixels(34.0L * scale + 4));
}

QSize readoutSize(double scale, int digits)
{
    return QSize(DigitWidthFor(scale) * digits, int(roundedPixels(48.0L * scale + 6)));
}

uint8_t litSegments(uint8_t character)
{
    const Glyph *glyph = findGlyph(character);
    return glyph ? glyph->segments : 0;
}

bool isDisplayable(uint8_t character)
{
    return findGlyph(character) != nullptr;
}

ElementAnchor elementAnchor(Element e, double scale, int64_t ox)
{
    const long double S = scale;
    const auto R = roundedPixels;
    switch (e) {
    case Element::F: return {e, StrokeKind::LeftVertical, ox + R(4 * S), R(4 * S + 2)};
    case Element::E: return {e, StrokeKind::LeftVertical, ox + R(4 * S), R(24 * S + 4)};
    case Element::A: return {e, StrokeKind::Top, ox + R(4 * S + 2), R(4 * S)};
    case Element::G: return {e, StrokeKind::Middle, ox + R(4 * S + 2), R(24 * S + 4)};
    case Element::D: return {e, StrokeKind::Bottom, ox + R(4 * S + 2), R(44 * S + 5)};
    case Element::B: return {e, StrokeKind::RightVertical, ox + R(24 * S + 3), R(4 * S + 2)};
    case Element::C: return {e, StrokeKind::RightVertical, ox + R(24 * S + 3), R(24 * S + 4)};
    case Element::LowerPoint: return {e, StrokeKind::Point, ox + R(27 * S + 4), R(44 * S + 6)};
    case Element::UpperPoint: return {e, StrokeKind::Point, ox + R(27 * S + 4), R(24 * S + 2)};
    }
    return {e, StrokeKind::Point, ox, 0};
}

StrokeMetrics strokeMetrics(double scale)
{
    const long double S = scale;
    const auto R = roundedPixels;
    StrokeMetrics m;
    m.scale = scale;
    m.lastStroke = R(3 * S - 1);
    // The middle bar is widest at its h-th stroke, which needs an odd count.
    int64_t H = R(3 * S);
    if (H % 2 == 0)
        H = R(3 * S + 1);
    m.middleWidest = H / 2;
    m.length20 = R(20 * S);
    m.length3 = R(3 * S);
    for (int64_t i = 0; i <= m.lastStroke; ++i)
        m.length.append(R(20 * S - i));
    for (int n = 0; n < kElementCount; ++n)
        m.anchors.append(elementAnchor(Element(n), scale, 0));
    return m;
}

ElementStrokes segmentStrokes(int64_t X, int64_t Y, StrokeKind kind, const StrokeMetrics &m, int32_t angel)
{
    const int64_t A = angel;
    const int64_t h = m.middleWidest;
    ElementStrokes lines;
    for (int64_t i = 0; i <= m.lastStroke; ++i) {
        const int64_t L = m.length[i];
        switch (kind) {
        case StrokeKind::Top:
            lines.append({X + i, Y + i, X + L, Y + i});
            break;
        case StrokeKind::Bottom:
            lines.append({X + i, Y - i, X + L, Y - i});
            break;
        case StrokeKind::Middle: {
            const int64_t d = std::abs(i - h);
            lines.append({X + d, Y + i - h - 1, X + m.length20 - d - A, Y + i - h - 1});
            break;
        }
        case StrokeKind::LeftVertical:
            lines.append({X + i, Y + i, X + i - A, Y + L});
            break;
        case StrokeKind::RightVertical:
            lines.append({X - i, Y + i, X - i - A, Y + L});
            break;
        case StrokeKind::Point:
            lines.append({X, Y - i, X + m.length3 - A, Y - i});
            break;
        }
    }
    return lines;
}

ElementStrokes segmentStrokes(int64_t X, int64_t Y, StrokeKind kind, double scale, int32_t angel)
{
    return segmentStrokes(X, Y, kind, strokeMetrics(scale), angel);
}

bool elementLit(Element e, uint8_t character, int mark)
{
    switch (e) {
    case Element::LowerPoint: return mark == 1 || mark == 3;
    case Element::UpperPoint: return mark == 2 || mark == 3;
    default: return litSegments(character) & (1u << (kElementSegment[int(e)] - 'a'));
    }
}

QList<CellStroke> cellStrokes(int cell, uint8_t character, int mark, double scale, int32_t angel)
{
    const int64_t ox = int64_t(cell) * DigitWidthFor(scale);
    const StrokeMetrics metrics = strokeMetrics(scale);
    QList<CellStroke> strokes;
    for (const ElementAnchor &anchor : metrics.anchors) {
        const bool lit = elementLit(anchor.element, character, mark);
        for (const StrokeLine &line : segmentStrokes(anchor.x + ox, anchor.y, anchor.kind, metrics, angel))
            strokes.append({anchor.element, lit, line});
    }
    return strokes;
}

void paintStroke(QImage &image, const StrokeLine &line, QRgb rgb)
{
    const int64_t dx = line.x2 - line.x1;
    const int64_t dy = line.y2 - line.y1;
    const int64_t width = image.width();
    const int64_t height = image.height();
    if (width == 0 || height == 0 || (dx == 0 && dy == 0))
        return;
    uchar *const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const auto row = [&](int64_t y) { return reinterpret_cast<QRgb *>(bits + y * bytesPerLine); };

    if (dy == 0) {
        if (line.y1 < 0 || line.y1 >= height)
            return;
        // Painted: x1 up to, not including, x2, whichever way it runs.
        int64_t first = dx > 0 ? line.x1 : line.x2 + 1;
        int64_t last = dx > 0 ? line.x2 - 1 : line.x1;
        first = std::max<int64_t>(first, 0);
        last = std::min<int64_t>(last, width - 1);
        if (first <= last)
            std::fill(row(line.y1) + first, row(line.y1) + last + 1, rgb);
        return;
    }

    // One pixel per step k = 0 .. n-1 along the longer axis; the shorter
    // coordinate is the nearest one to the ideal line, a half rounded away
    // from the start.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
    const int64_t majorStart = xMajor ? line.x1 : line.y1;
    const int64_t majorStep = sign(xMajor ? dx : dy);
    const int64_t majorSize = xMajor ? width : height;
    const int64_t minorStart = xMajor ? line.y1 : line.x1;
    const int64_t minorStep = sign(xMajor ? dy : dx);
    const int64_t minorRun = std::abs(xMajor ? dy : dx);
    const int64_t minorSize = xMajor ? height : width;

    // Only the steps whose longer coordinate lies inside the image, so that
    // a far-reaching slant costs no more than the image is wide.
    int64_t k0 = 0;
    int64_t k1 = n;
    if (majorStep > 0) {
        k0 = std::max<int64_t>(k0, -majorStart);
        k1 = std::min<int64_t>(k1, majorSize - majorStart);
    } else {
        k0 = std::max<int64_t>(k0, majorStart - majorSize + 1);
        k1 = std::min<int64_t>(k1, majorStart + 1);
    }
    if (k0 >= k1)
        return;

    // minor(k) = minorStart + minorStep * floor((2 k minorRun + n) / 2n),
    // advanced incrementally from k0.
    const int64_t twoN = 2 * n;
    const __int128 numerator = __int128(2) * k0 * minorRun + n;
    int64_t q = int64_t(numerator / twoN);
    int64_t r = int64_t(numerator % twoN);
    for (int64_t k = k0; k < k1; ++k) {
        const int64_t major = majorStart + majorStep * k;
        const int64_t minor = minorStart + minorStep * q;
        if (minor >= 0 && minor < minorSize) {
            if (xMajor)
                row(minor)[major] = rgb;
            else
                row(major)[minor] = rgb;
        }
        r += 2 * minorRun;
        if (r >= twoN) {
            r -= twoN;
            ++q;
        }
    }
}
