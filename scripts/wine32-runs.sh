#!/usr/bin/env bash
# Whether the 32-bit Wine runs here: it needs the package wine32:i386 and a
# kernel that runs i386 programs, here through qemu-i386-static registered
# with binfmt_misc (scripts/install-deps.sh test sets both up).
#
#   scripts/wine32-runs.sh                   exits 0 when it runs; else prints why on one line and exits 77
#   scripts/wine32-runs.sh COMMAND [ARG...]  runs the command when it runs; else the same as above
#
# 77 is the code CTest is told to report as a skipped test.
set -uo pipefail

loader=/usr/lib/wine/wine  # the 32-bit loader, from wine32:i386
if [[ ! -x $loader ]]; then
  echo "skipped: the 32-bit Wine (wine32:i386) is not installed"
  exit 77
fi
if ! "$loader" --version >/dev/null 2>&1; then
  echo "skipped: i386 programs do not run here (no binfmt_misc handler for qemu-i386-static)"
  exit 77
fi
[[ $# -eq 0 ]] && exit 0
exec "$@"
