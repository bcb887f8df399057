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

# clipmint_test(NAME [QT] SOURCES... LIBS libs...) builds one GoogleTest program and registers its tests;
# QT marks a test program that uses Qt (its headers are then precompiled too).
function(clipmint_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE clipmint_warnings ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # GoogleTest's headers, and Qt's where the test uses Qt, are compiled once per test program.
  set(_pch <gtest/gtest.h> <gmock/gmock.h>)
  if(T_QT)
    list(APPEND _pch <QtWidgets/QtWidgets>)
  endif()
  target_precompile_headers(${name} PRIVATE ${_pch})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CLIPMINT_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1")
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
