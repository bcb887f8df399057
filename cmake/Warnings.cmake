# Warning settings shared by every target of the project. CLIPMINT_WERROR turns every warning into an
# error; scripts/test builds with it, so a warning fails the test run like a failing test does.
# -Wshadow=local is GCC's; clang (the fuzz build) does not know it.
add_library(clipmint_warnings INTERFACE)
target_compile_options(clipmint_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor)
if(CLIPMINT_WERROR)
  target_compile_options(clipmint_warnings INTERFACE -Werror)
endif()
