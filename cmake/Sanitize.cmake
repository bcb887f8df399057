# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build when CLIPMINT_SANITIZE is on.
if(CLIPMINT_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
  # The sanitized build is the test build: light optimisation and line tables only compile much
  # faster and still give readable reports.
  add_compile_options(-O1 -g1)
endif()

# ThreadSanitizer, for the painter threads. It cannot be combined with AddressSanitizer; build it in a
# folder of its own and run the painter tests there.
if(CLIPMINT_TSAN)
  if(CLIPMINT_SANITIZE)
    message(FATAL_ERROR "CLIPMINT_TSAN and CLIPMINT_SANITIZE cannot be used together")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=thread)
endif()
