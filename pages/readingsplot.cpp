#include "pages/readingsplot.h"

#include "files/filewriter.h"
#include "files/privateprofile.h"
#include "support/dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QVBoxLayout>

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

const QString kPlotsSection = QStringLiteral("Plots");

QString &plotLibraryPath()
{
    static QString path;
    return path;
}

// The plots' library's function, loaded once for every plot; null, with
// the reason in `error`, when it cannot be.
NewPlotView newPlotView(QString &error)
{
    static QString failure;
    static const NewPlotView make = [] {
        const QString path = plotLibraryPath().isEmpty() ? plotLibraryFor(QCoreApplication::applicationDirPath())
                                                         : plotLibraryPath();
        if (path.isEmpty()) {
            failure = QStringLiteral(BREVATEL_PLOTS_FILE " fehlt");
            return NewPlotView(nullptr);
        }
        // Never unloaded: the charts live as long as the program.
        QLibrary library(path);
        const auto found = reinterpret_cast<NewPlotView>(library.resolve(kNewPlotView));
        if (!found)
            failure = library.errorString();
        return found;
    }();
    error = failure;
    return make;
}

// Smaller labels than the window's, whether it gives its fonts in pixels or
// in points.
QFont labelFont(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * 0.85 + 0.5)));
    return font;
}

} // namespace

void setPlotLibrary(const QString &path)
{
    plotLibraryPath() = path;
}

QString plotLibraryFor(const QString &programFolder)
{
    const QDir program(programFolder);
    for (const QString &candidate : {program.filePath(QStringLiteral(BREVATEL_PLOTS_FILE)),
                                     program.filePath(QStringLiteral(BREVATEL_PLOTS_FROM_PROGRAM "/" BREVATEL_PLOTS_FILE))}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return QString();
}

ReadingsPlot::ReadingsPlot(const QString &name, const QString &valueTitle, const QList<Line> &lines, QWidget *parent)
    : QWidget(parent), m_valueTitle(valueTitle), m_lines(lines), m_segments(size_t(lines.size()))
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ReadingsPlot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_triedView)
        makeView();
}

void ReadingsPlot::makeView()
{
    m_triedView = true;
    QString error;
    const NewPlotView make = newPlotView(error);
    if (!make) {
        auto *missing = new QLabel(QStringLiteral("Das Diagramm ist nicht verfügbar: ") + error, this);
        missing->setWordWrap(true);
        missing->setAlignment(Qt::AlignCenter);
        layout()->addWidget(missing);
        return;
    }
    m_view = make(objectName() + QStringLiteral("_Chart"), m_valueTitle, m_lines, labelFont(font()), this);
    if (m_valueRange)
        setValueRange(m_valueRange->first, m_valueRange->second);
    if (m_second)
        setSecondAxis(m_second->title, m_second->low, m_second->high);
    m_view->setTimeWindow(m_from, m_to);
    for (int line = 0; line < int(m_lines.size()); ++line)
        m_view->setSegments(line, m_segments[size_t(line)]);
    layout()->addWidget(m_view->widget());
    m_view->widget()->show();
}

void ReadingsPlot::setSecondAxis(const QString &title, double low, double high)
{
    m_second = SecondAxis{title, low, high};
    if (m_view)
        m_view->setSecondAxis(title, low, high, readings::tickInterval(low, high, kMostValueSteps));
}

std::optional<std::pair<double, double>> ReadingsPlot::secondAxisRange() const
{
    if (!m_second)
        return std::nullopt;
    return std::pair(m_second->low, m_second->high);
}

void ReadingsPlot::setTimeWindow(qint64 fromMsecs, qint64 toMsecs)
{
    m_from = fromMsecs;
    m_to = toMsecs;
    if (m_view)
        m_view->setTimeWindow(fromMsecs, toMsecs);
}

void ReadingsPlot::setValueRange(double low, double high)
{
    m_valueRange = std::pair(low, high);
    if (m_view) {
        const double interval = readings::tickInterval(low, high, kMostValueSteps);
        m_view->setValueAxis(low, high, interval, readings::tickDecimals(interval));
    }
}

void ReadingsPlot::setSegments(int line, const std::vector<readings::Segment> &segments)
{
    std::vector<readings::Segment> &kept = m_segments[size_t(line)];
    kept.clear();
    for (const readings::Segment &segment : segments) {
        if (!segment.isEmpty())
            kept.push_back(segment);
    }
    if (m_view)
        m_view->setSegments(line, kept);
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
    // Before the first layout the plot area is empty; a hundred columns then.
    const int width = std::max(100, m_view ? m_view->plotAreaWidth() : 0);
    return readingsShown > 2 * qsizetype(width) ? width : 0;
}

std::vector<readings::Segment> ReadingsPlot::segments(int line) const
{
    return m_segments[size_t(line)];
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

void loadSpans(const std::vector<KeptSpan> &spans, const TIniFile &ini)
{
    for (const KeptSpan &span : spans) {
        const qint64 msecs = qint64(ini.ReadInteger(kPlotsSection, span.key, 0)) * 1000;
        for (int i = 0; i < int(std::size(kSpans)); ++i) {
            if (kSpans[i].msecs == msecs)
                span.selector->setCurrentIndex(i);
        }
    }
}

void saveSpans(const std::vector<KeptSpan> &spans, IniFileUpdate &update)
{
    std::vector<OptionalKey> keys;
    for (const KeptSpan &span : spans)
        keys.push_back(OptionalKey::integer(span.key, int32_t(chosenSpanMsecs(span.selector) / 1000),
                                            int32_t(kSpans[kDefaultSpan].msecs / 1000)));
    update.WriteOptionalSection(kPlotsSection, std::move(keys));
}

void saveHistoryFile(const QByteArray &csv)
{
    const QString path =
        dialogs().saveFileName({{QStringLiteral("CSV-Dateien (*.csv)")}, QStringLiteral("csv")});
    if (path.isEmpty())
        return;
    FileWriter::saveFile(path, csv);
}
