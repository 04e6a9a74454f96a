# Read by cpack for each generator before it builds a package.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  # QUORVEL_DPKG_SHLIBDEPS may name the program, or a missing one for the test.
  if(NOT DEFINED QUORVEL_DPKG_SHLIBDEPS)
    find_program(QUORVEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
  endif()
  if(NOT QUORVEL_DPKG_SHLIBDEPS OR NOT EXISTS "${QUORVEL_DPKG_SHLIBDEPS}")
    message(FATAL_ERROR
      "dpkg-shlibdeps is missing, so the package's library dependencies cannot be worked out. "
      "Install it (apt install dpkg-dev) and run cpack again.")
  endif()
endif()
