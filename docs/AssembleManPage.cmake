# Makes an installable manual page from its source, at build time:
#   cmake -DSOURCE=quorvel.1.in -DPAGE=out/quorvel.1 -DVERSION=1.0.0.1
#         [-DGZIP_PAGE=out/quorvel.1.gz] [-DHTML=out/quorvel.html] -P AssembleManPage.cmake
# Puts the version in, replaces each ".so FILE" line by FILE (beside SOURCE),
# so that the installed page stands alone, and writes the compressed page and
# the HTML page from the result.
file(READ ${SOURCE} text)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")
get_filename_component(folder ${SOURCE} DIRECTORY)
string(REGEX MATCHALL "\n\\.so [^\n]+" inclusions "${text}")
foreach(inclusion IN LISTS inclusions)
  string(SUBSTRING "${inclusion}" 5 -1 name)  # what follows "\n.so "
  file(READ ${folder}/${name} included)
  string(REPLACE "${inclusion}\n" "\n${included}" text "${text}")
endforeach()
file(WRITE ${PAGE} "${text}")

if(GZIP_PAGE)
  execute_process(COMMAND gzip -9 -n -c ${PAGE} OUTPUT_FILE ${GZIP_PAGE} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${PAGE}")
  endif()
endif()

if(HTML)
  execute_process(COMMAND groff -man -Thtml -P-l ${PAGE}
    OUTPUT_VARIABLE html ERROR_VARIABLE complaints RESULT_VARIABLE failed)
  if(failed OR complaints)
    message(FATAL_ERROR "groff could not make ${HTML} (groff's HTML output is in the Debian package groff):\n${complaints}")
  endif()
  # No build date in the page, so that every build of one source gives the same file.
  string(REGEX REPLACE "<!-- CreationDate: [^>]*-->\n" "" html "${html}")
  file(WRITE ${HTML} "${html}")
endif()
