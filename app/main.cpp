// fivecharts: five numbers, three charts. Creates the application object and
// the main window and runs the event loop until the window is closed.

#include "application_identity.h"
#include "main_form.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ui::TForm1 Form1(ui::setUpApplication());
    Form1.show();
    return QApplication::exec();
}
