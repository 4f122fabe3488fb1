/*
 * Turns each call into XCB requests on a connection it is handed and never closes. Calls with an
 * answer block until the server's reply is in; the others only queue a request, and all of those
 * but createWindow() flush it at once. What a selection's owner sends is not returned here: it
 * arrives later as events for the window.
 */
#include "ui/field/xcb_selection_connection.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace ui {

namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// XCB allocates replies with malloc, so they must go back through free, not delete; a null reply
// is held harmlessly.
template <typename Reply> Owned<Reply> own(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

} // namespace

XcbSelectionConnection::XcbSelectionConnection(xcb_connection_t* connection)
    : m_connection(connection) {}

void XcbSelectionConnection::internAtoms(std::span<const QByteArrayView> names,
                                         std::span<std::uint32_t> atoms) {
    // All asked before any reply is waited for.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const QByteArrayView name : names)
        cookies.push_back(
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()), name.data()));
    // A failed request yields atom 0 (None) in its own slot, so the later atoms still match their
    // names.
    for (std::size_t i = 0; i < cookies.size() && i < atoms.size(); ++i) {
        const auto reply = own(xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
    }
}

std::uint32_t XcbSelectionConnection::createWindow() {
    const std::uint32_t window = xcb_generate_id(m_connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // Without this mask the server would send no PropertyNotify for the window, and a transfer in
    // parts could not be followed.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return window;
}

void XcbSelectionConnection::destroyWindow(std::uint32_t window) {
    xcb_destroy_window(m_connection, window);
    xcb_flush(m_connection);
}

void XcbSelectionConnection::convertSelection(std::uint32_t requestor, std::uint32_t selection,
                                              std::uint32_t target, std::uint32_t property) {
    xcb_convert_selection(m_connection, requestor, selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

// Offset and length count 32-bit units: a length of 1024 asks for up to 4096 bytes. An absent
// property still gives true, with type 0 and no bytes; false means no usable reply came.
bool XcbSelectionConnection::readProperty(std::uint32_t window, std::uint32_t property,
                                          std::uint32_t offset, std::uint32_t length,
                                          const std::function<void(const PropertyPiece&)>& take) {
    const auto reply = own(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset,
                         length),
        nullptr));
    if (!reply)
        return false;
    const int bytes = xcb_get_property_value_length(reply.get());
    if (bytes < 0)
        return false;
    // The bytes lie inside the reply, freed on return, so `take` must copy what it keeps.
    take(PropertyPiece{reply->type, reply->bytes_after,
                       QByteArrayView(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                      bytes)});
    return true;
}

void XcbSelectionConnection::deleteProperty(std::uint32_t window, std::uint32_t property) {
    xcb_delete_property(m_connection, window, property);
    xcb_flush(m_connection);
}

} // namespace ui
