# Adds an encoding to TextEncoding in a copy of text_encoding.h and compiles every source
# of src/convert/ against the copy: the build must fail, and only in the one switch that
# chooses an encoding's type (encodings.h), so that nothing else decides by an encoding
# without the compiler's check. The sources compile against the header as it is, so that
# a failure is the new encoding's.
#
# cmake -DCXX=<compiler> -DSOURCE_DIR=<project> -DSCRATCH=<folder> -P one_encoding_switch.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/convert")
file(READ "${SOURCE_DIR}/src/convert/text_encoding.h" header)
string(REPLACE "    utf32,  // told by" "    utf7,\n    utf32,  // told by" added "${header}")
if(added STREQUAL header)
  message(FATAL_ERROR "TextEncoding's last enumerator is not where the check expects it")
endif()
file(WRITE "${SCRATCH}/convert/text_encoding.h" "${added}")
file(GLOB sources "${SOURCE_DIR}/src/convert/*.cpp")

function(compile_all include_first out_failed out_errors)
  set(failed "")
  set(errors "")
  foreach(source IN LISTS sources)
    execute_process(
      COMMAND "${CXX}" -std=c++20 -fsyntax-only -Wall -Wextra ${include_first}
              "-I${SOURCE_DIR}/src" "${source}"
      RESULT_VARIABLE status ERROR_VARIABLE output OUTPUT_VARIABLE output)
    if(NOT status EQUAL 0)
      list(APPEND failed "${source}")
    endif()
    string(REGEX MATCHALL "[^\n]*(error|warning):[^\n]*" found "${output}")
    list(APPEND errors ${found})
  endforeach()
  set(${out_failed} "${failed}" PARENT_SCOPE)
  set(${out_errors} "${errors}" PARENT_SCOPE)
endfunction()

compile_all("" failed errors)
if(failed OR errors)
  message(FATAL_ERROR "the sources do not compile as they are: ${failed}\n${errors}")
endif()

compile_all("-I${SCRATCH}" failed errors)
if(NOT failed)
  message(FATAL_ERROR "a new encoding compiles without a choice of its own")
endif()
foreach(error IN LISTS errors)
  if(NOT error MATCHES "src/convert/encodings\\.h:[0-9]+:[0-9]+: (error|warning): enumeration value [^ ]*utf7[^ ]* not handled in switch")
    message(FATAL_ERROR "a new encoding fails elsewhere than in the one switch: ${error}")
  endif()
endforeach()
list(FILTER errors INCLUDE REGEX "error:")
list(LENGTH errors count)
message(STATUS "a new encoding fails the build in the one switch alone (${count} errors)")
