#pragma once

#include <QLocale>

namespace ui {

// Qt's own words in the user's language: the fields' context menus (Undo,
// Copy, Paste...), the error box's button and what a screen reader is told of
// an action ("Triggers the action", "Increase the value") come from Qt's
// translation of its base module for `locale` (qtbase_<language>.qm in Qt's
// translations folder, Debian's qt6-translations-l10n), as in any Qt program
// that installs it. Where there is none, Qt's English stays.
//
// The window is laid out at fixed pixel positions, so its direction is pinned
// left to right: loading a translation of a right-to-left language (Hebrew,
// Arabic) would otherwise turn the whole application round.
//
// Called once before the window is made (QLocale() is the user's locale, from
// LC_ALL, LC_MESSAGES or LANG); a later call replaces the translation it
// installed before.
void installQtTranslation(const QLocale& locale = QLocale());

} // namespace ui
