#!/usr/bin/env bash
# The options that quorvel-cli(1) describes (the tagged paragraphs of its
# OPTIONS section) are exactly those that "quorvel-cli --help" lists, which
# is written from the option table: the same spellings with the same value
# names ("-h --help", "--ffmpeg INPUT OUTPUT").
#   man_options_match_help.sh QUORVEL_CLI PAGE
set -uo pipefail
cli=$1 page=$2

# Each ".TP" tag in OPTIONS, without its macro, quotes and commas.
from_page=$(awk '
  /^\.SH / { inside = ($0 == ".SH OPTIONS"); next }
  inside && tag {
    gsub(/\\-/, "-"); gsub(/"/, ""); gsub(/,/, " ")
    entry = ""; for (i = 2; i <= NF; i++) entry = entry (entry == "" ? "" : " ") $i
    print entry; tag = 0; next
  }
  inside && /^\.TP/ { tag = 1 }
' "$page" | sort)
# What stands before the text on each of the help's option lines.
from_help=$("$cli" --help | sed -nE 's/^  (-.*)$/\1/p' | sed -E 's/  .*//; s/,//g' | sort)

if [[ -z $from_page || -z $from_help ]]; then
  echo "no options found: page [$from_page], help [$from_help]"
  exit 1
fi
if [[ $from_page != "$from_help" ]]; then
  echo "the manual page and --help name different options or values (< page, > help):"
  diff <(echo "$from_page") <(echo "$from_help")
  exit 1
fi
echo "both name: $(echo "$from_page" | paste -sd ',' | sed 's/,/, /g')"
