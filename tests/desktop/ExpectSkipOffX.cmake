# cmake -DPROGRAM=<desktop_tests> -P ExpectSkipOffX.cmake
# Runs the desktop test program where it has no X display to run on and fails unless it exits with 77
# (skipped) each time.
function(set_or_unset name value)
  if(value STREQUAL "")
    unset(ENV{${name}})
  else()
    set(ENV{${name}} "${value}")
  endif()
endfunction()

function(expect_skip display platform)
  set_or_unset(DISPLAY "${display}")
  set_or_unset(QT_QPA_PLATFORM "${platform}")
  execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 77)
    message(SEND_ERROR "DISPLAY='${display}' QT_QPA_PLATFORM='${platform}': exit ${status}, expected 77\n${out}")
  endif()
endfunction()

expect_skip("" offscreen) # no display, offscreen platform: a headless test run
expect_skip("" "")        # no display, no platform chosen: Qt would pick X and fail to connect
expect_skip(":0" offscreen) # a display, but Qt told to draw offscreen
