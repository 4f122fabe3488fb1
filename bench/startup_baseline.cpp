// What start-up is measured against: a bare Qt 6 window of the program's
// size with five QLineEdits and a QPushButton where the program has its
// fields and its button, and the program's QApplication set-up; no fonts of
// its own, no icon, nothing else. The first-paint probe of bench/startup.sh
// watches it.
//
// Built a second time with FIVECHARTS_MULTILINE_FIELDS, each field is the
// Qt controls the program's field is made of: a QPlainTextEdit holding "1"
// with two arrow QToolButtons. Against that one the program's ratio is the
// cost of its own code alone, the controls set aside.

#include "bench/first_paint_probe.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace {

QWidget* makeField(QWidget* window) {
#ifdef FIVECHARTS_MULTILINE_FIELDS
    auto* field = new QPlainTextEdit(QStringLiteral("1"), window);
    for (const Qt::ArrowType arrow : {Qt::UpArrow, Qt::DownArrow}) {
        auto* button = new QToolButton(field);
        button->setArrowType(arrow);
        button->setGeometry(64, arrow == Qt::UpArrow ? 2 : 11, 15, 9);
    }
    return field;
#else
    return new QLineEdit(QStringLiteral("1"), window);
#endif
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.fivecharts.FiveCharts"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Дивелан"));
    window.setGeometry(199, 103, 560, 455);
    for (int i = 0; i < 5; ++i) {
        makeField(&window)->setGeometry(464, 8 + 24 * i, 81, 22);
    }
    auto* button = new QPushButton(QStringLiteral("Построить"), &window);
    button->setGeometry(464, 136, 81, 25);

    bench::reportFirstPaintAndQuit(&window);
    window.show();
    return QApplication::exec();
}
