# Makes an installable manual page from its source, at build time:
#   cmake -DSOURCE=quorvel.1.in -DPAGE=out/quorvel.1 -DVERSION=1.0.0.1
#         [-DGZIP_PAGE=out/quorvel.1.gz] [-DHTML=out/quorvel.html]
#         [-DPROFILE_TABLE=fit/container-profiles.json] -P AssembleManPage.cmake
# Puts the version and the container profiles (from the table's JSON) in,
# replaces each ".so FILE" line by FILE (beside SOURCE), so that the
# installed page stands alone, and writes the compressed page and the HTML
# page from the result.
file(READ ${SOURCE} text)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")

# The ffmpeg profiles (the browser's rows, after them, are the page's), from
# the table's JSON: each key in bold with its encoders ("a, b" read as "a and
# b"), neighbours with the same encoders as one "a or b (encoders)", the last
# after "or".
if(PROFILE_TABLE)
  file(READ ${PROFILE_TABLE} table)
  string(JSON count LENGTH "${table}" profiles)
  set(last -1)
  foreach(index RANGE 0 ${count})
    if(index LESS count)
      string(JSON maker GET "${table}" profiles ${index} maker)
      if(maker STREQUAL "ffmpeg")
        set(last ${index})
      endif()
    endif()
  endforeach()
  set(groups)
  set(group "")
  foreach(index RANGE ${last})
    string(JSON key GET "${table}" profiles ${index} key)
    string(JSON label GET "${table}" profiles ${index} label)
    if(NOT index EQUAL last)
      math(EXPR next "${index} + 1")
      string(JSON next_label GET "${table}" profiles ${next} label)
    else()
      set(next_label "")
    endif()
    if(group)
      string(APPEND group "\nor\n")
    endif()
    string(APPEND group ".B ${key}")
    if(NOT next_label STREQUAL label)
      string(REPLACE "-" "\\-" label "${label}")
      string(REPLACE ", " " and " label "${label}")
      list(APPEND groups "${group}\n(${label})")
      set(group "")
    endif()
  endforeach()
  list(LENGTH groups group_count)
  math(EXPR before_last "${group_count} - 1")
  set(profiles "")
  set(index 0)
  foreach(group IN LISTS groups)
    math(EXPR index "${index} + 1")
    if(index EQUAL group_count)
      string(APPEND profiles "${group}.")
    elseif(index EQUAL before_last)
      string(APPEND profiles "${group} or\n")
    else()
      string(APPEND profiles "${group},\n")
    endif()
  endforeach()
  string(REPLACE "@CONTAINER_PROFILES@" "${profiles}" text "${text}")
endif()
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
