# Sourced by the scripts that need an X server of their own. Defines
# start_private_xvfb SIZE: makes a scratch folder ($scratch, with a private
# $scratch/runtime for XDG_RUNTIME_DIR), starts Xvfb on a free display of
# that size and sets $display to it; both go when the script exits. Fails,
# with Xvfb's log on stderr, when the server does not come up.
scratch=
xvfb_pid=
cleanup_private_xvfb() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [[ -n $scratch ]] && rm -rf "$scratch"
}
trap cleanup_private_xvfb EXIT

start_private_xvfb() {
    scratch=$(mktemp -d)
    mkdir -m 700 "$scratch/runtime"
    # Xvfb picks a free display and writes its number once it accepts clients.
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s $scratch/display ]] && break
        sleep 0.05
    done
    if [[ ! -s $scratch/display ]]; then
        echo "Xvfb did not start:" >&2
        cat "$scratch/xvfb.log" >&2
        return 1
    fi
    display=:$(head -n 1 "$scratch/display")
}

# wait_for_focus WINDOW: waits (up to 10 s) until WINDOW holds the keyboard
# focus, so that keys sent next reach it.
wait_for_focus() {
    for _ in $(seq 200); do
        [[ $(xdotool getwindowfocus -f 2>/dev/null) == "$1" ]] && return 0
        sleep 0.05
    done
    echo "window $1 never took the keyboard focus" >&2
    return 1
}
