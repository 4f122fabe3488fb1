// What start-up is measured against: a bare Qt 6 window of the program's
// size with five QLineEdits and a QPushButton where the program has its
// fields and its button, and the program's QApplication set-up; no fonts of
// its own, no icon, nothing else. The first-paint probe of bench/startup.sh
// watches it.

#include "first_paint_probe.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.fivecharts.FiveCharts"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Дивелан"));
    window.setGeometry(199, 103, 560, 455);
    for (int i = 0; i < 5; ++i) {
        auto* field = new QLineEdit(QStringLiteral("1"), &window);
        field->setGeometry(464, 8 + 24 * i, 81, 22);
    }
    auto* button = new QPushButton(QStringLiteral("Построить"), &window);
    button->setGeometry(464, 136, 81, 25);

    bench::reportFirstPaintAndQuit(&window);
    window.show();
    return QApplication::exec();
}
