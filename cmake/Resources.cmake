# Files the programs keep beside themselves: the language files are copied from resources/ into the
# folder of each built program (bin/Languages for Clipmint, legacy/bin/Languages for Clipmint Legacy),
# so that a build runs with every text in place and the two programs keep their settings apart.
file(GLOB _clipmint_language_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/Languages/*)

# clipmint_copy_languages(TARGET FOLDER) makes TARGET copy the language files into FOLDER/Languages.
function(clipmint_copy_languages target folder)
  set(_stamp ${CMAKE_BINARY_DIR}/${target}.stamp)
  add_custom_command(
    OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/Languages
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_clipmint_language_files} ${folder}/Languages
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_clipmint_language_files}
    COMMENT "Copying the language files beside ${folder}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${_stamp})
endfunction()

clipmint_copy_languages(clipmint_resources ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
