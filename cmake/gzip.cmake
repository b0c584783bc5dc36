# Compresses SOURCE into OUTPUT the way Debian wants its manual pages and changelogs: the
# best compression, and neither the file name nor a time stamp in the header, so that the
# same text always gives the same bytes. Run with cmake -P.
execute_process(COMMAND gzip -9n -c ${SOURCE} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip failed on ${SOURCE}")
endif()
