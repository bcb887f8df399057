# Files the programs keep beside themselves: the language files are copied from resources/ into the
# folder of each built program (bin/Languages for Clipmint, legacy/bin/Languages for Clipmint Legacy,
# whose own texts in resources/legacy/Languages take the place of Clipmint's), so that a build runs
# with every text in place and the two programs keep their settings apart.
file(GLOB _clipmint_language_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/Languages/*)
file(GLOB _clipmint_legacy_language_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/legacy/Languages/*)

# clipmint_copy_languages(TARGET FOLDER FILES...) makes TARGET copy FILES into FOLDER/Languages; a
# later file of the same name replaces an earlier one.
function(clipmint_copy_languages target folder)
  set(_stamp ${CMAKE_BINARY_DIR}/${target}.stamp)
  set(_commands)
  foreach(f ${ARGN})
    list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${folder}/Languages)
  endforeach()
  add_custom_command(
    OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/Languages
    ${_commands}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${ARGN}
    COMMENT "Copying the language files into ${folder}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${_stamp})
endfunction()

clipmint_copy_languages(clipmint_resources ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${_clipmint_language_files})
set(CLIPMINT_LEGACY_BIN_DIR ${CMAKE_BINARY_DIR}/legacy/bin)
clipmint_copy_languages(clipmint_legacy_resources ${CLIPMINT_LEGACY_BIN_DIR} ${_clipmint_language_files}
                        ${_clipmint_legacy_language_files})
