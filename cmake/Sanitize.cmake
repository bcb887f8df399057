# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build when CLIPMINT_SANITIZE is on.
# CLIPMINT_FUZZ adds libFuzzer's coverage instrumentation to every library (clang only); the fuzz
# targets link libFuzzer's main (tests/fuzz/CMakeLists.txt).
if(CLIPMINT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CLIPMINT_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(CLIPMINT_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(CLIPMINT_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
  # The sanitized build is the test build: light optimisation and line tables only compile much
  # faster and still give readable reports. Fuzzing wants executions per second more.
  if(CLIPMINT_FUZZ)
    add_compile_options(-O2 -g1)
  else()
    add_compile_options(-O1 -g1)
  endif()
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
