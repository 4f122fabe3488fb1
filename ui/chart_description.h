#pragma once

#include "charts/chart_figures.h"

#include <QString>

namespace ui {

// The charts of a press in words, for a screen reader: each of the five
// values and the share of the pie, in per cent, that its colour covers as
// drawn. The shares are those of the 628 radial lines, so they add up to 100
// and follow the pie whatever the values were, even where a sector is lost
// to truncation or a running total never comes round.
QString chartDescription(const charts::ChartFigures& figures);

// What the chart area says before the first press.
QString noChartsDescription();

} // namespace ui
