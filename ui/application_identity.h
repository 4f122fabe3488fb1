#pragma once

#include "ui/window_layout.h"

#include <QIcon>

namespace ui {

// The program's own drawing in every size the desktop's icon theme gets,
// smallest first.
QIcon applicationIcon();

// Gives the application its icon and the name of its installed desktop entry,
// so that a desktop can match the window to its entry. The icon comes in its
// small sizes at once (up to 48 pixels, what title bars and task bars draw)
// and in every size once the first widget has painted, for the window
// manager's _NET_WM_ICON: the large sizes are most of the property's 360 kB,
// which start-up then neither converts nor sends before the window is shown.
// Called once, after the QApplication is made.
void setApplicationIdentity();

// Makes the window's font, fitted to the screen as `layout` has it, the
// application's: the error box and the fields' context menus speak in the
// small face as the window rather than in Qt's larger default. Qt's own
// default face is then never loaded,
// which spares start-up a font. Called before the window is made.
void setApplicationFont(const WindowLayout& layout);

// All of the application's set-up before its window, as the program and its
// start-up probe both need it: Qt's translation for the user's locale with
// the direction pinned left to right (installQtTranslation), the identity above, what screen readers see
// of the program's own widgets (installAccessibleInterfaces), the window's
// layout fitted to the primary screen and that layout's font for the
// application. Returns the layout for the window.
WindowLayout setUpApplication();

} // namespace ui
