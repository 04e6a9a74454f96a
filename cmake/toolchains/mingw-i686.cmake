# Cross build for 32-bit Windows with MinGW-w64.
# The win32 thread model: the posix one links winpthreads, which calls
# GetTickCount64 and so needs Vista or later.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(_triple i686-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-win32)
set(CMAKE_CXX_COMPILER ${_triple}-g++-win32)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs (and GoogleTest's discovery) would run under the 32-bit
# Wine, which here runs only on qemu: slowly.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Every object in sections of its own, so the linker can drop what the
# program never calls; a static C++ library is mostly such code.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
# Every program linked statically: it needs no MinGW DLL beside it, only the
# system's own and the C runtime.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# No GoogleTest package exists for this target: build it from its sources.
set(QUORVEL_GTEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from /usr/src/googletest")
