#!/usr/bin/env bash
# quorvel as a process on a real X server (a private Xvfb): each way of
# closing it from the keyboard or the mouse ends the program with status 0.
#   tests/qt/ClosingUnderXvfb.sh PATH/TO/quorvel
set -euo pipefail
program=$1
source "$(dirname "$0")/../../scripts/private-xvfb.sh"
start_private_xvfb 1024x768 || exit 1
export DISPLAY=$display

failures=0
# close_by NAME ACTION...: starts the program, waits for its window, runs the
# action (with $window set) and expects the program to end with status 0.
close_by() {
    local name=$1
    shift
    env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" DISPLAY="$DISPLAY" \
        QT_QPA_PLATFORM=xcb "$program" 2>>"$scratch/stderr" &
    local pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name 'Quorvel' | head -n 1)
    wait_for_focus "$window" || true  # the action then fails, and says so
    "$@"
    local status=0
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL $name: still running"
        kill "$pid"
        failures=$((failures + 1))
        return
    fi
    wait "$pid" || status=$?
    if ((status != 0)); then
        echo "FAIL $name: exit status $status"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

click_exit() {
    # The Exit button's centre, (80 + 91 / 2, 220 + 14 / 2) of 251 x 241
    # dialog units, scaled to the window's width in pixels: the maker under
    # the calculator makes the window taller, not wider, and the dialog's
    # units are square in this font (502 x 482 pixels).
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --window "$window" $((WIDTH * 251 / 502)) $((WIDTH * 454 / 502)) click 1
}

type_then_enter() {
    xdotool type --delay 20 "650"
    xdotool key Return
}

close_by "Escape" xdotool key Escape
close_by "Enter in the frames field" xdotool key Return
close_by "Enter after typing" type_then_enter
close_by "Space on Exit (nine Tabs on)" xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab space
close_by "a click on Exit" click_exit

exit $((failures > 0))
