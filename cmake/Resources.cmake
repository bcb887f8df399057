# Files the program keeps beside itself: the language files are copied from resources/ into the folder
# of the built programs (bin/Languages), so that a build runs with every text in place.
file(GLOB _clipmint_language_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/Languages/*)
set(_clipmint_language_stamp ${CMAKE_BINARY_DIR}/resources-languages.stamp)
add_custom_command(
  OUTPUT ${_clipmint_language_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Languages
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_clipmint_language_files} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Languages
  COMMAND ${CMAKE_COMMAND} -E touch ${_clipmint_language_stamp}
  DEPENDS ${_clipmint_language_files}
  COMMENT "Copying the language files beside the programs"
  VERBATIM)
add_custom_target(clipmint_resources ALL DEPENDS ${_clipmint_language_stamp})
