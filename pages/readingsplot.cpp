#include "pages/readingsplot.h"

#include "files/filewriter.h"
#include "support/dialogs.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

namespace {

// Labels on a value axis, at most one more than this.
constexpr int kMostValueSteps = 6;

struct Span {
    const char *text;
    qint64 msecs;
};
constexpr Span kSpans[] = {
    {"1 Minute", 60 * 1000},
    {"10 Minuten", 10 * 60 * 1000},
    {"1 Stunde", 60 * 60 * 1000},
    {"24 Stunden", 24 * 60 * 60 * 1000},
};
constexpr int kDefaultSpan = 1;

} // namespace

ReadingsPlot::ReadingsPlot(const QString &name, const QString &valueTitle, const QList<Line> &lines,
                           QWidget *parent)
    : QChartView(parent), m_lines(lines), m_series(size_t(lines.size()))
{
    setObjectName(name);
    setRenderHint(QPainter::Antialiasing);
    setFrameStyle(QFrame::NoFrame);

    auto *plot = new QChart;
    plot->layout()->setContentsMargins(0, 0, 0, 0);
    plot->setMargins(QMargins(2, 0, 6, 0));
    // The page's colour around a white plot area.
    plot->setBackgroundVisible(false);
    plot->setPlotAreaBackgroundBrush(Qt::white);
    plot->setPlotAreaBackgroundVisible(true);
    setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; }"));
    // The window may give its fonts in pixels or in points.
    QFont small = font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    else if (small.pixelSize() > 0)
        small.setPixelSize(std::max(1, int(small.pixelSize() * 0.85 + 0.5)));
    // Values with the user's decimal separator, as everywhere else.
    plot->setLocale(QLocale());
    plot->setLocalizeNumbers(true);
    plot->legend()->setAlignment(Qt::AlignTop);
    plot->legend()->setFont(small);

    m_time = new QDateTimeAxis(plot);
    m_time->setFormat(QStringLiteral("HH:mm:ss"));
    m_time->setTickCount(4);
    m_time->setLabelsFont(small);
    m_values = new QValueAxis(plot);
    m_values->setTitleText(valueTitle);
    m_values->setTitleFont(small);
    m_values->setLabelsFont(small);
    plot->addAxis(m_time, Qt::AlignBottom);
    plot->addAxis(m_values, Qt::AlignLeft);

    // The view gets the chart only once each axis has a series: an axis
    // without one when the chart goes into the view is never drawn.
    for (int line = 0; line < int(m_lines.size()); ++line)
        m_series[size_t(line)].push_back(newSeries(plot, line));
    setChart(plot);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    setTimeWindow(now - kSpans[kDefaultSpan].msecs, now);
}

QLineSeries *ReadingsPlot::newSeries(QChart *plot, int line)
{
    const Line &l = m_lines[line];
    auto *series = new QLineSeries;
    series->setName(l.name);
    QPen pen(l.color, l.style == Qt::SolidLine ? 2 : 1.5, l.style);
    series->setPen(pen);
    series->setMarkerSize(5);
    plot->addSeries(series);
    series->attachAxis(m_time);
    series->attachAxis(m_values);
    if (!m_series[size_t(line)].empty()) {
        for (QLegendMarker *marker : plot->legend()->markers(series))
            marker->setVisible(false);
    }
    return series;
}

void ReadingsPlot::setSecondAxis(const QString &title, double low, double high)
{
    if (!m_second) {
        m_second = new QValueAxis(chart());
        m_second->setTitleFont(m_values->titleFont());
        m_second->setLabelsFont(m_values->labelsFont());
        m_second->setLabelFormat(QStringLiteral("%.2f"));
        // Its ticks need not meet the left axis's, so only those draw the grid.
        m_second->setGridLineVisible(false);
        chart()->addAxis(m_second, Qt::AlignRight);
    }
    m_second->setTitleText(title);
    m_second->setRange(low, high);
    m_second->setTickType(QValueAxis::TicksDynamic);
    m_second->setTickAnchor(0);
    m_second->setTickInterval(readings::tickInterval(low, high, kMostValueSteps));
}

void ReadingsPlot::setTimeWindow(qint64 fromMsecs, qint64 toMsecs)
{
    m_from = fromMsecs;
    m_to = toMsecs;
    m_time->setRange(QDateTime::fromMSecsSinceEpoch(fromMsecs), QDateTime::fromMSecsSinceEpoch(toMsecs));
}

void ReadingsPlot::setValueRange(double low, double high)
{
    m_values->setRange(low, high);
    m_values->setTickType(QValueAxis::TicksDynamic);
    m_values->setTickAnchor(0);
    const double interval = readings::tickInterval(low, high, kMostValueSteps);
    m_values->setTickInterval(interval);
    // Localized labels take only a fixed number of decimals.
    m_values->setLabelFormat(QStringLiteral("%.%1f").arg(readings::tickDecimals(interval)));
}

void ReadingsPlot::setSegments(int line, const std::vector<readings::Segment> &segments)
{
    std::vector<QLineSeries *> &series = m_series[size_t(line)];
    // Series are made as the segments need them and then kept, empty when
    // not needed: removing and adding series as gaps come and go would cost
    // the chart more each time (its memory grew with every removal), and a
    // window holds at most one segment per two readings, so the pool stays
    // bounded.
    while (series.size() < segments.size())
        series.push_back(newSeries(chart(), line));
    for (size_t i = 0; i < series.size(); ++i) {
        const readings::Segment points = i < segments.size() ? segments[i] : readings::Segment();
        // A lone reading between two gaps has no line to draw: its point is.
        series[i]->setPointsVisible(points.size() == 1);
        series[i]->replace(points);
    }
}

void ReadingsPlot::setLevel(int line, std::optional<double> value)
{
    std::vector<readings::Segment> level;
    if (value)
        level.push_back({QPointF(double(m_from), *value), QPointF(double(m_to), *value)});
    setSegments(line, level);
}

int ReadingsPlot::thinningColumns(qsizetype readingsShown) const
{
    // Before the first layout the plot area is empty; a screen's width then.
    const int width = std::max(100, int(chart()->plotArea().width()));
    return readingsShown > 2 * qsizetype(width) ? width : 0;
}

std::vector<readings::Segment> ReadingsPlot::segments(int line) const
{
    std::vector<readings::Segment> drawn;
    for (const QLineSeries *series : m_series[size_t(line)]) {
        if (series->count() > 0)
            drawn.push_back(series->points());
    }
    return drawn;
}

QComboBox *newSpanSelector(const QString &name, QWidget *parent)
{
    auto *selector = new QComboBox(parent);
    selector->setObjectName(name);
    for (const Span &span : kSpans)
        selector->addItem(QString::fromUtf8(span.text));
    selector->setCurrentIndex(kDefaultSpan);
    return selector;
}

qint64 chosenSpanMsecs(const QComboBox *selector)
{
    const int index = selector->currentIndex();
    return kSpans[index >= 0 && index < int(std::size(kSpans)) ? index : kDefaultSpan].msecs;
}

void saveHistoryFile(const QByteArray &csv)
{
    const QString path =
        dialogs().saveFileName({{QStringLiteral("CSV-Dateien (*.csv)")}, QStringLiteral("csv")});
    if (path.isEmpty())
        return;
    FileWriter::saveFile(path, csv);
}
