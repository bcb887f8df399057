# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build when CLIPMINT_SANITIZE is on.
add_library(clipmint_sanitize INTERFACE)
if(CLIPMINT_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
