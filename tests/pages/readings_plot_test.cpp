// The plot and its chart, for real offscreen: nothing drawn until the plot
// is first shown, then a chart with all that was set before, and every
// change after it.

#include "pages/readingsplot.h"

#include <QChartView>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

// The points of a line's series that hold any, as the chart draws them.
std::vector<readings::Segment> drawn(QChart *chart, const QString &line)
{
    std::vector<readings::Segment> segments;
    for (QAbstractSeries *series : chart->series()) {
        auto *l = qobject_cast<QLineSeries *>(series);
        if (l && l->name() == line && l->count() > 0)
            segments.push_back(l->points());
    }
    return segments;
}

} // namespace

TEST(ReadingsPlot, TheChartIsMadeWhenFirstShownWithWhatWasSetBefore)
{
    QWidget window;
    auto *plot = new ReadingsPlot(QStringLiteral("CH_Test"), QStringLiteral("Code"),
                                  {{QStringLiteral("AI1"), Qt::red}, {QStringLiteral("Grenze"), Qt::blue, Qt::DashLine}},
                                  &window);
    const std::vector<readings::Segment> segments{{{1000, 20}, {2000, 21}}, {{5000, 22}}};
    plot->setTimeWindow(1000, 61000);
    plot->setValueRange(19, 24);
    plot->setSecondAxis(QStringLiteral("Volt"), 0, 5);
    plot->setSegments(0, segments);
    plot->setLevel(1, 23);
    EXPECT_EQ(plot->chartView(), nullptr);

    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *view = qobject_cast<QChartView *>(plot->chartView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    QChart *chart = view->chart();
    const auto *time = qobject_cast<QDateTimeAxis *>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->min().toMSecsSinceEpoch(), 1000);
    EXPECT_EQ(time->max().toMSecsSinceEpoch(), 61000);
    const QList<QAbstractAxis *> values = chart->axes(Qt::Vertical);
    ASSERT_EQ(values.size(), 2);
    const auto *left = qobject_cast<QValueAxis *>(values[0]), *right = qobject_cast<QValueAxis *>(values[1]);
    EXPECT_EQ(std::pair(left->min(), left->max()), std::pair(19.0, 24.0));
    EXPECT_EQ(right->titleText(), QStringLiteral("Volt"));
    EXPECT_EQ(std::pair(right->min(), right->max()), std::pair(0.0, 5.0));
    EXPECT_EQ(drawn(chart, QStringLiteral("AI1")), segments);
    EXPECT_EQ(drawn(chart, QStringLiteral("Grenze")), (std::vector<readings::Segment>{{{1000, 23}, {61000, 23}}}));
    // One legend entry a line, however many segments it has.
    int entries = 0;
    for (const QLegendMarker *marker : chart->legend()->markers())
        entries += marker->isVisible();
    EXPECT_EQ(entries, 2);

    // From now on each change reaches the chart.
    plot->setTimeWindow(2000, 62000);
    plot->setSegments(0, {{{3000, 20}}});
    plot->setLevel(1, std::nullopt);
    EXPECT_EQ(time->min().toMSecsSinceEpoch(), 2000);
    EXPECT_EQ(drawn(chart, QStringLiteral("AI1")), (std::vector<readings::Segment>{{{3000, 20}}}));
    EXPECT_EQ(drawn(chart, QStringLiteral("Grenze")), std::vector<readings::Segment>());
    EXPECT_EQ(plot->segments(0), drawn(chart, QStringLiteral("AI1")));
}
