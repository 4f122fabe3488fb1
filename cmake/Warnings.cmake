# One place for the warning flags; every target links fivecharts_warnings.
add_library(fivecharts_warnings INTERFACE)
target_compile_options(fivecharts_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<CXX_COMPILER_ID:GNU>:-Wsuggest-override>
  $<$<CXX_COMPILER_ID:Clang>:-Winconsistent-missing-override>)

option(FIVECHARTS_WERROR "Treat warnings as errors" OFF)
if(FIVECHARTS_WERROR)
  target_compile_options(fivecharts_warnings INTERFACE -Werror)
endif()
