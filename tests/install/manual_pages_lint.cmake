# Renders every manual page with groff and checks it with mandoc; any warning fails.
# Called by ctest with BUILD_DIR, where the build made the pages from their sources.
find_program(groff groff)
find_program(mandoc mandoc)
if(NOT groff OR NOT mandoc)
  message(FATAL_ERROR "the manual page check needs groff and mandoc (Debian: groff mandoc)")
endif()
foreach(page IN ITEMS documents/en/ryk.1 documents/de/ryk.1)
  execute_process(COMMAND ${groff} -man -ww -Tutf8 ${BUILD_DIR}/${page}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on ${page}: status ${status}\n${warnings}")
  endif()
  execute_process(COMMAND ${mandoc} -Tlint ${BUILD_DIR}/${page}
                  RESULT_VARIABLE status OUTPUT_VARIABLE lint ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT lint STREQUAL "" OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "mandoc -Tlint on ${page}: status ${status}\n${lint}${warnings}")
  endif()
endforeach()
