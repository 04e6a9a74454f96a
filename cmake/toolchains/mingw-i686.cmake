# Cross build for 32-bit Windows with MinGW-w64: the shipped Quorvel.exe.
# The win32 thread model: the posix one links winpthreads, which calls
# GetTickCount64 and so needs Vista or later.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(_triple i686-w64-mingw32)
set(_threads win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Test programs (and GoogleTest's discovery) would run under the 32-bit
# Wine, which here runs only on qemu: slowly.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
