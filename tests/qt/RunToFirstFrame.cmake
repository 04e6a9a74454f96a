# Runs one of the start-up benchmark's programs, PROGRAM, until its first
# frame is on the screen (it quits there when QUORVEL_BENCH_START_NS is set)
# and checks its report and its exit status.
string(TIMESTAMP seconds "%s" UTC)
set(ENV{QUORVEL_BENCH_START_NS} "${seconds}000000000")
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE output
  ERROR_VARIABLE errors TIMEOUT 30)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ended with ${status}: ${errors}")
endif()
if(NOT output MATCHES "^first_frame_ms=[0-9]+\\.[0-9]+ peak_rss_kib=[1-9][0-9]*\n$")
  message(FATAL_ERROR "unexpected report from ${PROGRAM}: '${output}'")
endif()
