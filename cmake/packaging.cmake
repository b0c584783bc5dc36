# Installation and packages. On Linux: the program, the English manual page in man1 and the
# German one in de/man1 (both compressed), the Linux help document, the copyright and
# changelog files, and a .deb named and built as Debian expects. The package has no Debian
# revision, so Debian counts it as native and looks for the program's own changelog.gz;
# the history of the package itself is its changelog.Debian.gz. On Windows: a .zip with
# Ryk.exe and the Windows help document side by side, where the help switch looks for it.
# Both help documents are the German manual page rendered as text, so that every build
# makes both and the tests check both.
include(GNUInstallDirs)
find_program(RYK_GROFF groff)
if(NOT RYK_GROFF)
  message(FATAL_ERROR "the help documents are rendered from the manual pages with groff "
                      "(Debian: groff-base; tools/install-debian-packages build installs it)")
endif()
find_program(RYK_ICONV iconv REQUIRED)

# Whom users reach, set by whoever builds the program for others. The defaults name no real
# place: the top-level domain .invalid is reserved for names that never resolve.
set(RYK_MAINTAINER "Ryk maintainer not configured <maintainer@ryk.invalid>" CACHE STRING
    "Name and address of whoever maintains this build, as the Debian package names them")
set(RYK_HOMEPAGE "https://ryk.invalid/" CACHE STRING "The project's home page")
set(RYK_ISSUE_TRACKER "https://ryk.invalid/issues" CACHE STRING
    "Where faults are reported: the information box and the manual pages name it")
string(LENGTH "${RYK_ISSUE_TRACKER}" length)
if(length EQUAL 0 OR length GREATER 72 OR RYK_ISSUE_TRACKER MATCHES "[\"\\]")
  message(FATAL_ERROR "RYK_ISSUE_TRACKER must fit a line of the information box (1 to 72 "
                      "characters, no quotes or backslashes): ${RYK_ISSUE_TRACKER}")
endif()

# The information box names where the license text is and where faults are reported.
if(WIN32)
  set(RYK_LICENSE_TEXT_PLACE "LICENSE neben Ryk.exe")
else()
  set(RYK_LICENSE_TEXT_PLACE "${CMAKE_INSTALL_FULL_DOCDIR}/copyright")
  # The box's line "Lizenz: MIT, der Text in " leaves 47 of its 72 columns to the path.
  string(LENGTH "${RYK_LICENSE_TEXT_PLACE}" length)
  if(length GREATER 47 OR RYK_LICENSE_TEXT_PLACE MATCHES "[\"\\]")
    set(RYK_LICENSE_TEXT_PLACE "copyright bei der Dokumentation")
  endif()
endif()
set_property(SOURCE src/driver/info_box.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  RYK_LICENSE_TEXT_PLACE="${RYK_LICENSE_TEXT_PLACE}" RYK_ISSUE_TRACKER="${RYK_ISSUE_TRACKER}")

# Adds to the build the help document rendered from the manual page: UTF-8 with LF, or with
# the option WINDOWS Windows-1252 with CR LF.
function(ryk_help_document page output)
  cmake_parse_arguments(PARSE_ARGV 2 document WINDOWS "" "")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DOUTPUT=${output} -DWINDOWS=${document_WINDOWS}
            -DGROFF=${RYK_GROFF} -DICONV=${RYK_ICONV}
            -P ${PROJECT_SOURCE_DIR}/cmake/help_document.cmake
    DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/help_document.cmake
    COMMENT "Rendering the help document ${output}")
  set_property(GLOBAL APPEND PROPERTY RYK_DOCUMENTS ${output})
endfunction()

# Adds to the build a copy of source compressed as Debian wants manual pages and changelogs.
function(ryk_compressed_document source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
    COMMENT "Compressing ${source}")
  set_property(GLOBAL APPEND PROPERTY RYK_DOCUMENTS ${output})
endfunction()

# For an ISO date YYYY-MM-DD at noon UTC: the date of a Debian changelog entry (RFC 5322) in
# changelog_date, and the seconds since 1970 in epoch.
function(ryk_release_dates iso_date changelog_date epoch)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" matched ${iso_date})
  if(NOT matched)
    message(FATAL_ERROR "not a date of the form YYYY-MM-DD: ${iso_date}")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "${CMAKE_MATCH_2} + 0")
  math(EXPR day "${CMAKE_MATCH_3} + 0")
  # Days since 1970-01-01 in the proleptic Gregorian calendar, counted from March so that
  # the leap day ends a year.
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
    math(EXPR shifted_month "${month} + 9")
  else()
    math(EXPR shifted_month "${month} - 3")
  endif()
  math(EXPR days "365 * ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400
                  + (153 * ${shifted_month} + 2) / 5 + ${day} - 1 - 719468")
  # 1970-01-01 was a Thursday.
  math(EXPR weekday "(${days} + 4) % 7")
  set(day_names Sun Mon Tue Wed Thu Fri Sat)
  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET day_names ${weekday} day_name)
  math(EXPR index "${month} - 1")
  list(GET month_names ${index} month_name)
  set(${changelog_date} "${day_name}, ${CMAKE_MATCH_3} ${month_name} ${year} 12:00:00 +0000"
      PARENT_SCOPE)
  math(EXPR seconds "${days} * 86400 + 43200")
  set(${epoch} ${seconds} PARENT_SCOPE)
