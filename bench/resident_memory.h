#pragma once

namespace bench {

// The process's peak resident memory so far (VmHWM of /proc/self/status), in
// kB; -1 if it cannot be read.
long peakResidentKb();
// The process's resident memory now (VmRSS), in kB; -1 if it cannot be read.
long residentKb();

} // namespace bench
