# Builds the Debian package of the build, unpacks it into a scratch root, runs the unpacked
# program on the shipped example and reads both manual pages with man. Called by ctest
# with BUILD_DIR, SOURCE_DIR, WORK_DIR and INSTALLED_HELP_DOCUMENT.
file(REMOVE_RECURSE ${WORK_DIR})

function(run_or_fail what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed: status ${status}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run_or_fail(cpack cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package)
set(package ${WORK_DIR}/package/ryk_1.140_amd64.deb)
if(NOT EXISTS ${package})
  message(FATAL_ERROR "no package named ryk_1.140_amd64.deb in ${WORK_DIR}/package")
endif()
# A second run of the same tree gives the same package byte for byte.
run_or_fail("cpack again" cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
            -B ${WORK_DIR}/again)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${package}
                        ${WORK_DIR}/again/ryk_1.140_amd64.deb RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "two cpack runs of the same tree gave different packages")
endif()

set(root ${WORK_DIR}/root)
run_or_fail("dpkg -x" dpkg -x ${package} ${root})

foreach(expected usr/bin/ryk usr/share/man/man1/ryk.1.gz usr/share/man/de/man1/ryk.1.gz
                 usr/share/ryk/ryk.TXT usr/share/doc/ryk/copyright
                 usr/share/doc/ryk/changelog.Debian.gz usr/share/doc/ryk/changelog.gz)
  if(NOT EXISTS ${root}/${expected})
    message(FATAL_ERROR "not in the package: ${expected}")
  endif()
endforeach()
# The developers' notes stay in the source tree.
if(EXISTS ${root}/usr/share/doc/ryk/README.md)
  message(FATAL_ERROR "the package installs the developers' README.md")
endif()

# The Linux help document (UTF-8 with LF line ends), as the build rendered it.
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${root}/usr/share/ryk/ryk.TXT
                        ${BUILD_DIR}/documents/linux/ryk.TXT RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "ryk.TXT in the package is not the Linux help document")
endif()
# The help document that the program opens when the current directory has none is where
# the package puts it.
if(NOT EXISTS ${root}${INSTALLED_HELP_DOCUMENT})
  message(FATAL_ERROR "the package has no ${INSTALLED_HELP_DOCUMENT}, which ryk /h opens")
endif()

file(COPY ${SOURCE_DIR}/examples/UmlMit.TXT DESTINATION ${WORK_DIR}/run)
run_or_fail("the packaged ryk" ${root}/usr/bin/ryk WORKING_DIRECTORY ${WORK_DIR}/run)
string(FIND "${out}" "\nryk Basic v1.140: \n" banner)
file(READ ${WORK_DIR}/run/UmlOhne.TXT converted)
string(FIND "${converted}" "Gruesze aus der Kueche!" rewritten)
if(NOT banner EQUAL 0 OR NOT err STREQUAL "" OR rewritten EQUAL -1)
  message(FATAL_ERROR "the packaged ryk did not convert the example: ${err}")
endif()
run_or_fail("the packaged ryk --version" ${root}/usr/bin/ryk --version)
if(NOT out STREQUAL "ryk 1.140\n")
  message(FATAL_ERROR "the packaged ryk --version printed: ${out}")
endif()

# man renders each page from the unpacked file, without warnings, at a fixed width.
function(check_manual_page page name_line)
  run_or_fail("man -l ${page}" ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8
              man --warnings -P cat -l ${root}/usr/share/man/${page})
  string(FIND "${out}" "${name_line}" found)
  if(found EQUAL -1 OR NOT err STREQUAL "")
    message(FATAL_ERROR "man -l ${page} did not show the page: ${err}\n${out}")
  endif()
endfunction()
check_manual_page(man1/ryk.1.gz "ryk - replace German umlauts and sharp s")
check_manual_page(de/man1/ryk.1.gz "ryk - deutsche Umlaute und ß")
file(REMOVE_RECURSE ${WORK_DIR})
