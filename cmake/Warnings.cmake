# Warning settings shared by every target of the project. CLIPMINT_WERROR turns every warning into an
# error; scripts/test builds with it, so a warning fails the test run like a failing test does.
add_library(clipmint_warnings INTERFACE)
target_compile_options(clipmint_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wshadow=local -Wnon-virtual-dtor)
if(CLIPMINT_WERROR)
  target_compile_options(clipmint_warnings INTERFACE -Werror)
endif()
