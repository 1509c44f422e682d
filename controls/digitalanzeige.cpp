#include "controls/digitalanzeige.h"

#include "support/text1252.h"

#include <QPainter>

namespace {

// Separators light a point instead of taking a cell. The comma is one of
// them: it is what a German reading such as "23,5°C" carries, and counting
// it as a position would overflow six cells on "100,5°C".
bool isSeparator(uint8_t c)
{
    return c == ':' || c == '.' || c == ',' || c == '#';
}

} // namespace

TDigitalanzeige::TDigitalanzeige(QWidget *parent)
    : QWidget(parent)
{
    m_chars[0] = '0';
    m_digitWidth = DigitWidthFor(m_scale);
    m_metrics = strokeMetrics(m_scale);
    // Not opaque: the window's scaling can make the control larger than its
    // bitmap until the next repaint sizes it again, and there the page it
    // sits on shows, as beside any other unscaled picture.
    Redraw();
}

TDigitalanzeige::~TDigitalanzeige() = default;

void TDigitalanzeige::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    CheckValue(); // may have replaced m_value by "E"

    for (int p = 0; p < m_digits; ++p) {
        m_chars[p] = 0;
        m_marks[p] = 0;
    }
    // Filled from the right: a mark lands on the cell of the next
    // displayable character to its left, so of several separators in a row
    // the leftmost wins.
    const QByteArray text = toWindows1252(m_value);
    qsizetype i = text.size();
    int p = m_digits;
    while (p > 0) {
        if (i == 0) {
            m_marks[p - 1] = 0;
            m_chars[p - 1] = ' ';
            --p;
            continue;
        }
        const uint8_t c = uint8_t(text[i - 1]);
        if (c == ':')
            m_marks[p - 1] = 3;
        else if (c == '.' || c == ',')
            m_marks[p - 1] = 1;
        else if (c == '#')
            m_marks[p - 1] = 2;
        else if (isDisplayable(c)) {
            m_chars[p - 1] = c;
            --p;
        }
        --i;
    }
    Redraw();
}

void TDigitalanzeige::setBackground(const QColor &colour)
{
    m_background = colour;
    Redraw();
}

void TDigitalanzeige::setScale(double scale)
{
    // The double nearest 0.2 lies above 0.2 at extended precision, so it is
    // accepted; NaN is not above anything and is ignored.
    if (!(static_cast<long double>(scale) > 0.2L) || scale > 10)
        return;
    m_scale = scale;
    m_digitWidth = DigitWidthFor(m_scale);
    m_metrics = strokeMetrics(m_scale);
    Redraw();
}

void TDigitalanzeige::setAngel(int angel)
{
    m_angel = angel;
    Redraw();
}

void TDigitalanzeige::setColor(const QColor &colour)
{
    m_color = colour;
    Redraw();
}

void TDigitalanzeige::setOFFColor(const QColor &colour)
{
    m_offColor = colour;
    Redraw();
}

void TDigitalanzeige::setDigits(int digits)
{
    if (digits < 1 || digits > kMaxDigits)
        return;
    m_digits = digits;
    // A different text first, so that assigning the kept one parses it
    // again for the new number of cells.
    const QString kept = m_value;
    setValue(kept == QLatin1String("x") ? QStringLiteral("y") : QStringLiteral("x"));
    setValue(kept);
    Redraw();
}

QSize TDigitalanzeige::sizeHint() const
{
    return m_image.size();
}

bool TDigitalanzeige::CheckValue()
{
    m_error = 0;
    if (m_value.isEmpty())
        return false;
    const QByteArray text = toWindows1252(m_value);
    qsizetype separators = 0;
    for (const char byte : text) {
        const uint8_t c = uint8_t(byte);
        if (isSeparator(c))
            ++separators;
        else
            m_error = isDisplayable(c) ? 0 : 2;
    }
    if (text.size() - separators > m_digits) {
        setValue(QStringLiteral("E"));
        m_error = 1;
        return true;
    }
    return false;
}

TDigitalanzeige::DeferredRepaint::DeferredRepaint(TDigitalanzeige &readout) : m_readout(readout)
{
    ++m_readout.m_deferring;
}

TDigitalanzeige::DeferredRepaint::~DeferredRepaint()
{
    if (--m_readout.m_deferring == 0 && m_readout.m_repaintPending) {
        m_readout.m_repaintPending = false;
        m_readout.Redraw();
    }
}

void TDigitalanzeige::Redraw()
{
    if (m_deferring > 0) {
        m_repaintPending = true;
        return;
    }
    ClearImage();
    for (int k = 0; k < m_digits; ++k)
        DrawDigit(k);
    update();
    emit imageChanged();
}

void TDigitalanzeige::ClearImage()
{
    const QSize size = readoutSize(m_scale, m_digits);
    if (minimumSize() != size || maximumSize() != size)
        setFixedSize(size);
    if (m_image.size() != size)
        m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(m_background.rgb());
}

void TDigitalanzeige::DrawDigit(int k)
{
    const int64_t ox = int64_t(k) * m_digitWidth;
    const QRgb on = m_color.rgb();
    const QRgb off = m_offColor.rgb();
    // Unlit elements are painted too, in OFFColor.
    for (const ElementAnchor &anchor : m_metrics.anchors) {
        const bool lit = elementLit(anchor.element, m_chars[k], m_marks[k]);
        DrawSegment(anchor.x + ox, anchor.y, anchor.kind, lit ? on : off);
    }
}

void TDigitalanzeige::DrawSegment(int64_t X, int64_t Y, StrokeKind kind, QRgb colour)
{
    for (const StrokeLine &line : segmentStrokes(X, Y, kind, m_metrics, m_angel))
        paintStroke(m_image, line, colour);
}

void TDigitalanzeige::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}
