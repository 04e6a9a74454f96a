#!/usr/bin/env bash
# The shipped quorvel on a real X server (a private Xvfb), in a clean
# environment: it opens its window, stays open, prints nothing on standard
# output, and Escape ends it with status 0.
#   tests/qt/StartsAndEndsUnderXvfb.sh PATH/TO/quorvel
set -euo pipefail
program=$1
source "$(dirname "$0")/../../scripts/private-xvfb.sh"
start_private_xvfb 1024x768 || exit 1
export DISPLAY=$display

fail() {
    echo "FAIL: $*"
    cat "$scratch/stderr"
    kill "$pid" 2>/dev/null || true
    exit 1
}

env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" DISPLAY="$DISPLAY" \
    QT_QPA_PLATFORM=xcb "$program" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name 'Quorvel' | head -n 1) || true
[[ -n $window ]] || fail "no window appeared"
wait_for_focus "$window" || fail "the window never took the keyboard focus"
sleep 0.5  # it does not end by itself
kill -0 "$pid" 2>/dev/null || fail "ended before Escape"

xdotool key Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "still running after Escape"
status=0
wait "$pid" || status=$?
((status == 0)) || fail "exit status $status"
[[ ! -s $scratch/stdout ]] || fail "printed: $(cat "$scratch/stdout")"
echo "ok   started, stayed open, Escape ended it with status 0"
