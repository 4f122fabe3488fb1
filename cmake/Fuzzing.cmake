# -DFIVECHARTS_FUZZ=ON (with clang++) builds the libFuzzer targets in fuzz/.
# Everything is then compiled with the coverage instrumentation libFuzzer
# steers by and with the same sanitizers as the targets, so a fault inside the
# code under test is caught where it happens rather than where its result is
# checked. The targets themselves add -fsanitize=fuzzer (fuzz/CMakeLists.txt).
option(FIVECHARTS_FUZZ "Build the libFuzzer targets in fuzz/" OFF)
if(FIVECHARTS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FIVECHARTS_FUZZ needs clang++ (libFuzzer): configure with "
                        "-DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(NOT BUILD_TESTING)
    message(FATAL_ERROR "FIVECHARTS_FUZZ needs BUILD_TESTING=ON: the targets check "
                        "against the tests' pinned tables")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
