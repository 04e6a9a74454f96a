# The packages:
#   Linux with the dialog: a Debian package of everything the hosts install
#     (quorvel and its menu entry from qt/, quorvel-cli and its completion
#     from cli/, the manual pages and the help page from docs/) with the
#     copyright file and the changelog from here:
#       (cd build/programs && cpack -G DEB)
#   Windows: a zip of Quorvel.exe, LICENSE and THIRD-PARTY-NOTICES:
#       (cd build/win32 && cpack -G ZIP)

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "the Quorvel developers")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <dev@quorvel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Video conversion calculator: bit rates, length and file size")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Quorvel-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES DESTINATION .)
  include(CPack)
  return()
endif()

set(CPACK_PACKAGE_DESCRIPTION "Relates the length of a clip, its audio and video bit rates and the size
of the converted file: type the figures you know and the others follow.
A desktop dialog (quorvel) and a command line tool (quorvel-cli).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The library dependencies come from dpkg-shlibdeps (dpkg-dev); Debian's
# libqt6gui6 carries the xcb platform plugin, qt6-wayland the Wayland one.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-wayland)
# F1 hands the help page to the desktop's handler; the maker and --encode run ffmpeg.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-liberation, ffmpeg")
# Without dpkg-shlibdeps CPack would build a package without dependencies
# and call it a success; this stops it first.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/QuorvelCPackChecks.cmake)

# Debian's copyright file, machine-readable: our licence's text from LICENSE;
# debian/copyright.in names the code of others compiled into the Linux
# programs (THIRD-PARTY-NOTICES, for every build, gives their notices).
set(QUORVEL_DEBIAN_DIR ${PROJECT_BINARY_DIR}/debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
# The licence's text after its copyright line, each line indented, blank
# lines as " .".
string(REGEX REPLACE "^.*Copyright [^\n]*\n\n" "" license "${license}")
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " QUORVEL_LICENSE_TEXT " ${license}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${QUORVEL_DEBIAN_DIR}/copyright @ONLY)
execute_process(COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/debian/changelog
  OUTPUT_FILE ${QUORVEL_DEBIAN_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${QUORVEL_DEBIAN_DIR}/copyright ${QUORVEL_DEBIAN_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

include(CPack)
