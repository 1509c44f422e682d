// The scaling of the first display: the percentage for a screen, and the
// bound that keeps the pages inside the window.

#include "app/scaling.h"

#include <gtest/gtest.h>

namespace {
struct ScreenCase {
    int width;
    int pixelsPerInch;
    int percent;
};

void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.width << " px, " << c.pixelsPerInch << " dpi";
}

class ScalePercent : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScalePercent, OfScreen)
{
    const ScreenCase &c = GetParam();
    EXPECT_EQ(scalePercent(c.width, c.pixelsPerInch - 96), c.percent)
        << c.width << " pixels at " << c.pixelsPerInch << " pixels per inch";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScalePercent,
                         ::testing::Values(ScreenCase{1024, 96, 128}, ScreenCase{1280, 96, 160},
                                           ScreenCase{1024, 120, 100}, ScreenCase{800, 120, 76},
                                           ScreenCase{640, 96, 75}, ScreenCase{640, 120, 50},
                                           ScreenCase{800, 96, 100}, ScreenCase{1920, 96, 240},
                                           ScreenCase{1920, 144, 100},
                                           // 127.5 and 128.5: halves go to the even neighbour
                                           ScreenCase{1020, 96, 128}, ScreenCase{1028, 96, 128},
                                           // below 96: 100 - P at 800 pixels
                                           ScreenCase{800, 72, 124}),
                         [](const ::testing::TestParamInfo<ScreenCase> &info) {
                             return std::to_string(info.param.width) + "px_"
                                 + std::to_string(info.param.pixelsPerInch) + "dpi";
                         });

TEST(ScaleBound, FittingPercentIsTheTighterSide)
{
    EXPECT_EQ(fittingPercent(QSize(500, 300), QSize(1000, 900)), 200);
    EXPECT_EQ(fittingPercent(QSize(500, 300), QSize(1000, 450)), 150);
    EXPECT_EQ(fittingPercent(QSize(600, 300), QSize(1000, 900)), 166); // never rounds up
    EXPECT_GE(fittingPercent(QSize(0, 0), QSize(1000, 900)), 1000);
}

TEST(ScaleBound, GrowthStopsWhereThePagesStillFit)
{
    EXPECT_EQ(boundedScalePercent(240, 150), 150);
    EXPECT_EQ(boundedScalePercent(128, 150), 128);
    EXPECT_EQ(boundedScalePercent(160, 100), 100);
    // Pages that do not even fit at 100 % are left at their size.
    EXPECT_EQ(boundedScalePercent(160, 80), 100);
    // Shrinking on small screens stays as computed.
    EXPECT_EQ(boundedScalePercent(75, 300), 75);
    EXPECT_EQ(boundedScalePercent(50, 40), 50);
}
} // namespace
