# The Windows resources of Quorvel.exe: the script win/Quorvel.rc and
# everything it reads. The Windows build compiles it into the executable
# (quorvel_add_windows_resources); the Linux build compiles the same script
# into a .res with a MinGW windres so the resource tests can read it back
# (quorvel_compile_windows_res).
#
# Include this file at directory scope (it enables the RC language there).

get_filename_component(_quorvel_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(QUORVEL_RESOURCE_SCRIPT ${_quorvel_root}/win/Quorvel.rc)
# The script names every file by its path from the repository's root: its
# #includes, the ICON and the raw data alike.
set(QUORVEL_RESOURCE_INCLUDE_DIRS ${_quorvel_root})
# Everything the script reads: windres reports no dependencies of its own.
set(QUORVEL_RESOURCE_INPUTS
  ${_quorvel_root}/win/resource.h
  ${_quorvel_root}/core/FieldIds.h
  ${_quorvel_root}/dialog/DialogIds.h
  ${_quorvel_root}/dialog/DialogTemplate.h
  ${_quorvel_root}/dialog/DialogControls.def
  ${_quorvel_root}/res/Quorvel.ico
  ${_quorvel_root}/res/Quorvel.ver)

if(WIN32)
  enable_language(RC)
endif()

# Adds the resource script to a Windows executable target.
function(quorvel_add_windows_resources target)
  target_sources(${target} PRIVATE ${QUORVEL_RESOURCE_SCRIPT})
  set_property(SOURCE ${QUORVEL_RESOURCE_SCRIPT} APPEND PROPERTY OBJECT_DEPENDS ${QUORVEL_RESOURCE_INPUTS})
  target_include_directories(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:RC>:${QUORVEL_RESOURCE_INCLUDE_DIRS}>")
endfunction()

# Linux: compiles the script to <binary dir>/Quorvel.res with a MinGW windres
# (which preprocesses with its MinGW gcc and finds <winres.h> there). Sets
# <out_var> to the .res path and <target_name> builds it; leaves <out_var>
# empty when no windres is installed.
function(quorvel_compile_windows_res out_var target_name)
  find_program(QUORVEL_WINDRES NAMES i686-w64-mingw32-windres x86_64-w64-mingw32-windres)
  if(NOT QUORVEL_WINDRES)
    message(WARNING "No MinGW windres (binutils-mingw-w64-i686): the resource tests are left out")
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  set(_res ${CMAKE_CURRENT_BINARY_DIR}/Quorvel.res)
  set(_includes)
  foreach(dir IN LISTS QUORVEL_RESOURCE_INCLUDE_DIRS)
    list(APPEND _includes -I ${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${_res}
    COMMAND ${QUORVEL_WINDRES} ${_includes} -O res -o ${_res} ${QUORVEL_RESOURCE_SCRIPT}
    DEPENDS ${QUORVEL_RESOURCE_SCRIPT} ${QUORVEL_RESOURCE_INPUTS}
    COMMENT "Compiling win/Quorvel.rc to Quorvel.res"
    VERBATIM)
  add_custom_target(${target_name} ALL DEPENDS ${_res})
  set(${out_var} ${_res} PARENT_SCOPE)
endfunction()
