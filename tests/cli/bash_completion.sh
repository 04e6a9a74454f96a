#!/usr/bin/env bash
# bash completes quorvel-cli's options from the generated completion, loaded
# the way an installed one is: by bash-completion, on demand, from a
# completions folder.
#   bash_completion.sh COMPLETION_FILE PROFILE_TABLE_JSON QUORVEL_CLI
set -uo pipefail
completion=$1 profile_table=$2 cli=$3
framework=/usr/share/bash-completion/bash_completion
if [[ ! -r $framework ]]; then
  echo "$framework is missing (Debian package bash-completion)"
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bash-completion/completions"
cp "$completion" "$scratch/bash-completion/completions/quorvel-cli"

# Prints the completions bash offers for the words of a command line, the
# last of them being completed.
complete_words() {
  BASH_COMPLETION_USER_DIR=$scratch/bash-completion bash --norc --noprofile -c '
    source '"$framework"'
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _completion_loader quorvel-cli
    spec=$(complete -p quorvel-cli) || exit 1
    function=${spec#*-F }
    function=${function%% *}
    "$function" quorvel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"
  ' completion "$@"
}

failures=0
expect() {
  local expected=$1
  shift
  local actual
  actual=$(complete_words "$@" | sort | tr '\n' ' ')
  actual=${actual% }
  if [[ $actual != "$expected" ]]; then
    echo "completing [$*]: expected [$expected], got [$actual]"
    failures=$((failures + 1))
  fi
}

expect "--disk" quorvel-cli --di
expect "--audio --audio-kbit --audio-kbyte --audio-streams" quorvel-cli --json --au
expect "--ffmpeg --fps --frames --from" quorvel-cli --f
expect "--encode" quorvel-cli --en
expect "--overwrite" quorvel-cli --ov
expect "--reencode" quorvel-cli --encode in.mkv out.mp4 --ree
expect "--version --video" quorvel-cli --gain 30 --v
# A field option's text is left to the user, even one that looks like an option.
expect "" quorvel-cli --disk --
expect "" quorvel-cli --disk = --
expect "" quorvel-cli --nothing-like-it
# The fit's options: the profiles after --container, files after --probe and
# both names of --ffmpeg and --encode, nothing for a size or a margin.
expect "--container" quorvel-cli --co
# The ffmpeg profiles' keys as the build's table has them, in the order bash sorts
# them, all of them or those beginning with "m".
profile_keys() {
  python3 -c 'import json, sys
keys = [p["key"] for p in json.load(open(sys.argv[1]))["profiles"]
        if p["maker"] == "ffmpeg" and p["key"].startswith(sys.argv[2])]
print(" ".join(sorted(keys)))' "$profile_table" "$1"
}
# The presets' keys as quorvel-cli --list-targets lists them (the first
# word of each row under a heading's columns), sorted, those beginning with $1.
target_keys() {
  "$cli" --list-targets | awk -v start="$1" '
    /^  key / { next }
    /^  / && index($1, start) == 1 { print $1 }' | sort | paste -sd ' '
}
expect "$(profile_keys m)" quorvel-cli --container m
expect "$(profile_keys "")" quorvel-cli --target 10 --container ""
# The presets' keys after --target, the upload limits' and the discs'.
expect "$(target_keys "")" quorvel-cli --target ""
expect "$(target_keys d)" quorvel-cli --margin 2 --target d
expect "--list-targets" quorvel-cli --li
expect "" quorvel-cli --margin --
expect "$completion" quorvel-cli --probe "$completion"
expect "$completion" quorvel-cli --ffmpeg "$completion"
expect "$completion" quorvel-cli --ffmpeg in.mkv "$completion"
# The sound's and the picture's options: their own words, nothing for the lines.
expect "copy encode none" quorvel-cli --audio ""
expect "copy" quorvel-cli --probe in.mkv --audio c
expect "all first" quorvel-cli --audio-streams ""
expect "keep none" quorvel-cli --subtitles ""
expect "auto" quorvel-cli --height ""
expect "$completion" quorvel-cli --encode "$completion"
expect "$completion" quorvel-cli --encode in.mkv "$completion"
expect "--overwrite" quorvel-cli --encode in.mkv out.mp4 --quiet --ov
all=$(complete_words quorvel-cli "" | wc -l)
[[ $all -eq 30 ]] || { echo "completing an empty word offered $all options, not 30"; failures=$((failures + 1)); }

[[ $failures -eq 0 ]] && echo "bash completes quorvel-cli's options"
[[ $failures -eq 0 ]]
