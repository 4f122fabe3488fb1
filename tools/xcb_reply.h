#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// The checks' X helpers and the tests' own X connections read replies the
// same way: owned, and with the error that comes instead of a reply freed
// at once rather than left to pile up in the connection's event queue.
namespace tools {

template <typename Reply> using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// `replyOf`'s reply to `cookie`, or null when an error came instead (the
// window is gone, say).
template <typename Reply, typename Cookie>
XcbReply<Reply> takeReply(Reply* (*replyOf)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                          xcb_connection_t* connection, Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    XcbReply<Reply> reply(replyOf(connection, cookie, &error), &std::free);
    std::free(error);
    return reply;
}

} // namespace tools
