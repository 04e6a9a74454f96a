#!/usr/bin/env bash
# Runs every example of a manual page (the ".EX" blocks) or of a Markdown
# file (the fenced blocks) that shows a command with a "$ " prompt, and
# compares what the command prints on stdout with the lines shown after it.
#   check_examples.sh QUORVEL_CLI FILE...
# "quorvel-cli ARGS" and "./run ARGS" both run QUORVEL_CLI ARGS: without a
# display ./run prints exactly what quorvel-cli prints. Commands of other
# programs are left alone.
set -uo pipefail
cli=$1
shift

# One record a line: "C command", "O output line", "E" at the end of a block.
extract() {
  awk '
    FILENAME ~ /\.md$/ { if ($0 ~ /^```/) { inside = !inside; if (!inside) print "E"; next } }
    FILENAME !~ /\.md$/ {
      if ($0 == ".EX") { inside = 1; next }
      if ($0 == ".EE") { inside = 0; print "E"; next }
      # roff escapes a shown example may use; any other is reported
      gsub(/\\-/, "-"); gsub(/\\\(dq/, "\""); gsub(/\\e/, "\\")
      if (inside && $0 ~ /\\/) { print "X " $0; next }
    }
    inside && /^\$ / { print "C " substr($0, 3); seen = 1; next }
    inside && seen { print "O " $0 }
    !inside { seen = 0 }
  ' "$1"
}

quorvel-cli() { "$cli" "$@"; }

failures=0
examples=0
check() {
  local file=$1 command=$2 expected=$3
  [[ -z $command ]] && return
  [[ $command =~ ^(quorvel-cli|\./run)([[:space:]]|$) ]] || return
  examples=$((examples + 1))
  local actual
  actual=$(eval "${command/#.\/run/quorvel-cli}" 2>/dev/null)
  if [[ $actual != "$expected" ]]; then
    failures=$((failures + 1))
    echo "$file: \$ $command"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | sed 's/^/    /'
  fi
}

for file in "$@"; do
  command=
  expected=
  while IFS= read -r record; do
    case ${record:0:1} in
      C) check "$file" "$command" "$expected"; command=${record:2}; expected= ;;
      O) expected+=${expected:+$'\n'}${record:2} ;;
      E) check "$file" "$command" "$expected"; command= ; expected= ;;
      X) echo "$file: an escape this check does not read: ${record:2}"; failures=$((failures + 1)) ;;
    esac
  done < <(extract "$file")
done

echo "$examples examples, $failures differ"
[[ $examples -gt 0 && $failures -eq 0 ]]
