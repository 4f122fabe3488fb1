#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace ui {

// The window asks for the Windows faces "MS Sans Serif" and "Times New Roman",
// which a Linux desktop does not have; left to fontconfig they would become
// whatever it picks on each machine. Each is pinned to one installed face of
// the same kind instead, so the window looks the same everywhere: DejaVu Sans
// (at 11 pixels it has the stored text height of 13) and Liberation Serif
// (metric-compatible with Times New Roman). Other names pass unchanged.
QString pinnedFamily(const QString& requested);

// A font of the requested face at a stored height. A negative height is a
// character height in pixels (-11 is an 11-pixel character height); a
// positive one is taken as the same, the difference being the internal
// leading that Qt's pixel size leaves out anyway.
QFont layoutFont(const QString& requested, int height);

} // namespace ui
