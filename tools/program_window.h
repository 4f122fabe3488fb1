#pragma once

// Finds the top-level window of a given process on the X server: a window
// whose _NET_WM_PID names that process and which is mapped and viewable, as a
// user would see it. The end-to-end tests and the scripts wait for the
// program they started this way: by its pid, so that no other window (a
// window of the previous test's program that is still being destroyed, a
// window manager's) is taken for it, and over a connection that tolerates
// windows going away while it looks (xdotool's search exits with BadWindow
// then).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// The viewable windows of process `pid` that are not override-redirect (so
// no menus or tooltips): its main window and any box it shows. Looks at the
// root's children and two levels below them (where a reparenting window
// manager puts a client in its frame). Empty when there are none yet or no
// display can be opened.
std::vector<std::uint32_t> viewableWindowsOf(std::int64_t pid);

// The first of those, if any.
std::optional<std::uint32_t> viewableWindowOf(std::int64_t pid);

// What the display holds that a wait for a window could have met: one line
// per window that names a process (id, pid, map state, override-redirect,
// WM_NAME), and how many windows name none. For the message of a wait that
// gave up.
std::string describeWindows();

} // namespace tools
