# Cross build for 64-bit Windows with MinGW-w64: the test build, run under
# wine64. It uses the posix thread model: GoogleTest needs std::mutex, which
# GCC 12's win32 thread model lacks. The price, a C++ library that needs
# Vista or later, is paid only by this build; the shipped 32-bit program is
# built with the win32 model (mingw-i686.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs (and GoogleTest's discovery) run under Wine. Debian's wine
# launcher prefers the 32-bit loader once wine32 is installed; go straight
# to the 64-bit one.
find_program(QUORVEL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUORVEL_WINE64 NAMES wine64 wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_WINE64})

# Every object in sections of its own, so the linker can drop what the
# program never calls; a static C++ library is mostly such code.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
# Every program linked statically: it needs no MinGW DLL beside it, only the
# system's own and the C runtime.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# No GoogleTest package exists for this target: build it from its sources.
set(QUORVEL_GTEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from /usr/src/googletest")
