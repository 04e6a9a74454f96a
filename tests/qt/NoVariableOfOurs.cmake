# Fails when PROGRAM holds a string that names a variable of ours (QUORVEL_...),
# as the start-up benchmark's QUORVEL_BENCH_START_NS would.
file(STRINGS ${PROGRAM} names REGEX "QUORVEL_")
if(names)
  message(FATAL_ERROR "${PROGRAM} holds: ${names}")
endif()
