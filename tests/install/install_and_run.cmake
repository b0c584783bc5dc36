# Installs the build into a fresh prefix and runs the installed program once on the
# shipped example. Called by ctest with BUILD_DIR, SOURCE_DIR and WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(expected bin/ryk share/man/man1/ryk.1.gz share/man/de/man1/ryk.1.gz
                 share/ryk/ryk.TXT share/doc/ryk/copyright)
  if(NOT EXISTS ${prefix}/${expected})
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${prefix}/share/ryk/ryk.TXT
                        ${BUILD_DIR}/documents/linux/ryk.TXT RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "the installed ryk.TXT is not the Linux help document")
endif()

file(COPY ${SOURCE_DIR}/examples/UmlMit.TXT DESTINATION ${WORK_DIR}/run)
execute_process(COMMAND ${prefix}/bin/ryk WORKING_DIRECTORY ${WORK_DIR}/run
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}" "\nryk Basic v1.140: \n" banner)
file(READ ${WORK_DIR}/run/UmlOhne.TXT converted)
string(FIND "${converted}" "Gruesze aus der Kueche!" rewritten)
if(NOT status EQUAL 0 OR NOT banner EQUAL 0 OR NOT err STREQUAL "" OR rewritten EQUAL -1)
  message(FATAL_ERROR "the installed ryk did not convert the example: status ${status}, ${err}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
