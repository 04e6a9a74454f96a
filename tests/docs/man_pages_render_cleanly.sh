#!/usr/bin/env bash
# Each manual page renders without a single warning from man and groff, as
# lintian checks it.
#   man_pages_render_cleanly.sh PAGE...
set -uo pipefail
failures=0
for page in "$@"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  if [[ $? -ne 0 || -n $warnings ]]; then
    echo "$page:"
    echo "$warnings" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "$page renders cleanly"
  fi
done
[[ $failures -eq 0 ]]
