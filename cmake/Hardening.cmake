# Debian's hardening flags for every target, as the release that builds gives
# them: what `dpkg-buildflags` adds with hardening=+all over hardening=-all.
# On Debian 12 that is a stack protector, format string warnings, glibc's
# checked string and memory functions and a read-only relocation table
# resolved at start-up (relro and bind-now); Debian 13 adds stack clash
# protection and control-flow protection (-fcf-protection). Position-
# independent executables are the compiler's default on Debian. The package
# build (debian/rules) turns this off and takes the same flags from dpkg
# itself.
option(FIVECHARTS_HARDENING "Build with Debian's hardening flags (from dpkg-buildflags)" ON)
if(FIVECHARTS_HARDENING)
  find_program(FIVECHARTS_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT FIVECHARTS_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (Debian's dpkg-dev) gives the hardening flags; install "
                        "it, or configure with -DFIVECHARTS_HARDENING=OFF")
  endif()

  # fivecharts_hardening_flags(FLAGS OUT): the words of dpkg-buildflags' FLAGS
  # (CPPFLAGS, CXXFLAGS, LDFLAGS) with hardening=+all that hardening=-all
  # lacks. The caller's own DEB_* settings are left out of both.
  function(fivecharts_hardening_flags flags out)
    foreach(setting all none)
      set(hardening +all)
      if(setting STREQUAL "none")
        set(hardening -all)
      endif()
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DEB_${flags}_SET --unset=DEB_${flags}_APPEND
                --unset=DEB_${flags}_MAINT_SET --unset=DEB_${flags}_MAINT_APPEND
                --unset=DEB_BUILD_OPTIONS DEB_BUILD_MAINT_OPTIONS=hardening=${hardening}
                ${FIVECHARTS_DPKG_BUILDFLAGS} --get ${flags}
        OUTPUT_VARIABLE words OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(${setting} UNIX_COMMAND "${words}")
    endforeach()
    if(none)
      list(REMOVE_ITEM all ${none})
    endif()
    set(${out} ${all} PARENT_SCOPE)
  endfunction()

  fivecharts_hardening_flags(CPPFLAGS hardening_cppflags)
  fivecharts_hardening_flags(CXXFLAGS hardening_cxxflags)
  fivecharts_hardening_flags(LDFLAGS hardening_ldflags)
  string(JOIN " " shown ${hardening_cppflags} ${hardening_cxxflags} ${hardening_ldflags})
  message(STATUS "Hardening flags from dpkg-buildflags: ${shown}")

  add_compile_options(${hardening_cxxflags})
  foreach(flag IN LISTS hardening_cppflags)
    if(flag MATCHES "^-D(_FORTIFY_SOURCE=.*)$")
      # The checked functions work only where the optimiser knows object
      # sizes (glibc warns without -O); under the sanitizers they would stand
      # in front of the sanitizers' own checks of the same calls.
      if(NOT FIVECHARTS_SANITIZE AND NOT FIVECHARTS_FUZZ)
        add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${CMAKE_MATCH_1}>)
      endif()
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
  add_link_options(${hardening_ldflags})
endif()
