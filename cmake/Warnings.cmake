# Warning settings shared by every target of the project.
add_library(clipmint_warnings INTERFACE)
target_compile_options(clipmint_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wshadow=local -Wnon-virtual-dtor)
