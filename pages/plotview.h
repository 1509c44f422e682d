#pragma once
// What draws a plot on the screen: a chart from the plots' own library
// (plots/), which the program loads only when the first plot is shown, so
// that a start-up without a plot maps neither Qt Charts nor the OpenGL
// libraries it brings. The library exports one function of type
// NewPlotView under the name kNewPlotView; ReadingsPlot
// (pages/readingsplot.h) works out what is drawn and hands it over.

#include "readings/readings.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <vector>

class QWidget;

class PlotView {
public:
    struct Line {
        QString name;
        QColor color;
        Qt::PenStyle style = Qt::SolidLine;
    };

    virtual ~PlotView() = default;
    // The view itself; its parent owns it.
    virtual QWidget *widget() = 0;

    virtual void setTimeWindow(qint64 fromMsecs, qint64 toMsecs) = 0;
    // The left axis: its range, the step between its labels anchored at 0
    // and the labels' decimals.
    virtual void setValueAxis(double low, double high, double interval, int decimals) = 0;
    // The right-hand axis, shown from the first call on.
    virtual void setSecondAxis(const QString &title, double low, double high, double interval) = 0;
    virtual void setSegments(int line, const std::vector<readings::Segment> &segments) = 0;
    // The width of the area the lines are drawn in, 0 before a layout.
    virtual int plotAreaWidth() const = 0;
};

// Makes the view of a plot named `name` with a value axis titled
// `valueTitle`, one legend entry per line, its labels in `font`, inside
// `parent`.
using NewPlotView = PlotView *(*)(const QString &name, const QString &valueTitle, const QList<PlotView::Line> &lines,
                                  const QFont &font, QWidget *parent);
inline constexpr char kNewPlotView[] = "brevatel_new_plot_view";
