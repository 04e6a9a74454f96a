# What the two MinGW-w64 cross builds share. The including toolchain file sets
# CMAKE_SYSTEM_PROCESSOR, _triple (i686-w64-mingw32, ...) and _threads (the
# compiler's thread model, win32 or posix) first.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${_triple}-gcc-${_threads})
set(CMAKE_CXX_COMPILER ${_triple}-g++-${_threads})
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every object in sections of its own, so the linker can drop what the
# program never calls; a static C++ library is mostly such code.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
# Every program linked statically: it needs no MinGW DLL beside it, only the
# system's own and the C runtime.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# No GoogleTest package exists for these targets: build it from its sources.
set(QUORVEL_GTEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from /usr/src/googletest")
