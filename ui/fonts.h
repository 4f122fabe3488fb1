#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace ui {

// The window's layout names its faces "MS Sans Serif" (the window) and
// "Times New Roman" (the button), which few Linux desktops have; left to
// fontconfig they would become whatever it picks on each machine. Each is
// pinned to one installed face of the same kind instead, so the window looks
// the same everywhere: DejaVu Sans (at 11 pixels its text height is the 13
// the layout is designed for) and Liberation Serif (metric-compatible with
// Times New Roman). Other names pass unchanged.
QString pinnedFamily(const QString& requested);

// A font of the requested face at a layout's height. A negative height is a
// character height in pixels (-11 is an 11-pixel character height); a
// positive one is taken as the same, the difference being the internal
// leading that Qt's pixel size leaves out anyway.
QFont layoutFont(const QString& requested, int height);

} // namespace ui
