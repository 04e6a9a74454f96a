#!/usr/bin/env bash
# The Windows part of ./test. Builds Quorvel.exe for 32-bit Windows (what we
# ship) and for 64-bit Windows with the test driver, and runs the win64
# suite under wine64 on a private Xvfb display, in a Wine prefix under
# build/. The suite's smoke test of the shipped 32-bit Quorvel.exe runs it
# under the 32-bit Wine on qemu-i386-static, and reports itself skipped
# where that cannot run; scripts/install-deps.sh test sets it up.
#
#   scripts/test-windows.sh [JUNIT_FILE]
#
# With JUNIT_FILE, CTest also writes its results there as JUnit XML, one
# entry per CTest test. Set-up and build output go to stderr; the test
# results to stdout.
set -uo pipefail
junit=${1:-}
[[ -z $junit || $junit == /* ]] || junit=$PWD/$junit
cd "$(dirname "$0")/.."
root=$PWD

say() { echo "test-windows: $*" >&2; }
status=0

# --- Builds ------------------------------------------------------------------

if ! scripts/build-preset.sh win32 --target Quorvel; then
  say "the win32 build failed"
  status=1
fi
# The win64 suite smoke-tests the shipped 32-bit program just built; the
# cache keeps its path for build-preset.sh's own configure.
if ! cmake --preset win64 -DQUORVEL_SHIPPED_EXE="$root/build/win32/win/Quorvel.exe" >/dev/null ||
  ! scripts/build-preset.sh win64; then
  say "the win64 build failed"
  exit 1
fi

# --- Display and Wine ----------------------------------------------------------

source scripts/private-xvfb.sh
cleanup() {
  [[ -n ${wineserver:-} ]] && "$wineserver" -k 2>/dev/null
  cleanup_private_xvfb
}
trap cleanup EXIT
start_private_xvfb 1024x768 || exit 1
export DISPLAY=$display

# Debian's wine launcher takes the 32-bit loader once wine32 is installed;
# the 64-bit programs go to the 64-bit one directly.
wine64=/usr/lib/wine/wine64
[[ -x $wine64 ]] || wine64=$(command -v wine64 || command -v wine)
wineserver=/usr/lib/wine/wineserver64
[[ -x $wineserver ]] || wineserver=$(command -v wineserver)

export WINEPREFIX=$root/build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer
# qemu-i386's default guest address space leaves the 32-bit Wine no room for
# its shared user data at 0x7ffe0000; the whole 4 GB below 0xffff0000 does.
export QEMU_RESERVED_VA=0xffff0000

# The prefix gets its 32-bit half only when the 32-bit Wine runs now.
if wine32_missing=$(scripts/wine32-runs.sh); then
  halves="64-bit and 32-bit Wine"
else
  halves="64-bit Wine"
  say "the smoke test of the 32-bit Quorvel.exe will be ${wine32_missing}"
fi
# The prefix is made afresh unless one made with the same Wine halves is
# there already (making it takes minutes once the 32-bit half runs on qemu).
if [[ $(cat "$WINEPREFIX/.quorvel-prefix" 2>/dev/null) != "$halves" ]]; then
  rm -rf "$WINEPREFIX"
  say "creating the Wine prefix $WINEPREFIX ($halves)"
  "$wine64" wineboot -i >/dev/null 2>&1
  echo "$halves" >"$WINEPREFIX/.quorvel-prefix"
fi
"$wineserver" -p  # one server for all the runs below, until cleanup
# Wine's services start with the first program and live as long as the
# server; started here, they hold none of the pipes through which CTest
# reads a test's output (its test discovery would wait on them to the end).
"$wine64" wineboot </dev/null >/dev/null 2>&1

# --- Tests -----------------------------------------------------------------------

ctest --preset win64 ${junit:+--output-junit "$junit"} || status=1

exit $status
