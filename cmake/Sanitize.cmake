# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build when CLIPMINT_SANITIZE is on.
if(CLIPMINT_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
  # The sanitized build is the test build: light optimisation and line tables only compile much
  # faster and still give readable reports.
  add_compile_options(-O1 -g1)
endif()
