# Renders the manual page PAGE as the plain text of a help document into OUTPUT: UTF-8 with
# LF line ends, or with WINDOWS set Windows-1252 with CR LF, as Notepad and the console of a
# German Windows read it. GROFF and ICONV name the tools. Run with cmake -P; any warning of
# groff, any character that Windows-1252 lacks and an empty page fail the build.
file(REMOVE ${OUTPUT})
# 78 columns on one endless page, no word broken, neither bold nor underline: grotty's old
# style (-c) without its overstrikes (-b -u -o) writes no backspace and no escape sequence.
# Lines end ragged, as in a text written by hand, rather than stretched with blanks: the
# request to adjust left goes first, and the man macros keep it.
file(WRITE ${OUTPUT}.roff ".ad l\n")
execute_process(COMMAND ${GROFF} -man -ww -Tutf8 -rLL=78n -rcR=1 -rHY=0 -P-c -P-b -P-u -P-o
                        ${OUTPUT}.roff ${PAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
file(REMOVE ${OUTPUT}.roff)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE}: status ${status}\n${warnings}")
endif()
string(STRIP "${text}" stripped)
if(stripped STREQUAL "")
  message(FATAL_ERROR "groff rendered ${PAGE} as an empty text")
endif()
# A link's angle brackets are the only characters of a rendered page that Windows-1252
# lacks; the plain ones read as well in any text.
string(REPLACE "⟨" "<" text "${text}")
string(REPLACE "⟩" ">" text "${text}")

if(NOT WINDOWS)
  file(WRITE ${OUTPUT} "${text}")
  return()
endif()
# Windows-1252 has no capital sharp s: the document names its code point instead.
string(REPLACE "ẞ" "U+1E9E" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT}.utf8 "${text}")
execute_process(COMMAND ${ICONV} -f UTF-8 -t CP1252 ${OUTPUT}.utf8 OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE status ERROR_VARIABLE failure)
file(REMOVE ${OUTPUT}.utf8)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${PAGE} holds a character that Windows-1252 lacks: ${failure}")
endif()
