/*
 * Finds the windows that belong to a process by walking the top of the X window tree, or lists
 * them as text. Display owns the connection and gathers the windows level by level: tree queries
 * yield the ids, describe() turns them into Window records, and the public functions filter or
 * print those. Each function that opens a Display sees the tree afresh. Check connected() before
 * windows(), which reads the connection's setup data.
 */
#include "tools/program_window.h"

#include "tools/xcb_reply.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tools {

namespace {

struct Window {
    xcb_window_t id = XCB_NONE;
    // Wider than the 32-bit property, so that -1 cannot collide with a stored value.
    std::int64_t pid = -1; // -1: the window names no process
    std::uint8_t mapState = XCB_MAP_STATE_UNMAPPED;
    bool overrideRedirect = false;
    std::string name;
};

class Display {
public:
    Display()
        : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool connected() const { return xcb_connection_has_error(m_connection) == 0; }

    // The root's children and two levels below them. The requests of a level
    // go out together, so a desktop's hundreds of windows take three round
    // trips, not hundreds; a window that is destroyed meanwhile is left out.
    std::vector<Window> windows() {
        // Looked up once and passed down, since each lookup waits for a reply.
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        std::vector<xcb_window_t> level{
            xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root};
        std::vector<Window> found;
        // Depth 0 describes the root's children, 1 and 2 the levels beneath; the root itself is
        // not described. A window that a window manager has put inside a frame is found further
        // down than the first level.
        for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
            std::vector<xcb_query_tree_cookie_t> trees;
            for (const xcb_window_t window : level)
                trees.push_back(xcb_query_tree(m_connection, window));
            std::vector<xcb_window_t> children;
            for (const xcb_query_tree_cookie_t cookie : trees) {
                const auto tree = takeReply(xcb_query_tree_reply, m_connection, cookie);
                if (!tree)
                    continue;
                // The ids point into the reply, so they are copied while it is still held.
                const xcb_window_t* ids = xcb_query_tree_children(tree.get());
                children.insert(children.end(), ids,
                                ids + xcb_query_tree_children_length(tree.get()));
            }
            // This has to run before the move below, which gives the children away to become the
            // next level.
            describe(children, pidAtom, found);
            level = std::move(children);
        }
        return found;
    }

private:
    xcb_atom_t atom(const char* name) {
        const auto reply = takeReply(
            xcb_intern_atom_reply, m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    void describe(const std::vector<xcb_window_t>& ids, xcb_atom_t pidAtom,
                  std::vector<Window>& found) {
        // The cookies for one window's three requests, kept until the requests for all the ids are
        // out.
        struct Asked {
            xcb_window_t id;
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_property_cookie_t pid;
            xcb_get_property_cookie_t name;
        };
        std::vector<Asked> asked;
        for (const xcb_window_t id : ids) {
            // Property lengths are in 32-bit units: one item for the pid and 64 units, or 256
            // bytes, for the name, so a longer name is cut off there.
            asked.push_back(
                {id, xcb_get_window_attributes(m_connection, id),
                 xcb_get_property(m_connection, 0, id, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                 xcb_get_property(m_connection, 0, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY,
                                  0, 64)});
        }
        for (const Asked& a : asked) {
            // All three replies are collected before the check, so that a vanished window leaves
            // none behind in the connection.
            const auto attributes =
                takeReply(xcb_get_window_attributes_reply, m_connection, a.attributes);
            const auto pid = takeReply(xcb_get_property_reply, m_connection, a.pid);
            const auto name = takeReply(xcb_get_property_reply, m_connection, a.name);
            if (!attributes)
                continue; // gone meanwhile
            Window window;
            window.id = a.id;
            window.mapState = attributes->map_state;
            window.overrideRedirect = attributes->override_redirect != 0;
            // A property that is not set comes back as a reply with format 0, not as a failure, so
            // format and length are checked before the value is read.
            if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4)
                window.pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()));
            // The bytes carry no terminating null, so the length bounds the copy.
            if (name && name->format == 8) {
                window.name.assign(
                    static_cast<const char*>(xcb_get_property_value(name.get())),
                    static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
            }
            found.push_back(std::move(window));
        }
    }

    xcb_connection_t* m_connection;
};

const char* mapStateName(std::uint8_t state) {
    switch (state) {
    case XCB_MAP_STATE_VIEWABLE:
        return "viewable";
    case XCB_MAP_STATE_UNVIEWABLE:
        return "mapped under an unmapped parent";
    default:
        return "unmapped";
    }
}

} // namespace

std::vector<std::uint32_t> viewableWindowsOf(std::int64_t pid) {
    Display display;
    std::vector<std::uint32_t> found;
    if (!display.connected())
        return found;
    for (const Window& window : display.windows()) {
        // Viewable means that the window and all its ancestors are mapped. Override-redirect
        // windows, as menus and tooltips commonly are, bypass the window manager and are left out.
        if (window.pid == pid && window.mapState == XCB_MAP_STATE_VIEWABLE &&
            !window.overrideRedirect)
            found.push_back(window.id);
    }
    return found;
}

std::optional<std::uint32_t> viewableWindowOf(std::int64_t pid) {
    const std::vector<std::uint32_t> windows = viewableWindowsOf(pid);
    if (windows.empty())
        return std::nullopt;
    // Windows are gathered level by level, so this is a match nearest to the root.
    return windows.front();
}

std::string describeWindows() {
    Display display;
    if (!display.connected())
        return "no display to connect to";
    std::string text;
    int anonymous = 0;
    for (const Window& window : display.windows()) {
        // Windows without a pid get no line of their own and appear only in the closing count.
        if (window.pid < 0) {
            ++anonymous;
            continue;
        }
        char line[160];
        std::snprintf(line, sizeof line, "window 0x%x of pid %lld, %s%s, named \"", window.id,
                      static_cast<long long>(window.pid), mapStateName(window.mapState),
                      window.overrideRedirect ? ", override-redirect" : "");
        // The name is appended outside the fixed buffer: it can run to 256 bytes, and formatting
        // it into the 160 would cut it off.
        text += line + window.name + "\"\n";
    }
    text += std::to_string(anonymous) + " windows naming no process\n";
    return text;
}

} // namespace tools
