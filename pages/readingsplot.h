#pragma once
// A plot of readings over time: each named line is drawn from the segments
// of successive successful readings, so a failed reading shows as a gap and
// never as a zero; a line may also be a level across the window (a
// threshold). The time axis shows the window the page gives, the value axis
// on the left the range it gives, and an optional second axis on the right
// the same range in other units (volts for codes).
//
// The plot keeps what it shows; the chart that draws it comes from the
// plots' own library (pages/plotview.h), loaded and made when the plot is
// first shown, so that a start-up that shows no plot never maps Qt Charts.

#include "pages/plotview.h"
#include "readings/readings.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class IniFileUpdate;
class TIniFile;

class ReadingsPlot : public QWidget {
    Q_OBJECT
public:
    using Line = PlotView::Line;

    ReadingsPlot(const QString &name, const QString &valueTitle, const QList<Line> &lines, QWidget *parent = nullptr);

    // The right-hand axis showing [low, high] where the left shows its
    // range; hidden until set.
    void setSecondAxis(const QString &title, double low, double high);
    void setTimeWindow(qint64 fromMsecs, qint64 toMsecs);
    void setValueRange(double low, double high);
    // Replaces what line `line` draws.
    void setSegments(int line, const std::vector<readings::Segment> &segments);
    // A level across the current time window, or nothing.
    void setLevel(int line, std::optional<double> value);

    // The columns to thin a window of so many readings to: none while
    // there are no more than two readings to a pixel of the plot's width.
    int thinningColumns(qsizetype readingsShown) const;

    // What the plot draws for a line, segment by segment.
    std::vector<readings::Segment> segments(int line) const;
    std::pair<qint64, qint64> timeWindow() const { return {m_from, m_to}; }
    std::pair<double, double> valueRange() const { return m_valueRange.value_or(std::pair<double, double>()); }
    // The right-hand axis's range, once set.
    std::optional<std::pair<double, double>> secondAxisRange() const;

    // The chart drawing the plot: none before the plot was first shown, nor
    // when the plots' library could not be loaded (a message stands in its
    // place then).
    QWidget *chartView() const { return m_view ? m_view->widget() : nullptr; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Loads the plots' library once and makes the chart, handing it all
    // that is set so far.
    void makeView();

    QString m_valueTitle;
    QList<Line> m_lines;
    // Per line the segments drawn.
    std::vector<std::vector<readings::Segment>> m_segments;
    qint64 m_from = 0;
    qint64 m_to = 0;
    std::optional<std::pair<double, double>> m_valueRange;
    struct SecondAxis {
        QString title;
        double low, high;
    };
    std::optional<SecondAxis> m_second;
    PlotView *m_view = nullptr;
    bool m_triedView = false;
};

// Where the plots' library is loaded from; by default beside the program
// (the build) or in Brevatel's folder under the library folder (an
// installation), whichever holds it. Tests and benchmarks name the build's.
void setPlotLibrary(const QString &path);
// The plots' library of a program in `programFolder`: the first place that
// holds it, or an empty string.
QString plotLibraryFor(const QString &programFolder);

// "Zeitraum": how much of the readings kept a plot shows, up to the last
// one: "1 Minute", "10 Minuten" (chosen at first), "1 Stunde", "24 Stunden".
QComboBox *newSpanSelector(const QString &name, QWidget *parent);
// The span chosen in such a selector, in milliseconds.
qint64 chosenSpanMsecs(const QComboBox *selector);
// The spans chosen in such selectors, kept in QUORAN.ini in a section of
// their own, [Plots], each under its key in seconds, by the rule for the
// program's own sections (files/privateprofile.h): written once a span
// differs from "10 Minuten" or the file holds the section. Loading a value
// that is no span leaves its selector as it is.
struct KeptSpan {
    QComboBox *selector;
    QString key;
};
void loadSpans(const std::vector<KeptSpan> &spans, const TIniFile &ini);
void saveSpans(const std::vector<KeptSpan> &spans, IniFileUpdate &update);

// Writes a history's CSV text to the file the save dialog names, replacing
// an old file only once all of it is written; nothing when the dialog is
// cancelled. Throws FileError when the file cannot be written.
void saveHistoryFile(const QByteArray &csv);
