# Installation and packages: on Linux the program, its man page and its help document
# under the usual prefix folders and a .deb; on Windows a .zip with Ryk.exe and Ryk.TXT
# side by side, where the help switch looks for the document.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS ryk RUNTIME DESTINATION .)
  install(FILES doc/Ryk.TXT LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS ryk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/ryk.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Named as the help switch of the binary "ryk" looks for it.
  install(FILES doc/Ryk.TXT DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME ryk.TXT)
  install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME ryk)
set(CPACK_PACKAGE_VENDOR "Die Ryk-Autoren")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ersetzt Umlaute und sz in Windows-1252-Textdateien")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME "ryk-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Die Ryk-Autoren")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
