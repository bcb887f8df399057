# clipmint_library(NAME DEPS...) builds the static library of the calling folder from every source in it.
function(clipmint_library name)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB _cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_cpp)
    add_library(${name} STATIC ${_src})
    # Qt's moc in CMake 3.25 reruns only when a header it already knows changes; a header added to
    # the folder later would be left out of an existing build folder. So a change of the header list
    # throws away the moc step's timestamp, which makes it run again.
    list(FILTER _src INCLUDE REGEX "\\.h$")
    set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_headers.txt)
    if(EXISTS ${_list_file})
      file(READ ${_list_file} _old)
    else()
      set(_old "")
    endif()
    if(NOT "${_old}" STREQUAL "${_src}")
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
      file(WRITE ${_list_file} "${_src}")
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE clipmint_warnings PUBLIC ${ARGN})
  else()
    # A folder whose sources are still to come: headers only for now.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# The test programs share two precompiled headers, each compiled once by a small target that owns it
# (made in tests/CMakeLists.txt): clipmint_test_pch holds GoogleTest's headers, clipmint_test_pch_qt
# GoogleTest's and Qt Widgets' for the programs that use Qt. A precompiled header serves only code
# compiled with the settings it was made with, so every test program is position-independent code, as
# Qt asks of the programs that link it anyway; a program's own definitions (CLIPMINT_MEDIA_CACHE...) do
# not matter, as the shared headers never name them. -Winvalid-pch, an error under CLIPMINT_WERROR,
# reports a program that could not use the header.
#
# clipmint_test_pch_owner(NAME [Qt6::Widgets]) makes an owner; with Qt6::Widgets, of the Qt header.
function(clipmint_test_pch_owner name)
  set(_src ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${_src})
    file(WRITE ${_src} "// Owns the precompiled header that the test programs share.\n")
  endif()
  add_library(${name} OBJECT ${_src})
  target_link_libraries(${name} PRIVATE clipmint_warnings ${ARGN} GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE -fPIC)
  set(_pch <gtest/gtest.h> <gmock/gmock.h>)
  if(ARGN)
    list(APPEND _pch <QtWidgets/QtWidgets>)
  endif()
  target_precompile_headers(${name} PRIVATE ${_pch})
endfunction()

# clipmint_test(NAME [QT] SOURCES... LIBS libs...) builds one GoogleTest program and registers its tests;
# QT marks a test program that uses Qt Widgets (it then shares the precompiled header with Qt's).
function(clipmint_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE clipmint_warnings ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fPIC)
  if(T_QT)
    target_precompile_headers(${name} REUSE_FROM clipmint_test_pch_qt)
  else()
    target_precompile_headers(${name} REUSE_FROM clipmint_test_pch)
  endif()
  # Every test of the program runs with these variables. They are set after the tests are found (a
  # list given to gtest_discover_tests' PROPERTIES arrives cut after its first item).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS)
  set(_env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1)
  set(_env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${_env_file} "if(${name}_TESTS)\n"
                          "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${_env}]==])\n"
                          "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_env_file})
endfunction()

# clipmint_test_folder(NAME [QT] LIBS libs...) builds one GoogleTest program from every *.cpp of the calling
# test folder, so that new test files join without editing the build.
function(clipmint_test_folder name)
  cmake_parse_arguments(T "QT" "" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_qt)
  if(T_QT)
    set(_qt QT)
  endif()
  if(_src)
    clipmint_test(${name} ${_qt} SOURCES ${_src} LIBS ${T_LIBS})
  endif()
endfunction()
