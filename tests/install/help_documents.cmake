# Checks the help documents that the build renders from the German manual page: the Linux
# one UTF-8 with LF line ends, the Windows one the same text in Windows-1252 with CR LF, and
# on Windows that the install step puts it beside Ryk.exe. Called by ctest with BUILD_DIR,
# WORK_DIR and WINDOWS_BUILD.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(linux ${BUILD_DIR}/documents/linux/ryk.TXT)
set(windows ${BUILD_DIR}/documents/windows/Ryk.TXT)
foreach(document IN ITEMS ${linux} ${windows})
  if(NOT EXISTS ${document})
    message(FATAL_ERROR "the build made no help document ${document}")
  endif()
endforeach()

# iconv fails on a byte sequence that is not text of the given character set.
function(decode document charset variable)
  execute_process(COMMAND iconv -f ${charset} -t UTF-8 ${document}
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE failure)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${document} is not ${charset}: ${failure}")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

decode(${linux} UTF-8 linux_text)
# The whole page, from its name to its last section, in the page's own German.
foreach(expected "\nNAME\n       ryk - deutsche Umlaute und ß in Textdateien ersetzen\n"
                 "\nVERZEICHNISMODUS\n" "\nMELDUNGEN\n" "\nCOPYRIGHT\n")
  string(FIND "${linux_text}" "${expected}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${linux} lacks the German manual page's \"${expected}\"")
  endif()
endforeach()
# CMake reads a text with its CR LF as LF, so the line ends are checked in the bytes, each
# as a blank and two hexadecimal digits.
function(bytes_of document variable)
  file(READ ${document} bytes HEX)
  string(REGEX REPLACE "(..)" " \\1" bytes "${bytes}")
  set(${variable} "${bytes}" PARENT_SCOPE)
endfunction()

# Plain text: no CR, no backspace of an overstrike, no escape sequence.
bytes_of(${linux} linux_bytes)
string(REGEX MATCH " (0d|08|1b)" control "${linux_bytes}")
if(NOT control STREQUAL "")
  message(FATAL_ERROR "${linux} holds CR line ends or control characters of a terminal")
endif()

# Every line of the Windows document ends with CR LF, and nowhere else is a CR or an LF.
bytes_of(${windows} windows_bytes)
string(FIND "${windows_bytes}" " 0d 0a" line_end)
string(REPLACE " 0d 0a" "" unpaired "${windows_bytes}")
string(REGEX MATCH " 0[ad]" unpaired "${unpaired}")
if(line_end EQUAL -1 OR NOT unpaired STREQUAL "")
  message(FATAL_ERROR "${windows} does not end every line with CR LF")
endif()
# Read as Windows-1252 it is the Linux document: a UTF-8 text read so would differ in every
# umlaut.
decode(${windows} CP1252 windows_text)
# Windows-1252 has no capital sharp s: there the document names its code point.
string(REPLACE "ẞ" "U+1E9E" linux_text "${linux_text}")
if(NOT windows_text STREQUAL linux_text)
  message(FATAL_ERROR "${windows} read as Windows-1252 is not the text of ${linux}")
endif()

if(WINDOWS_BUILD)
  set(prefix ${WORK_DIR}/prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                  RESULT_VARIABLE installed OUTPUT_QUIET)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${windows} ${prefix}/Ryk.TXT
                  RESULT_VARIABLE differs)
  if(NOT installed EQUAL 0 OR NOT differs EQUAL 0 OR NOT EXISTS ${prefix}/Ryk.exe)
    message(FATAL_ERROR "the install step does not put the Windows help document beside "
                        "Ryk.exe")
  endif()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
