// The plots' own library: a plot drawn with Qt Charts. Only this library
// links Qt Charts, and the program loads it when the first plot is shown
// (pages/plotview.h).

#include "pages/plotview.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

namespace {

class ChartPlotView : public QChartView, public PlotView {
public:
    ChartPlotView(QChart *plot, const QList<Line> &lines, QWidget *parent)
        : QChartView(plot, parent), m_lines(lines), m_series(size_t(lines.size()))
    {
    }

    // The axes and a first series per line go into the chart before the
    // view gets it: an axis without a series when the chart goes into the
    // view is never drawn. The view owns the chart from its construction:
    // a view made without one makes a chart of its own that setChart()
    // would release and leave behind.
    static ChartPlotView *make(const QString &name, const QString &valueTitle, const QList<Line> &lines,
                               const QFont &font, QWidget *parent)
    {
        auto *plot = new QChart;
        plot->layout()->setContentsMargins(0, 0, 0, 0);
        plot->setMargins(QMargins(2, 0, 6, 0));
        // The page's colour around a white plot area.
        plot->setBackgroundVisible(false);
        plot->setPlotAreaBackgroundBrush(Qt::white);
        plot->setPlotAreaBackgroundVisible(true);
        // Values with the user's decimal separator, as everywhere else.
        plot->setLocale(QLocale());
        plot->setLocalizeNumbers(true);
        plot->legend()->setAlignment(Qt::AlignTop);
        plot->legend()->setFont(font);

        auto *time = new QDateTimeAxis(plot);
        time->setFormat(QStringLiteral("HH:mm:ss"));
        time->setTickCount(4);
        time->setLabelsFont(font);
        auto *values = new QValueAxis(plot);
        values->setTitleText(valueTitle);
        values->setTitleFont(font);
        values->setLabelsFont(font);
        plot->addAxis(time, Qt::AlignBottom);
        plot->addAxis(values, Qt::AlignLeft);

        std::vector<QLineSeries *> first;
        for (int line = 0; line < int(lines.size()); ++line)
            first.push_back(newSeries(plot, lines[line], time, values, true));
        auto *view = new ChartPlotView(plot, lines, parent);
        view->setObjectName(name);
        view->m_time = time;
        view->m_values = values;
        for (size_t line = 0; line < first.size(); ++line)
            view->m_series[line].push_back(first[line]);
        view->setRenderHint(QPainter::Antialiasing);
        view->setFrameStyle(QFrame::NoFrame);
        view->setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; }"));
        return view;
    }

    QWidget *widget() override { return this; }

    void setTimeWindow(qint64 fromMsecs, qint64 toMsecs) override
    {
        m_time->setRange(QDateTime::fromMSecsSinceEpoch(fromMsecs), QDateTime::fromMSecsSinceEpoch(toMsecs));
    }

    void setValueAxis(double low, double high, double interval, int decimals) override
    {
        m_values->setRange(low, high);
        m_values->setTickType(QValueAxis::TicksDynamic);
        m_values->setTickAnchor(0);
        m_values->setTickInterval(interval);
        // Localized labels take only a fixed number of decimals.
        m_values->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    }

    void setSecondAxis(const QString &title, double low, double high, double interval) override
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
        m_second->setTickInterval(interval);
    }

    void setSegments(int line, const std::vector<readings::Segment> &segments) override
    {
        std::vector<QLineSeries *> &series = m_series[size_t(line)];
        // Series are made as the segments need them and then kept, empty
        // when not needed: removing and adding series as gaps come and go
        // would cost the chart more each time (its memory grew with every
        // removal), and a window holds at most one segment per two
        // readings, so the pool stays bounded.
        while (series.size() < segments.size())
            series.push_back(newSeries(chart(), m_lines[line], m_time, m_values, false));
        for (size_t i = 0; i < series.size(); ++i) {
            const readings::Segment points = i < segments.size() ? segments[i] : readings::Segment();
            // A lone reading between two gaps has no line to draw: its point is.
            series[i]->setPointsVisible(points.size() == 1);
            series[i]->replace(points);
        }
    }

    int plotAreaWidth() const override { return int(chart()->plotArea().width()); }

private:
    // Only a line's first series has a legend entry.
    static QLineSeries *newSeries(QChart *plot, const Line &line, QAbstractAxis *time, QAbstractAxis *values,
                                  bool inLegend)
    {
        auto *series = new QLineSeries;
        series->setName(line.name);
        series->setPen(QPen(line.color, line.style == Qt::SolidLine ? 2 : 1.5, line.style));
        series->setMarkerSize(5);
        plot->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(values);
        if (!inLegend) {
            for (QLegendMarker *marker : plot->legend()->markers(series))
                marker->setVisible(false);
        }
        return series;
    }

    QList<Line> m_lines;
    // Per line its series, one per segment shown, the rest empty; the first
    // always exists and alone has a legend entry.
    std::vector<std::vector<QLineSeries *>> m_series;
    QDateTimeAxis *m_time = nullptr;
    QValueAxis *m_values = nullptr;
    QValueAxis *m_second = nullptr;
};

} // namespace

extern "C" Q_DECL_EXPORT PlotView *brevatel_new_plot_view(const QString &name, const QString &valueTitle,
                                                          const QList<PlotView::Line> &lines, const QFont &font,
                                                          QWidget *parent)
{
    return ChartPlotView::make(name, valueTitle, lines, font, parent);
}

// The type the program looks the function up as.
static_assert(std::is_same_v<decltype(&brevatel_new_plot_view), NewPlotView>);
