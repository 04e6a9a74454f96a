# The Debian package of a Linux build with the dialog: everything the hosts
# install (quorvel and its menu entry from qt/, quorvel-cli from cli/).
#   (cd build/native && cpack -G DEB)

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel team")
set(CPACK_PACKAGE_CONTACT "Quorvel team <quorvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Video conversion calculator: bit rates, length and file size")
set(CPACK_PACKAGE_DESCRIPTION "Relates the length of a clip, its audio and video bit rates and the size
of the converted file: type the figures you know and the others follow.
A desktop dialog (quorvel) and a command line tool (quorvel-cli).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_STRIP_FILES ON)
# The library dependencies come from dpkg-shlibdeps (dpkg-dev); Debian's
# libqt6gui6 carries the xcb platform plugin itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# F1 hands the help file to the desktop's handler.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-liberation")
include(CPack)
