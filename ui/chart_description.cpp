#include "ui/chart_description.h"

#include "charts/pie.h"
#include "charts/wrapping.h"

#include <QLocale>
#include <QStringList>

#include <array>

namespace ui {

namespace {

// How many of the pie's radial lines each colour draws. Colour i starts at
// the running total of the sectors before it and holds until a later colour
// starts; where totals coincide the later one wins, and a total outside the
// pie's steps never starts its colour.
std::array<int, 5> linesPerColour(const charts::ChartFigures& figures) {
    std::array<std::int32_t, 5> startsAt{};
    for (std::size_t i = 1; i < startsAt.size(); ++i) {
        startsAt[i] = charts::wrappingAdd(startsAt[i - 1], figures.sectors[i - 1]);
    }
    std::array<int, 5> lines{};
    std::size_t colour = 0;
    for (std::int32_t step = 0; step < charts::PieSteps; ++step) {
        for (std::size_t i = 1; i < startsAt.size(); ++i) {
            if (step == startsAt[i]) {
                colour = i;
            }
        }
        ++lines[colour];
    }
    return lines;
}

} // namespace

QString chartDescription(const charts::ChartFigures& figures) {
    // The window speaks Russian whatever the system's locale: a decimal comma.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const std::array<int, 5> lines = linesPerColour(figures);
    QStringList parts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double percent = 100.0 * lines[i] / charts::PieSteps;
        parts << QStringLiteral("Значение %1: %2 — %3 % круга")
                     .arg(i + 1)
                     .arg(figures.values[i])
                     .arg(russian.toString(percent, 'f', 1));
    }
    return parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString noChartsDescription() {
    return QStringLiteral("Диаграммы ещё не построены.");
}

} // namespace ui
