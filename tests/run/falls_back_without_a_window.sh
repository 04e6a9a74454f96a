#!/usr/bin/env bash
# ./run's start: where no window can open, the opening figures from
# quorvel-cli on stdout, one line on stderr saying why, status 0, and no file
# left in the temporary folder (a private one here).
#   falls_back_without_a_window.sh START_DIALOG DIALOG QUORVEL_CLI
set -uo pipefail
start=$1 dialog=$2 cli=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime" "$scratch/tmp"

# A display number with no X server behind it, locally or otherwise.
display=77
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done

opening=$("$cli")
failures=0
# case NAME EXPECTED-IN-THE-LINE ENV-ARGUMENTS...: runs the start under env
# with DISPLAY, WAYLAND_DISPLAY and the platform choice cleared first.
case_() {
  local name=$1 mentions=$2
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/tmp" "$@" "$start" "$dialog" "$cli" \
    >"$scratch/out" 2>"$scratch/err"
  local status=$? problems=()
  [[ $status -eq 0 ]] || problems+=("exit status $status")
  [[ $(cat "$scratch/out") == "$opening" ]] || problems+=("stdout is not the opening figures")
  local lines
  lines=$(wc -l <"$scratch/err")
  [[ $lines -eq 1 ]] || problems+=("$lines lines on stderr")
  grep -q "^run: .*$mentions" "$scratch/err" || problems+=("stderr does not say run: ... $mentions")
  local left
  left=$(ls -A "$scratch/tmp")
  [[ -z $left ]] || problems+=("left in the temporary folder: $left")
  rm -rf "${scratch:?}/tmp/"*
  if [[ ${#problems[@]} -gt 0 ]]; then
    failures=$((failures + 1))
    echo "$name: ${problems[*]}"
    sed 's/^/    stderr: /' "$scratch/err"
  else
    echo "$name: $(cat "$scratch/err")"
  fi
}

case_ "no display at all" "neither DISPLAY nor WAYLAND_DISPLAY"
case_ "an X display nobody serves" "DISPLAY=:$display" DISPLAY=":$display"
case_ "a Wayland socket that does not exist" "WAYLAND_DISPLAY=quorvel-absent" WAYLAND_DISPLAY=quorvel-absent
case_ "both, neither reachable" "DISPLAY=:$display WAYLAND_DISPLAY=quorvel-absent" \
  DISPLAY=":$display" WAYLAND_DISPLAY=quorvel-absent
# A platform whose plugin Qt does not have.
case_ "a missing platform plugin" "platform plugin \"quorvel-absent\"" DISPLAY=":$display" QT_QPA_PLATFORM=quorvel-absent

[[ $failures -eq 0 ]]
