#pragma once
// A plot of readings over time in Qt Charts: each named line is drawn from
// the segments of successive successful readings, so a failed reading shows
// as a gap and never as a zero; a line may also be a level across the
// window (a threshold). The time axis shows the window the page gives, the
// value axis on the left the range it gives, and an optional second axis
// on the right the same range in other units (volts for codes).

#include "readings/readings.h"

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

class QComboBox;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

class ReadingsPlot : public QChartView {
    Q_OBJECT
public:
    struct Line {
        QString name;
        QColor color;
        Qt::PenStyle style = Qt::SolidLine;
    };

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

    // What the plot draws for a line, segment by segment as its series hold
    // them.
    std::vector<readings::Segment> segments(int line) const;
    QValueAxis *valueAxis() const { return m_values; }
    QValueAxis *secondAxis() const { return m_second; }
    QDateTimeAxis *timeAxis() const { return m_time; }

private:
    QLineSeries *newSeries(QChart *plot, int line);

    QList<Line> m_lines;
    // Per line its series, one per segment shown, the rest empty; the first
    // always exists and alone has a legend entry.
    std::vector<std::vector<QLineSeries *>> m_series;
    QDateTimeAxis *m_time;
    QValueAxis *m_values;
    QValueAxis *m_second = nullptr;
    qint64 m_from = 0;
    qint64 m_to = 0;
};

// "Zeitraum": how much of the readings kept a plot shows, up to the last
// one: "1 Minute", "10 Minuten" (chosen at first), "1 Stunde", "24 Stunden".
QComboBox *newSpanSelector(const QString &name, QWidget *parent);
// The span chosen in such a selector, in milliseconds.
qint64 chosenSpanMsecs(const QComboBox *selector);

// Writes a history's CSV text to the file the save dialog names, replacing
// an old file only once all of it is written; nothing when the dialog is
// cancelled. Throws FileError when the file cannot be written.
void saveHistoryFile(const QByteArray &csv);
