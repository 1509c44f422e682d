#include "monitor/waveformview.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

using std::chrono::nanoseconds;
using namespace WaveformRows;

namespace {
// The shortest window the wheel zooms to: a few nanoseconds of the stamps.
constexpr nanoseconds kMinSpan{50};

QColor labelColour(WaveLabel::Kind kind)
{
    switch (kind) {
    case WaveLabel::Kind::Condition:
        return QColor(0x20, 0x60, 0xC0);
    case WaveLabel::Kind::Address:
        return QColor(0xE0, 0xC0, 0x40);
    case WaveLabel::Kind::Data:
        return QColor(0x90, 0xD0, 0x90);
    case WaveLabel::Kind::Ack:
        return QColor(0xC0, 0xE8, 0xC0);
    case WaveLabel::Kind::Nack:
    case WaveLabel::Kind::Partial:
        return QColor(0xF0, 0x80, 0x80);
    case WaveLabel::Kind::Bit:
        break;
    }
    return QColor();
}
} // namespace

WaveformView::WaveformView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WF_Busmonitor"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setCursor(Qt::OpenHandCursor);
}

QSize WaveformView::sizeHint() const
{
    return QSize(600, int(kHeight) + 4);
}

// Short enough that the window's default height holds the pages and the
// monitor; the axis' texts are the first to go.
QSize WaveformView::minimumSizeHint() const
{
    return QSize(200, int(kAxis) + 2);
}

double WaveformView::traceWidth() const
{
    return std::max(1, width() - kNameWidth - 4);
}

void WaveformView::setRecording(std::vector<LevelChange> sda, std::vector<LevelChange> scl,
                                std::vector<BusEvent> events, nanoseconds from, nanoseconds to)
{
    m_input.sda = std::move(sda);
    m_input.scl = std::move(scl);
    m_input.events = std::move(events);
    m_input.from = m_selectionFrom = from;
    m_input.to = m_selectionTo = std::max(to, from + kMinSpan);
    m_input.origin = from;
    m_empty = false;
    update();
}

void WaveformView::clear()
{
    m_input = WaveformInput{};
    m_empty = true;
    update();
}

QFont WaveformView::labelFont() const
{
    QFont small = font();
    small.setPixelSize(10);
    return small;
}

WaveformInput WaveformView::input() const
{
    WaveformInput in = m_input;
    in.width = traceWidth();
    const QFontMetricsF metrics(labelFont());
    in.textWidth = [metrics](const QString &text) { return metrics.horizontalAdvance(text); };
    return in;
}

QString WaveformView::frequencyText() const
{
    if (m_empty)
        return {};
    const auto hz = sclFrequency(m_input.scl, m_selectionFrom, m_selectionTo);
    if (!hz)
        return {};
    return QStringLiteral("SCL %1 kHz").arg(QLocale().toString(*hz / 1000.0, 'f', 1));
}

void WaveformView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(2, kSdaHigh, kNameWidth - 4, kSwing), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("SDA"));
    painter.drawText(QRectF(2, kSclHigh, kNameWidth - 4, kSwing), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("SCL"));
    if (m_empty)
        return;

    const WaveformInput in = input();
    const WaveformGeometry g = waveformGeometry(in);
    painter.translate(kNameWidth, 0);
    // The tick texts may reach into the margins; the traces may not.
    painter.setPen(Qt::gray);
    painter.drawLine(QLineF(0, kAxis, in.width, kAxis));
    for (const WaveTick &tick : g.ticks) {
        if (tick.x < -0.5 || tick.x > in.width + 0.5)
            continue;
        painter.drawLine(QLineF(tick.x, kAxis, tick.x, kAxis + 4));
        painter.drawText(QRectF(tick.x - 40, kAxis + 4, 80, kHeight - kAxis - 4), Qt::AlignHCenter | Qt::AlignTop,
                         tick.text);
    }
    painter.setClipRect(QRectF(0, 0, in.width + 1, height()));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0x60, 0x60, 0x70));
    for (const QRectF &phase : g.shortPhases)
        painter.drawRect(phase);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 1.5));
    painter.drawLines(g.sda);
    painter.setPen(QPen(QColor(0x00, 0x40, 0xC0), 1.5));
    painter.drawLines(g.scl);

    painter.setFont(labelFont());
    for (const WaveLabel &label : g.labels) {
        const QColor colour = labelColour(label.kind);
        if (colour.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawRoundedRect(label.box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawText(label.box, Qt::AlignCenter, label.text);
    }

}

void WaveformView::wheelEvent(QWheelEvent *event)
{
    if (m_empty)
        return;
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    const double at = std::clamp((event->position().x() - kNameWidth) / traceWidth(), 0.0, 1.0);
    const double span = double((m_input.to - m_input.from).count());
    const double newSpan = std::max(double(kMinSpan.count()), span * std::pow(0.8, steps));
    const double pivot = double(m_input.from.count()) + at * span;
    m_input.from = nanoseconds(int64_t(std::llround(pivot - at * newSpan)));
    m_input.to = m_input.from + nanoseconds(int64_t(std::llround(newSpan)));
    event->accept();
    update();
}

void WaveformView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_dragX = event->position().x();
    m_dragFrom = m_input.from;
    setCursor(Qt::ClosedHandCursor);
}

void WaveformView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || m_empty)
        return;
    const nanoseconds span = m_input.to - m_input.from;
    const double moved = (event->position().x() - m_dragX) / traceWidth();
    m_input.from = m_dragFrom - nanoseconds(int64_t(std::llround(moved * double(span.count()))));
    m_input.to = m_input.from + span;
    update();
}

void WaveformView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
}
