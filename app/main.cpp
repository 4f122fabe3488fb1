// fivecharts: five numbers, three charts. Creates the application object and
// the main window and runs the event loop until the window is closed.

#include "main_form.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Read as the PNG it is: left to guess the format, Qt first loads every
    // image format plugin to ask it, which costs start-up a millisecond.
    QFile iconFile(QStringLiteral(":/fivecharts/fivecharts.png"));
    iconFile.open(QIODevice::ReadOnly);
    QImageReader icon(&iconFile, "png");
    icon.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
    // Lets a desktop match the window to its installed entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.fivecharts.FiveCharts"));

    ui::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