endfunction()
ryk_release_dates(${RYK_RELEASE_DATE} RYK_CHANGELOG_DATE RYK_RELEASE_EPOCH)

# The copyright file in Debian's machine-readable form, its notice and license from LICENSE.
function(ryk_configure_copyright output)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]*)\n" notice_line "${license}")
  set(RYK_COPYRIGHT ${CMAKE_MATCH_1})
  string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]*\n" "" license "${license}")
  string(STRIP "${license}" license)
  # Each line indented by one blank, an empty line written as a lone dot.
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " license "${license}")
  set(RYK_LICENSE_TEXT " ${license}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${output} @ONLY)
endfunction()

set(CPACK_PACKAGE_NAME ryk)
set(CPACK_PACKAGE_VENDOR "Die Ryk-Autoren")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "replace German umlauts and sharp s in Windows-1252, UTF-8 and UTF-16 texts")
# Debian wants the lines of the description shorter than 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Ryk rewrites text files in Windows-1252, UTF-8 or UTF-16 so that they hold\n"
  "no German umlauts or sharp s: each of them becomes AE, ae, OE, oe, UE, ue\n"
  "or sz, or the HTML entity (&Auml; ... &szlig;). It converts UmlMit.TXT into\n"
  "UmlOhne.TXT in the current directory, or every .TXT file of a directory in\n"
  "place, keeping two generations of backups, and reports every line and every\n"
  "replacement in German.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${RYK_HOMEPAGE})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# The same tree gives the same package byte for byte: CPack dates every file of the archives
# by SOURCE_DATE_EPOCH, which is taken from the environment when given, else, as Debian's own
# tools take it from the changelog, from the version's date, and set for cpack by the
# project's configuration file that it reads when it runs.
set(RYK_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(RYK_SOURCE_DATE_EPOCH STREQUAL "")
  set(RYK_SOURCE_DATE_EPOCH ${RYK_RELEASE_EPOCH})
endif()
configure_file(cmake/cpack_project_config.cmake.in ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake
               @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)

set(generated ${PROJECT_BINARY_DIR}/documents)
foreach(language IN ITEMS en de)
  configure_file(doc/${language}/ryk.1.in ${generated}/${language}/ryk.1 @ONLY)
endforeach()
# Each under the name the help switch of its program looks for.
ryk_help_document(${generated}/de/ryk.1 ${generated}/linux/ryk.TXT)
ryk_help_document(${generated}/de/ryk.1 ${generated}/windows/Ryk.TXT WINDOWS)

if(WIN32)
  install(TARGETS ryk RUNTIME DESTINATION .)
  install(FILES ${generated}/windows/Ryk.TXT LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "ryk-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
else()
  ryk_configure_copyright(${generated}/copyright)
  configure_file(packaging/debian/changelog.in ${generated}/changelog @ONLY)
  foreach(language IN ITEMS en de)
    ryk_compressed_document(${generated}/${language}/ryk.1 ${generated}/${language}/ryk.1.gz)
  endforeach()
  ryk_compressed_document(${generated}/changelog ${generated}/changelog.Debian.gz)
  ryk_compressed_document(${PROJECT_SOURCE_DIR}/doc/changelog ${generated}/changelog.gz)

  install(TARGETS ryk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The compiler's name and version in .comment are of no use in the installed program, and
  # strip keeps them; Debian's own packaging removes them as well.
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ryk\")")
  # What lintian reports of the package that is known and explained in the file itself.
  install(FILES packaging/debian/lintian-overrides RENAME ryk
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
  install(FILES ${generated}/en/ryk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${generated}/de/ryk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
  # The help document where the program finds it when the current directory has none.
  install(FILES ${generated}/linux/ryk.TXT DESTINATION ${CMAKE_INSTALL_DATADIR}/ryk)
  install(FILES ${generated}/copyright ${generated}/changelog.gz ${generated}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})

  set(CPACK_GENERATOR DEB)
  # The package installs where the program looks for its help document.
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${RYK_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
get_property(documents GLOBAL PROPERTY RYK_DOCUMENTS)
add_custom_target(ryk_documents ALL DEPENDS ${documents})
include(CPack)
