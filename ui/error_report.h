#pragma once

#include <QString>

class QWidget;

namespace ui {

// How the program tells the user that something went wrong: one modal box
// with the message, titled after the program's executable.

// The title of the program's message boxes: the executable's file name
// without its folder, cut at its first full stop, with every character after
// the first in lower case (the first kept as it is).
QString applicationTitle(const QString& executablePath);

// Shows an application-modal message box (error icon, one OK button) with
// the text `message + "."` and the title
// applicationTitle(QCoreApplication::applicationFilePath()); blocks until it
// is closed. Afterwards the parent's window is active again and the keyboard
// focus is back where it was.
void showErrorReport(QWidget* parent, const QString& message);

} // namespace ui
