// fivecharts: five numbers, three charts. Creates the application object and
// the main window and runs the event loop until the window is closed.

#include "ui/application_identity.h"
#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ui::MainWindow window(ui::setUpApplication());
    window.show();
    return QApplication::exec();
}
