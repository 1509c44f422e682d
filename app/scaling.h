#pragma once
// How far the window's controls are scaled on the first display. Pure
// functions, so the rule can be checked without a screen.

#include <QSize>

// The percentage S for a screen W pixels wide whose logical resolution is
// 96 + P pixels per inch, rounded to the nearest integer, halves to even:
//   W > 800: 100 W / 800 (P <= 0), 100 (P > 0)
//   W = 800: 100 - P
//   W < 800: 100 - 100 (800 / W - 1) (P <= 0), 100 - 200 (800 / W - 1) (P > 0)
int scalePercent(int screenWidth, int pixelsPerInchAbove96);

// The largest whole percentage at which a layout of the given size at 100 %
// still fits the area; a huge number when the layout has no size.
int fittingPercent(QSize layoutAt100, QSize area);

// S itself when it does not grow the controls; otherwise S, but never beyond
// the fitting percentage (and never below 100): the window keeps its size,
// so growing the controls further pushes them out of it.
int boundedScalePercent(int percent, int fitting);
