# Compiler settings every target of ours links through quorvel_options.

add_library(quorvel_options INTERFACE)
# Every project header is included by its path from the repository's root
# ("core/Fields.h"), so that each #include shows its layer.
target_include_directories(quorvel_options INTERFACE ${PROJECT_SOURCE_DIR})

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quorvel_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor
    # Every real operation is one IEEE double operation, rounded once.
    -ffp-contract=off -fno-fast-math)
  # On 32-bit x86 the x87 unit would keep excess precision; use SSE2.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
    target_compile_options(quorvel_options INTERFACE -msse2 -mfpmath=sse)
  endif()
  if(NOT WIN32)
    target_compile_options(quorvel_options INTERFACE -ffunction-sections -fdata-sections)
  endif()
endif()

# The sanitizers of the sanitize and fuzz builds. float-cast-overflow guards
# the casts behind the truncations; g++ leaves it out of "undefined".
# Division by zero is defined here (x / 0 is infinity), so
# float-divide-by-zero stays off.
set(QUORVEL_SANITIZERS address,undefined,float-cast-overflow)
set(QUORVEL_SANITIZER_OPTIONS -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(QUORVEL_SANITIZE)
  target_compile_options(quorvel_options INTERFACE -fsanitize=${QUORVEL_SANITIZERS} ${QUORVEL_SANITIZER_OPTIONS})
  target_link_options(quorvel_options INTERFACE -fsanitize=${QUORVEL_SANITIZERS} ${QUORVEL_SANITIZER_OPTIONS})
endif()
