#!/usr/bin/env bash
# The Windows part of ./test. Builds Quorvel.exe for 32-bit Windows (what we
# ship) and for 64-bit Windows with the test driver, runs the win64 suite
# under Wine with an Xvfb display (started here when there is none) in a
# throwaway WINEPREFIX under build/, and then a smoke test of the shipped
# 32-bit Quorvel.exe under the 32-bit Wine, which runs on qemu-i386-static
# through binfmt_misc: that needs root, and is skipped with a notice without.
#
# Set-up and build output go to stderr; the test results to stdout.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

say() { echo "test-windows: $*" >&2; }
status=0

# --- The 32-bit Wine on qemu (before the prefix is made, so that it gets
# its 32-bit half too) -------------------------------------------------------

# A minimal 32-bit x86 Linux program that exits with 42: tells whether the
# kernel runs i386 programs now, before any i386 package is installed.
i386_runs() {
  local probe
  probe=$(mktemp)
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'`
        `'\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00'`
        `'\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00'`
        `'\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08'`
        `'\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00'`
        `'\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$probe"
  chmod +x "$probe"
  "$probe" 2>/dev/null
  local code=$?
  rm -f "$probe"
  [[ $code -eq 42 ]]
}

# Registers qemu-i386-static for i386 programs, then installs the 32-bit
# Wine. Prints why not, and fails, where it cannot.
setup_wine32() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "not root, so binfmt_misc cannot be set up"
    return 1
  fi
  if ! i386_runs; then
    local binfmt=/proc/sys/fs/binfmt_misc
    [[ -e $binfmt/register ]] || mount -t binfmt_misc binfmt_misc $binfmt 2>/dev/null
    if [[ ! -e $binfmt/qemu-i386 && -w $binfmt/register ]]; then
      printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
        >$binfmt/register 2>/dev/null
    fi
    if ! i386_runs; then
      echo "binfmt_misc cannot run i386 programs through qemu-i386-static here"
      return 1
    fi
  fi
  if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
    say "installing wine32:i386"
    if ! { dpkg --add-architecture i386 && apt-get update -q &&
           DEBIAN_FRONTEND=noninteractive apt-get install -y -q wine32:i386; } >&2; then
      echo "wine32:i386 could not be installed"
      return 1
    fi
  fi
}

wine32_missing=$(setup_wine32) || true

# --- Builds ------------------------------------------------------------------

if ! { cmake --preset win32 && cmake --build --preset win32 -j2 --target Quorvel; } >&2; then
  say "the win32 build failed"
  status=1
fi
if ! { cmake --preset win64 && cmake --build --preset win64 -j2; } >&2; then
  say "the win64 build failed"
  exit 1
fi

# --- Display and Wine ----------------------------------------------------------

xvfb_pid=
cleanup() {
  [[ -n ${wineserver:-} ]] && "$wineserver" -k 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

if [[ -z ${DISPLAY:-} ]]; then
  display=90
  while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
  export DISPLAY=":$display"
fi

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
# The prefix is made afresh unless one made with the same Wine halves is
# there already (making it takes minutes once the 32-bit half runs on qemu).
halves=$([[ -n $wine32_missing ]] && echo "64-bit Wine" || echo "64-bit and 32-bit Wine")
if [[ $(cat "$WINEPREFIX/.quorvel-prefix" 2>/dev/null) != "$halves" ]]; then
  rm -rf "$WINEPREFIX"
  say "creating the Wine prefix $WINEPREFIX ($halves)"
  "$wine64" wineboot -i >/dev/null 2>&1
  echo "$halves" >"$WINEPREFIX/.quorvel-prefix"
fi
"$wineserver" -p  # one server for all the runs below, until cleanup

# --- Tests -----------------------------------------------------------------------

ctest --preset win64 || status=1

if [[ -n $wine32_missing ]]; then
  echo "Skipped the smoke test of the 32-bit Quorvel.exe: $wine32_missing."
else
  echo "Smoke test of the shipped 32-bit Quorvel.exe under 32-bit Wine on qemu (slow):"
  "$wine64" "$root/build/win64/tests/win/QuorvelDriver.exe" "$root/build/win32/win/Quorvel.exe" - \
    "$root/tests/data/edit_sequences" smoke || status=1
fi

exit $status
