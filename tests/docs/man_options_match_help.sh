#!/usr/bin/env bash
# The options that quorvel-cli(1) describes (the tagged paragraphs of its
# OPTIONS section) are exactly those that "quorvel-cli --help" lists.
#   man_options_match_help.sh QUORVEL_CLI PAGE
set -uo pipefail
cli=$1 page=$2

# The first word of each ".TP" tag in OPTIONS, and the second after a comma.
from_page=$(awk '
  /^\.SH / { inside = ($0 == ".SH OPTIONS"); next }
  inside && tag { gsub(/\\-/, "-"); gsub(/"/, ""); for (i = 2; i <= NF; i++) if ($i ~ /^-/) { sub(/,$/, "", $i); print $i }; tag = 0; next }
  inside && /^\.TP/ { tag = 1 }
' "$page" | sort -u)
# The words that start with "-" at the head of the help's option lines.
from_help=$("$cli" --help | grep -E '^ +-' | grep -oE '(^|[ ,])-{1,2}[a-z][a-z-]*' | tr -d ' ,' | sort -u)

if [[ -z $from_page || -z $from_help ]]; then
  echo "no options found: page [$from_page], help [$from_help]"
  exit 1
fi
if [[ $from_page != "$from_help" ]]; then
  echo "the manual page and --help name different options (< page, > help):"
  diff <(echo "$from_page") <(echo "$from_help")
  exit 1
fi
echo "both name: $(echo $from_page)"
