#pragma once

namespace ui {

// Gives the application its icon (the program's own 32 x 32 drawing) and the
// name of its installed desktop entry, so that a desktop can match the window
// to its entry. Called once, after the QApplication is made.
void setApplicationIdentity();

} // namespace ui
