# Cross build for 64-bit Windows with MinGW-w64: the test build, run under
# wine64. It uses the posix thread model: GoogleTest needs std::mutex, which
# GCC 12's win32 thread model lacks. The price, a C++ library that needs
# Vista or later, is paid only by this build; the shipped 32-bit program is
# built with the win32 model (mingw-i686.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_triple x86_64-w64-mingw32)
set(_threads posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Test programs (and GoogleTest's discovery) run under Wine. Debian's wine
# launcher prefers the 32-bit loader once wine32 is installed; go straight
# to the 64-bit one.
find_program(QUORVEL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUORVEL_WINE64 NAMES wine64 wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_WINE64})
