/*
 * Sends a window a close message over a short-lived X connection. The window is looked up first,
 * then the two atoms are interned, and the event is sent and confirmed before disconnecting. A
 * true result means that the server accepted the event, not that the window has closed.
 */
#include "tools/close_window.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tools {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    // The caller owns the reply; free() accepts null, so one path serves both outcomes.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

bool windowExists(xcb_connection_t* connection, xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    // Passing an error pointer hands the error for a bad window id to this call instead of leaving
    // it in the event queue.
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), &error);
    const bool exists = reply != nullptr && error == nullptr;
    std::free(reply);
    std::free(error);
    return exists;
}

} // namespace

bool requestClose(std::uint32_t window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        // A failed connection is still an object that has to be released.
        xcb_disconnect(connection);
        return false;
    }
    bool sent = false;
    if (windowExists(connection, window)) {
        // Sent with an empty event mask, the event goes to the client that created the window.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = internAtom(connection, "WM_PROTOCOLS");
        event.data.data32[0] = internAtom(connection, "WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // Checked, so that the connection stays open until the server has
        // handled the request: closed straight after a flush, it lost about
        // one request in ten under Xvfb.
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                               reinterpret_cast<const char*>(&event)));
        sent = error == nullptr;
        std::free(error);
    }
    xcb_disconnect(connection);
    return sent;
}

} // namespace tools
