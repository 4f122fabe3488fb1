// The program as app/main.cpp starts it, with the first-paint probe of
// bench/startup.sh watching its window.

#include "application_identity.h"
#include "first_paint_probe.h"
#include "main_form.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ui::TForm1 Form1(ui::setUpApplication());
    bench::reportFirstPaintAndQuit(&Form1);
    Form1.show();
    return QApplication::exec();
}
