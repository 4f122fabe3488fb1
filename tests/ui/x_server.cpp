/*
 * Reads window state straight from the X server over one connection held for the object's
 * lifetime. Each query sends a request and waits for its reply, and a failed reply becomes an
 * empty value, so a window that vanishes does not end the test. Check connected() before the
 * queries, as root() dereferences setup data that a failed connection does not have.
 */
#include "tests/ui/x_server.h"

#include "tools/xcb_reply.h"

#include <cstdlib>
#include <cstring>
#include <memory>

XServer::XServer()
    : m_connection(xcb_connect(nullptr, nullptr)) {}

XServer::~XServer() {
    // xcb_connect returns a connection object even on failure, and that too has to be released.
    xcb_disconnect(m_connection);
}

bool XServer::connected() const {
    return xcb_connection_has_error(m_connection) == 0;
}

xcb_window_t XServer::root() const {
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

xcb_atom_t XServer::atom(const char* name) const {
    const auto reply = tools::takeReply(
        xcb_intern_atom_reply, m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<std::uint32_t> XServer::property(xcb_window_t window, const char* name) const {
    // The length of 16 counts 32-bit units, so at most 16 items are read.
    const auto reply = tools::takeReply(
        xcb_get_property_reply, m_connection,
        xcb_get_property(m_connection, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 16));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: four frame extents take 16 bytes, giving 4 items. They are
    // copied out while the reply is still held.
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

xcb_window_t XServer::selectionOwner(const char* selection) const {
    const auto reply = tools::takeReply(xcb_get_selection_owner_reply, m_connection,
                                        xcb_get_selection_owner(m_connection, atom(selection)));
    return reply ? reply->owner : xcb_window_t{XCB_NONE};
}

bool XServer::hasWindowManager() const {
    const auto check = property(root(), "_NET_SUPPORTING_WM_CHECK");
    return !check.empty() && property(check[0], "_NET_SUPPORTING_WM_CHECK") == check;
}

std::optional<QRect> XServer::outerGeometry(xcb_window_t window) const {
    const auto geometry = tools::takeReply(xcb_get_geometry_reply, m_connection,
                                           xcb_get_geometry(m_connection, window));
    // The geometry reply's position is relative to the parent, which may be a frame, so the origin
    // is translated to root coordinates instead.
    const auto origin =
        tools::takeReply(xcb_translate_coordinates_reply, m_connection,
                         xcb_translate_coordinates(m_connection, window, root(), 0, 0));
    if (!geometry || !origin) {
        return std::nullopt;
    }
    // The translated origin lies inside the border. With a border of 2, an origin of 10 and a
    // width of 100, the outer rectangle starts at 8 and is 104 wide.
    const int border = geometry->border_width;
    return QRect(origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

xcb_window_t XServer::topLevelOf(xcb_window_t window) const {
    for (;;) {
        const auto tree = tools::takeReply(xcb_query_tree_reply, m_connection,
                                           xcb_query_tree(m_connection, window));
        // The root has no parent, and a failed query ends the climb at the last window reached.
        if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE) {
            return window;
        }
        window = tree->parent;
    }
}
