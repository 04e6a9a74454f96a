#!/usr/bin/env bash
# quorvel FILE on a real X server (a private Xvfb): a target typed and Make
# it fit pressed from the keyboard, then SIGTERM while its attempt's file is
# being written. The program stops ffmpeg, leaves nothing in the video's
# folder and dies by the signal, as quorvel-cli does.
#   tests/qt/SignalDuringEncodeUnderXvfb.sh PATH/TO/quorvel
set -euo pipefail
program=$1
source "$(dirname "$0")/../../scripts/private-xvfb.sh"
start_private_xvfb 1024x768 || exit 1
export DISPLAY=$display

videos=$scratch/videos
mkdir "$videos"
ffmpeg -v error -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440 -t 8 \
    -c:v libx264 -pix_fmt yuv420p -c:a aac "$videos/clip.mp4"

env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" DISPLAY="$DISPLAY" \
    QT_QPA_PLATFORM=xcb "$program" "$videos/clip.mp4" 2>"$scratch/stderr" &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name 'Quorvel' | head -n 1)
wait_for_focus "$window"
# The clip is probed while the window opens, with Video... and Make it fit
# disabled until it is read: the Tabs below count on them.
for _ in $(seq 400); do
    pgrep -P "$pid" -x ffprobe >/dev/null || break
    sleep 0.025
done
# From the first field to Target: the nine fields, Exit, the video's name
# and Video...; from there to Make it fit: Presets, Profile, Output, Save as....
xdotool key --delay 20 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
xdotool type --delay 20 "150 kB"
xdotool key --delay 20 Tab Tab Tab Tab Tab space

# The attempt's hidden file beside the clip: the encode is under way.
for _ in $(seq 400); do
    (($(ls -A "$videos" | wc -l) > 1)) && break
    sleep 0.025
done
if (($(ls -A "$videos" | wc -l) < 2)); then
    echo "FAIL: no encode began"
    kill "$pid"
    exit 1
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?

failures=0
if ((status != 128 + 15)); then
    echo "FAIL: exit status $status, not death by SIGTERM"
    failures=$((failures + 1))
fi
left=$(ls -A "$videos")
if [[ $left != clip.mp4 ]]; then
    echo "FAIL: left in the folder: $left"
    failures=$((failures + 1))
fi
if pgrep -f "$videos" >/dev/null; then
    echo "FAIL: ffmpeg still running"
    kill -KILL $(pgrep -f "$videos") 2>/dev/null || true
    failures=$((failures + 1))
fi
if ! grep -qx "quorvel: interrupted; no file written" "$scratch/stderr"; then
    echo "FAIL: stderr: $(cat "$scratch/stderr")"
    failures=$((failures + 1))
fi
((failures == 0)) && echo "ok   SIGTERM during an encode"
exit $((failures > 0))
