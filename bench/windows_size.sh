#!/usr/bin/env bash
# Size and imports of the shipped Quorvel.exe (32-bit, stripped): builds the
# win32 preset's Quorvel target, then prints the file size against
# the aim of 640 KB, its sections, the DLLs it imports and the functions it
# takes from each.
set -euo pipefail
cd "$(dirname "$0")/.."

exe=build/win32/win/Quorvel.exe
scripts/build-preset.sh win32 --target Quorvel

objdump=i686-w64-mingw32-objdump
aim=$((640 * 1024))
size=$(stat -c %s "$exe")
headers=$("$objdump" -p "$exe")

echo "Quorvel.exe (32-bit x86, static, stripped): $exe"
awk -v size="$size" -v aim="$aim" 'BEGIN {
  printf "  size       %7d bytes = %.1f KB, %.1f %% of the 640 KB aim\n", size, size / 1024, 100 * size / aim }'
printf '  subsystem  %s, version %s.%s\n' \
  "$(awk '/^Subsystem/ { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' <<<"$headers")" \
  "$(awk '/^MajorSubsystemVersion/ { print $2 }' <<<"$headers")" \
  "$(awk '/^MinorSubsystemVersion/ { print $2 }' <<<"$headers")"
while read -r name hexsize; do
  printf '  section    %-8s %7d bytes\n' "$name" "$((16#$hexsize))"
done < <("$objdump" -h "$exe" | awk '$2 ~ /^\./ { print $2, $3 }')

echo "  imports:"
awk '
  /DLL Name:/ { dll = $3; order[++dlls] = dll; next }
  dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { count[dll]++; names[dll] = names[dll] " " $3 }
  /^$/ { dll = "" }
  END { for (i = 1; i <= dlls; i++) printf "    %s (%d):%s\n", order[i], count[order[i]], names[order[i]] }
' <<<"$headers" | fold -s -w 100 | sed -E '/^    [A-Za-z]/!s/^/      /'
