#pragma once

// Asks a top-level X window to close the way a window manager's close button
// does: a WM_DELETE_WINDOW client message, which the program receives as a
// close request and may answer by quitting. (xdotool's windowclose destroys
// the window instead, and the program would never see a close.) Used by the
// end-to-end test and, through the close_window program, by the package check.

#include <cstdint>

namespace tools {

// Sends the request over a connection of its own to the display in DISPLAY
// and returns once the X server has handled it. False when no display can be
// opened, the window does not exist or the server refused the request.
bool requestClose(std::uint32_t window);

} // namespace tools
