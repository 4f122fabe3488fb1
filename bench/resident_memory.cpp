#include "bench/resident_memory.h"

#include <cstdio>

namespace bench {

long peakResidentKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    long kb = -1;
    char line[256];
    while (kb < 0 && std::fgets(line, sizeof line, status) != nullptr) {
        std::sscanf(line, "VmHWM: %ld kB", &kb);
    }
    std::fclose(status);
    return kb;
}

} // namespace bench
