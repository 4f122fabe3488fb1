// close_window WINDOW: asks the X window WINDOW (an id as xdotool prints it,
// in decimal, or in hexadecimal with 0x) to close as a window manager's close
// button does. Exits with 0 once the request is sent, 1 when the window does
// not exist or there is no display, 2 on a wrong argument.

#include "tools/close_window.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: close_window WINDOW\n");
        return 2;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long window = std::strtoul(argv[1], &end, 0);
    if (errno != 0 || end == argv[1] || *end != '\0' || window == 0 || window > 0xffffffffUL) {
        std::fprintf(stderr, "close_window: '%s' is not a window id\n", argv[1]);
        return 2;
    }
    if (!tools::requestClose(static_cast<std::uint32_t>(window))) {
        std::fprintf(stderr, "close_window: no window %s on the display\n", argv[1]);
        return 1;
    }
    return 0;
}
