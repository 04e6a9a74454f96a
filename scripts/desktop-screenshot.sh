#!/usr/bin/env bash
# Remakes docs/quorvel-linux.png: the desktop window on a private Xvfb, opened
# with a short generated clip as `quorvel FILE` opens it, a target typed and
# Make it fit pressed, once the file is made.
#   scripts/desktop-screenshot.sh [PATH/TO/quorvel [OUT.png]]
# Needs Xvfb, xdotool, ffmpeg and ImageMagick's import (Debian packages xvfb,
# xdotool, ffmpeg, imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/native/qt/quorvel}")
out=$(realpath -m "${2:-docs/quorvel-linux.png}")
source scripts/private-xvfb.sh
start_private_xvfb 1024x768 || exit 1
export DISPLAY=$display

mkdir -p "$scratch/home/Videos"
clip=$scratch/home/Videos/holiday.mp4
ffmpeg -v error -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=440 -t 10 \
    -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$clip"

env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" DISPLAY="$DISPLAY" \
    QT_QPA_PLATFORM=xcb "$program" "$clip" 2>"$scratch/stderr" &
pid=$!
trap 'kill $pid 2>/dev/null; cleanup_private_xvfb' EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name 'Quorvel' | head -n 1)
wait_for_focus "$window"
# The clip is probed while the window opens, with Video... and Make it fit
# disabled until it is read: the Tabs below count on them.
for _ in $(seq 400); do
    pgrep -P "$pid" -x ffprobe >/dev/null || break
    sleep 0.025
done
# Tab from the first field to the maker's Target: the nine fields, Exit,
# the video's name and Video...; from there to Make it fit: Presets,
# Profile, Output and Save as....
xdotool key --delay 20 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
xdotool type --delay 20 "1 MB"
xdotool key --delay 20 Tab Tab Tab Tab Tab space
for _ in $(seq 600); do
    [[ -e $scratch/home/Videos/holiday-fit.mp4 ]] && break
    sleep 0.1
done
[[ -e $scratch/home/Videos/holiday-fit.mp4 ]] || { echo "no file was made" >&2; exit 1; }
sleep 0.5
import -window "$window" "$out"
echo "wrote $out" >&2
