#pragma once

#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

// The test's own connection to the X server, to read what the server holds
// about windows (properties, frames, geometry) without going through Qt, the
// code under test.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool connected() const;
    xcb_window_t root() const;

    // A property of 32-bit items (CARDINAL or WINDOW); empty if it is not
    // set or the window does not exist.
    std::vector<std::uint32_t> property(xcb_window_t window, const char* name) const;

    xcb_window_t selectionOwner(const char* selection) const;

    // A window manager is running: the root names a check window that names
    // itself. A stale entry left by one that has gone names nothing.
    bool hasWindowManager() const;

    // The window's outer rectangle on the screen, its border included.
    std::optional<QRect> outerGeometry(xcb_window_t window) const;

    // The window that holds the given one among the root's children: the
    // frame a reparenting window manager put around it, or the window itself.
    xcb_window_t topLevelOf(xcb_window_t window) const;

private:
    xcb_atom_t atom(const char* name) const;

    xcb_connection_t* m_connection;
};
