#pragma once

namespace ui {

// Makes Qt describe the program's own widgets to assistive technology through
// NumberFieldAccessible and MainWindowAccessible instead of as the text box
// and scroll area they are built on. Safe to call more than once; it must
// come before the first of those widgets is asked about.
void installAccessibleInterfaces();

} // namespace ui
