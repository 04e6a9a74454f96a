#!/usr/bin/env bash
# Start-up of the Qt dialog: time from launching the process to its first
# frame on the display, and peak resident memory, for quorvel's dialog and for
# a bare QDialog of the same toolkit and size (bench/qt/BareDialog.cpp) in one
# run, side by side, under a private Xvfb server. Prints the medians and the
# ratios; it passes or fails nothing.
#
#   bench/qt_startup.sh [BUILD_DIR] [RUNS]      (defaults: build/native, 21)
#
# quorvel's dialog runs as bench/qt/QuorvelFirstFrame.cpp: the shipped
# program's dialog and main() with the report added, which the shipped program
# leaves out. Each program is started with QUORVEL_BENCH_START_NS set to the
# launch time;
# once its first frame is painted and flushed it prints the time since then
# and its VmHWM, and quits. One warm-up run of each fills the font caches;
# the measured runs alternate between the two programs so that drifting load
# on the machine touches both alike.
set -euo pipefail

build=${1:-build/native}
runs=${2:-21}
quorvel=$build/bench/qt/quorvel_first_frame
bare=$build/bench/qt/quorvel_bare_dialog

for program in "$quorvel" "$bare"; do
    if [[ ! -x $program ]]; then
        echo "qt_startup.sh: $program is not built (cmake --build --preset native)" >&2
        exit 2
    fi
done
for tool in Xvfb awk date; do
    command -v "$tool" >/dev/null || { echo "qt_startup.sh: needs $tool" >&2; exit 2; }
done

source "$(dirname "$0")/../scripts/private-xvfb.sh"
start_private_xvfb 1280x1024 || exit 2

# One run: prints "milliseconds kibibytes". A clean environment, so that no
# desktop theme or setting of the caller's session takes part.
run_once() {
    local program=$1 report
    report=$(env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" \
        DISPLAY="$display" QT_QPA_PLATFORM=xcb \
        QUORVEL_BENCH_START_NS="$(date +%s%N)" timeout 30 "$program" 2>>"$scratch/stderr")
    if [[ ! $report =~ ^first_frame_ms=([0-9.]+)\ peak_rss_kib=([0-9]+)$ ]]; then
        echo "qt_startup.sh: no first-frame report from $program: '$report'" >&2
        cat "$scratch/stderr" >&2
        exit 1
    fi
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}

run_once "$quorvel" >/dev/null
run_once "$bare" >/dev/null
: >"$scratch/quorvel" >"$scratch/bare"
for ((i = 0; i < runs; ++i)); do
    if ((i % 2 == 0)); then
        run_once "$quorvel" >>"$scratch/quorvel"
        run_once "$bare" >>"$scratch/bare"
    else
        run_once "$bare" >>"$scratch/bare"
        run_once "$quorvel" >>"$scratch/quorvel"
    fi
done

# median FILE COLUMN
median() {
    sort -n -k "$2,$2" "$1" | awk -v column="$2" '
        { values[NR] = $column }
        END { print (NR % 2) ? values[(NR + 1) / 2] : (values[NR / 2] + values[NR / 2 + 1]) / 2 }'
}
spread() {
    sort -n -k "$2,$2" "$1" | awk -v column="$2" 'NR == 1 { low = $column } { high = $column } END { printf "%.1f-%.1f", low, high }'
}

bare_ms=$(median "$scratch/bare" 1)
bare_kib=$(median "$scratch/bare" 2)
quorvel_ms=$(median "$scratch/quorvel" 1)
quorvel_kib=$(median "$scratch/quorvel" 2)

echo "Start-up to the first frame, Xvfb $display, median of $runs runs each ($(nproc) CPUs, Qt $(
    awk -F'"' '/QT_VERSION_STR/ { print $2; exit }' /usr/include/x86_64-linux-gnu/qt6/QtCore/qconfig.h 2>/dev/null || echo "?"))"
printf '%-22s %16s %14s %16s\n' program "first frame ms" "range ms" "peak RSS MiB"
printf '%-22s %16.1f %14s %16.1f\n' "bare QDialog" "$bare_ms" "$(spread "$scratch/bare" 1)" \
    "$(awk -v k="$bare_kib" 'BEGIN { print k / 1024 }')"
printf '%-22s %16.1f %14s %16.1f\n' quorvel "$quorvel_ms" "$(spread "$scratch/quorvel" 1)" \
    "$(awk -v k="$quorvel_kib" 'BEGIN { print k / 1024 }')"
awk -v qt="$quorvel_ms" -v bt="$bare_ms" -v qm="$quorvel_kib" -v bm="$bare_kib" 'BEGIN {
    printf "ratio quorvel / bare QDialog: start %.2f (aim: at most 1.30), peak memory %.2f\n", qt / bt, qm / bm
}'
