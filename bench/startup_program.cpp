// The program as app/main.cpp starts it, with the first-paint probe of
// bench/startup.sh watching its window.

#include "bench/first_paint_probe.h"
#include "ui/application_identity.h"
#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ui::MainWindow window(ui::setUpApplication());
    bench::reportFirstPaintAndQuit(&window);
    window.show();
    return QApplication::exec();
}
