// A weston module for the Wayland test: on the signal closeSignal() the
// compositor asks every window on its screen to close (xdg_toplevel.close),
// the request a compositor's own close button or key sends. Weston's headless
// backend has no seat, so nothing a user does can reach the window there; this
// is the compositor's own close. Loaded with `weston --modules=<path of this
// module>`.

// Weston 12 merged libweston-desktop into libweston, and its header with it.
#if __has_include(<libweston/desktop.h>)
#include <libweston/desktop.h>
#else
#include <libweston-desktop/libweston-desktop.h>
#endif
#include <libweston/libweston.h>
#include <weston/weston.h>

#include <csignal>
#include <set>

namespace {

// A real-time signal, which weston leaves to its modules: weston itself ends
// on SIGTERM, SIGINT and SIGQUIT, weston 14 (Debian 13's) on SIGUSR2 as
// well, and its Xwayland launcher waits for SIGUSR1. tests/app/desktop_session.py sends
// the same signal.
int closeSignal() { return SIGRTMIN + 1; }

struct CloseModule {
    weston_compositor* compositor = nullptr;
    wl_event_source* signal = nullptr;
    wl_listener destroyed{};
};

// Each window once, however many views it has. (libweston does not tell a
// window's parent; the test closes the program when it shows its main window
// alone.)
int closeTopLevels(int, void* data) {
    auto* module = static_cast<CloseModule*>(data);
    std::set<weston_desktop_surface*> closed;
    weston_view* view = nullptr;
    wl_list_for_each(view, &module->compositor->view_list, link) {
        weston_surface* surface = view->surface;
        if (surface == nullptr || !weston_surface_is_desktop_surface(surface))
            continue;
        weston_desktop_surface* desktop = weston_surface_get_desktop_surface(surface);
        if (!closed.insert(desktop).second)
            continue;
        const char* title = weston_desktop_surface_get_title(desktop);
        weston_log("close module: closing \"%s\" of pid %d\n", title != nullptr ? title : "",
                   static_cast<int>(weston_desktop_surface_get_pid(desktop)));
        weston_desktop_surface_close(desktop);
    }
    return 0;
}

void compositorDestroyed(wl_listener* listener, void*) {
    CloseModule* module = wl_container_of(listener, module, destroyed);
    wl_event_source_remove(module->signal);
    delete module;
}

} // namespace

extern "C" WL_EXPORT int wet_module_init(weston_compositor* compositor, int*, char*[]) {
    auto* module = new CloseModule;
    module->compositor = compositor;
    module->signal = wl_event_loop_add_signal(wl_display_get_event_loop(compositor->wl_display),
                                              closeSignal(), closeTopLevels, module);
    if (module->signal == nullptr) {
        delete module;
        return -1;
    }
    module->destroyed.notify = compositorDestroyed;
    wl_signal_add(&compositor->destroy_signal, &module->destroyed);
    return 0;
}
