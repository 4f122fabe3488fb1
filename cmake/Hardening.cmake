# Debian's hardening flags, as `dpkg-buildflags` gives them on Debian 12 with
# hardening=+all, for every target: a stack protector, glibc's checked string
# and memory functions, format string warnings, and a read-only relocation
# table resolved at start-up (relro and bind-now). Position-independent
# executables are the compiler's default on Debian.
option(FIVECHARTS_HARDENING "Build with Debian's hardening flags" ON)
if(FIVECHARTS_HARDENING)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
  # The checked functions work only where the optimiser knows object sizes
  # (glibc warns without -O); under the sanitizers they would stand in front
  # of the sanitizers' own checks of the same calls.
  if(NOT FIVECHARTS_SANITIZE AND NOT FIVECHARTS_FUZZ)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
