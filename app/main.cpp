// fivecharts: five numbers, three charts. Creates the application object and
// the main window and runs the event loop until the window is closed.

#include "main_form.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/fivecharts/fivecharts.png")));
    // Lets a desktop match the window to its installed entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.fivecharts.FiveCharts"));

    ui::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
