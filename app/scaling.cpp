#include "app/scaling.h"

#include "support/numbers.h"

#include <algorithm>
#include <limits>

int scalePercent(int screenWidth, int pixelsPerInchAbove96)
{
    const long double w = screenWidth;
    const long double p = pixelsPerInchAbove96;
    long double s;
    if (screenWidth > 800)
        s = p <= 0 ? 100.0L * w / 800.0L : 100.0L * w / 800.0L - 100.0L * (w / 800.0L - 1.0L);
    else if (screenWidth == 800)
        s = 100.0L - p;
    else if (screenWidth > 0)
        s = p <= 0 ? 100.0L - 100.0L * (800.0L / w - 1.0L)
                   : 100.0L - 2.0L * 100.0L * (800.0L / w - 1.0L);
    else
        s = 100.0L; // no screen to measure
    return int(roundHalfEven(s));
}

int fittingPercent(QSize layoutAt100, QSize area)
{
    int fitting = std::numeric_limits<int>::max();
    if (layoutAt100.width() > 0)
        fitting = std::min<long long>(fitting, 100LL * std::max(0, area.width()) / layoutAt100.width());
    if (layoutAt100.height() > 0)
        fitting = std::min<long long>(fitting, 100LL * std::max(0, area.height()) / layoutAt100.height());
    return fitting;
}

int boundedScalePercent(int percent, int fitting)
{
    if (percent <= 100)
        return percent;
    return std::max(100, std::min(percent, fitting));
}
