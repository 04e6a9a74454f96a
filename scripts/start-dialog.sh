#!/usr/bin/env bash
# Starts the desktop dialog where a window can open, else prints the opening
# figures with quorvel-cli and says why in one line on stderr:
#   scripts/start-dialog.sh DIALOG QUORVEL_CLI
# Qt itself decides whether the display can be reached: when it cannot (no
# server behind DISPLAY, no Wayland socket, no platform plugin) it gives up
# before any window shows, and its complaint, several lines, is replaced by
# one. The dialog's own messages are held until it ends, then passed on.
set -uo pipefail
dialog=$1 cli=$2

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run: no window opens without a display (neither DISPLAY nor WAYLAND_DISPLAY is set); the opening figures:" >&2
  exec "$cli"
fi

messages=$(mktemp)
trap 'rm -f "$messages"' EXIT
# The braces' stderr also takes bash's own note of the abort.
{ "$dialog" 2>"$messages"; status=$?; } 2>/dev/null
if [[ $status -ne 0 ]] && grep -q "no Qt platform plugin could be initialized" "$messages"; then
  displays=()
  [[ -n ${DISPLAY:-} ]] && displays+=("DISPLAY=$DISPLAY")
  [[ -n ${WAYLAND_DISPLAY:-} ]] && displays+=("WAYLAND_DISPLAY=$WAYLAND_DISPLAY")
  # The first complaint that names the cause, not Qt's closing lines.
  reason=$(grep -v -e '^$' -e 'no Qt platform plugin could be initialized' -e '^Available platform plugins' \
    -e 'even though it was found' "$messages" | head -n 1)
  echo "run: no window opens on ${displays[*]} (Qt: ${reason:-no platform plugin}); the opening figures:" >&2
  rm -f "$messages"  # exec skips the EXIT trap
  exec "$cli"
fi
cat "$messages" >&2
exit "$status"
