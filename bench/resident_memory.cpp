/*
 * Scans /proc/self/status line by line with a scanf format that names the wanted figure and takes
 * its number.
 */
#include "bench/resident_memory.h"

#include <cstdio>

namespace bench {

namespace {

long statusKb(const char* format) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    long kb = -1;
    char line[256];
    while (kb < 0 && std::fgets(line, sizeof line, status) != nullptr) {
        // A line that doesn't match the format's leading text leaves kb at -1, so the loop reads
        // on.
        std::sscanf(line, format, &kb);
    }
    std::fclose(status);
    return kb;
}

} // namespace

long peakResidentKb() {
    return statusKb("VmHWM: %ld kB");
}

long residentKb() {
    return statusKb("VmRSS: %ld kB");
}

} // namespace bench
