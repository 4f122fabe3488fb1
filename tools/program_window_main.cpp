// program_window PID [SECONDS]: waits until process PID has a viewable
// top-level window on the display (30 s unless given) and prints its id in
// decimal, as xdotool does. Exits with 0 then; with 1, saying what windows it
// saw, when the time ran out or the process ended first; 2 on a wrong
// argument. For the scripts that start the program.

#include "tools/program_window.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Whether the process is still running: a zombie (ended, not yet waited for
// by the shell that started it) is not.
bool running(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: program_window PID [SECONDS]\n");
        return 2;
    }
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(argv[1], &end, 10);
    if (errno != 0 || end == argv[1] || *end != '\0' || pid <= 0) {
        std::fprintf(stderr, "program_window: '%s' is not a process id\n", argv[1]);
        return 2;
    }
    long seconds = 30;
    if (argc == 3) {
        seconds = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || seconds <= 0 || seconds > 3600) {
            std::fprintf(stderr, "program_window: '%s' is not a number of seconds\n", argv[2]);
            return 2;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (const auto window = tools::viewableWindowOf(pid)) {
            std::printf("%u\n", *window);
            return 0;
        }
        const bool alive = running(pid);
        if (!alive || std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "program_window: %s; on the display:\n%s",
                         alive ? "no viewable window of the process in time"
                               : "the process ended without a viewable window",
                         tools::describeWindows().c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
