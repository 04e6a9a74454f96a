# WebAssembly (wasm32-wasi) with Debian's clang 14, wasi-libc and its wasm
# libc++: the page's module and the core's tests, which run under Node's WASI.
#
# CMake 3.25 knows no WASI platform: cmake/Platform/WASI.cmake holds what it
# needs (the .wasm suffix, static libraries only). Debian's wasm libc++abi has
# no exception support, so nothing is built with exceptions, and there are no
# threads.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/..)
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")

# wasi-libc and the wasm libc++ live in /usr/include/wasm32-wasi and
# /usr/lib/wasm32-wasi, which clang finds under this sysroot.
set(CMAKE_C_FLAGS_INIT "--sysroot=/usr")
set(CMAKE_CXX_FLAGS_INIT "--sysroot=/usr -fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The tests' programs run under Node's WASI, as the 32-bit ones under qemu.
find_program(QUORVEL_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_NODE} --no-warnings ${CMAKE_CURRENT_LIST_DIR}/../../scripts/run-wasi.mjs)

# No GoogleTest package exists for this target: build it from its sources.
set(QUORVEL_GTEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from /usr/src/googletest")
set(gtest_disable_pthreads ON CACHE BOOL "GoogleTest without threads")
