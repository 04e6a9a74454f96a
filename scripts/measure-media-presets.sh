#!/usr/bin/env bash
# Measures the largest single file that fits on each disc the "Will it fit?"
# section offers, with the file systems a burner writes there, and writes
# fit/MediaPresets.def.
#   scripts/measure-media-presets.sh           measure and write the table
#   scripts/measure-media-presets.sh --check   measure again; exit 1 where a
#                                              figure differs from the table
# Needs xorriso (ISO 9660 with Joliet, for the CDs) and udftools (mkudffs and
# udfinfo: UDF, for the DVDs and BDs). Every image is a sparse file of the
# disc's exact sector count, so a run takes seconds and a few MB of disk.
set -euo pipefail
cd "$(dirname "$0")/.."

table=fit/MediaPresets.def
mode=write
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

for tool in xorriso mkudffs udfinfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing; install the Debian packages xorriso and udftools" >&2
    exit 1
  fi
done

block=2048
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sectors of 2048 bytes that a blank offers, from the media's standards;
# where they come from is said in the table's header (write_table below).
media=(
  # id   sectors   file system  label
  "cd74  333000    iso  CD-R 74 min"
  "cd80  360000    iso  CD-R 80 min"
  "dvd5  2295104   dvd  DVD±R single layer"
  "dvd9  4171712   dvd  DVD±R dual layer"
  "bd25  12219392  bd   BD-R 25 GB"
  "bd50  24438784  bd   BD-R 50 GB"
)

# ISO 9660 with Joliet, as xorriso writes it for one file of $1 bytes: the
# image's size in sectors, xorriso's default padding of 300 KiB included (it
# is burnt with the image).
iso_sectors() {
  mkdir -p "$work/iso"
  truncate -s "$1" "$work/iso/video.mkv"
  xorriso -as mkisofs -J -print-size "$work/iso" 2>/dev/null
}

# The largest file whose ISO image is at most $1 sectors. The image grows by
# exactly one sector per sector of file (below the 4 GiB of one extent), so
# the overhead of a one-sector file gives the answer, and the images one byte
# either side of it prove it.
largest_iso_file() {
  local sectors=$1 overhead bytes
  overhead=$(( $(iso_sectors $block) - 1 ))
  bytes=$(( (sectors - overhead) * block ))
  if (( $(iso_sectors "$bytes") > sectors || $(iso_sectors $((bytes + 1))) <= sectors )); then
    echo "$0: the ISO image does not grow by one sector per sector of file" >&2
    exit 1
  fi
  echo "$bytes $overhead"
}

# mkudffs on a sparse image of $3 sectors with media type $1 and UDF revision
# $2 (further options after them); prints udfinfo's report.
udf_info() {
  local image="$work/udf.img"
  rm -f "$image"
  mkudffs --media-type="$1" --udfrev="$2" "${@:4}" --new-file "$image" "$3" >/dev/null
  udfinfo "$image"
}

udf_field() { sed -n "s/^$1=//p"; }

# The blocks of a file's own entry for $1 bytes under UDF revision $2: the
# (extended) file entry with its allocation descriptors, and the allocation
# extent blocks where they do not fit in it. An extent holds at most 2^30 - 1
# bytes, so at most 2^30 - 2048 in whole blocks; counted as long_ad of 16
# bytes, the larger of the two forms, so either writer's choice fits.
file_entry_blocks() {
  local bytes=$1 revision=$2 header=176 max_extent=$(( (1 << 30) - block )) descriptors
  [[ $revision == 1.* ]] || header=216 # the extended file entry, from UDF 2.00
  descriptors=$(( (bytes + max_extent - 1) / max_extent ))
  local in_entry=$(( (block - header) / 16 ))
  if (( descriptors <= in_entry )); then
    echo 1
  else
    # Each allocation extent holds, after its 24-byte descriptor tag and
    # lengths, 16-byte descriptors, one of them the link to the next.
    local per_extent=$(( (block - 24) / 16 - 1 ))
    echo $(( 1 + (descriptors - in_entry + per_extent - 1) / per_extent ))
  fi
}

# A pre-mastered UDF image, as a burner writes one disc at once: the free
# blocks that mkudffs leaves on $2 sectors of media type $1 at revision $3,
# less the file's own entry. Its name's identifier joins the root
# directory's entries inside the directory's entry, which has the room.
largest_mastered_file() {
  local free entry bytes
  free=$(udf_info "$1" "$3" "$2" | udf_field freeblocks)
  entry=1
  bytes=$(( (free - entry) * block ))
  entry=$(file_entry_blocks "$bytes" "$3")
  echo "$(( (free - entry) * block )) $free $entry"
}

# Sequential recording with a virtual allocation table, the way a write-once
# disc is filled by a packet writer: the free blocks after mkudffs, less the
# file's entry, the root directory's entry written again (nothing on the disc
# is rewritten in place), the new table, and what closing the disc adds (the
# anchors of a closed disc over those of an open one, both from mkudffs).
largest_sequential_file() {
  local open closed free anchors entry bytes
  open=$(udf_info "$1" "$3" "$2")
  closed=$(udf_info "$1" "$3" "$2" --closed)
  free=$(udf_field freeblocks <<<"$open")
  anchors=$(( $(grep -c 'type=ANCHOR' <<<"$closed") - $(grep -c 'type=ANCHOR' <<<"$open") ))
  entry=1
  bytes=$(( (free - entry - 2 - anchors) * block ))
  entry=$(file_entry_blocks "$bytes" "$3")
  echo "$(( (free - entry - 2 - anchors) * block )) $free $entry $anchors"
}

# Each line: id, label, bytes, how.
measure() {
  local entry id sectors system label
  for entry in "${media[@]}"; do
    read -r id sectors system label <<<"$entry"
    local bytes how
    case $system in
      iso)
        local overhead result
        result=$(largest_iso_file "$sectors")
        read -r bytes overhead <<<"$result"
        how="$sectors sectors; ISO 9660 with Joliet by xorriso -as mkisofs -J takes $overhead (its 150 of padding included)"
        ;;
      dvd|bd)
        # DVD: UDF 1.02 (what DVD players and every system read), mastered;
        # mkudffs writes sequential recording from 1.50 only, so that layout
        # is measured at 1.50. BD: UDF 2.50 (BD-R's own revision; 2.60 adds
        # pseudo-overwrite, which one file written once does not use),
        # sequential as mkudffs writes BD-R; its mastered layout stops at
        # 2.01. The smaller of the two, so the file fits however it is burnt.
        local mastered_rev sequential_type sequential_rev
        if [[ $system == dvd ]]; then
          mastered_rev=1.02 sequential_type=dvdr sequential_rev=1.50
        else
          mastered_rev=2.01 sequential_type=bdr sequential_rev=2.50
        fi
        local m_bytes m_free m_entry s_bytes s_free s_entry s_anchors result
        result=$(largest_mastered_file dvd "$sectors" "$mastered_rev")
        read -r m_bytes m_free m_entry <<<"$result"
        result=$(largest_sequential_file "$sequential_type" "$sectors" "$sequential_rev")
        read -r s_bytes s_free s_entry s_anchors <<<"$result"
        local mastered="mastered UDF $mastered_rev by mkudffs -m dvd leaves $m_free blocks free, less $m_entry for the file's entry"
        local sequential="UDF $sequential_rev by mkudffs -m $sequential_type (virtual allocation table, closed) leaves $s_free, less $s_entry for the file's entry, 2 for the directory and table written again, $s_anchors for closing"
        if (( m_bytes <= s_bytes )); then
          bytes=$m_bytes how="$sectors sectors; $mastered (the smaller; $sequential)"
        else
          bytes=$s_bytes how="$sectors sectors; $sequential (the smaller; $mastered)"
        fi
        ;;
    esac
    printf 'MEDIA_PRESET(%s, "%s", %s, "%s")\n' "$id" "$label" "$bytes" "$how"
  done
}

write_table() {
  local xorriso_version mkudffs_version
  xorriso_version=$(xorriso -version 2>/dev/null | sed -n '1s/^xorriso \([^ ]*\).*/xorriso \1/p')
  mkudffs_version=$({ mkudffs --help 2>&1 || true; } | sed -n '1s/^mkudffs from //p')
  cat <<EOF
// Written by scripts/measure-media-presets.sh with $xorriso_version, mkudffs from $mkudffs_version on $(date -u +%F); how:
// each figure is the largest single file that fits on a blank, in bytes: the blank's sectors of 2048 bytes
// less what a file system holding that one file takes there. The sectors: CD-R 75 a second, so 333,000 for
// 74 min and 360,000 for 80 (the CD-Recordable FAQ, 7-6, at stason.org); DVD-R 2,298,496 and DVD+R 2,295,104,
// DVD-R DL 4,171,712 and DVD+R DL 4,173,824, of each pair the smaller, so the file fits both (Wikipedia,
// "DVD-R DL", the capacity comparison); BD-R 25,025,314,816 and 50,050,629,632 bytes, unformatted, without
// the spare areas of defect management (Wikipedia, "Blu-ray Disc recordable"; dvd-cloner.com). CDs: an
// ISO 9660 image with Joliet, sized by xorriso -print-size for a sparse file, which grows one sector per
// sector of file. DVDs and BDs: mkudffs on a sparse image of the exact sector count, udfinfo's free blocks,
// less the file's own entry and, for sequential recording, the blocks its write and the disc's closing add.
// Do not edit by hand: run the script again; tests/media checks it against the installed tools.
EOF
  measure
}

if [[ $mode == write ]]; then
  mkdir -p "$(dirname "$table")"
  write_table >"$work/table"
  mv "$work/table" "$table"
  grep '^MEDIA_PRESET' "$table"
else
  measure >"$work/measured"
  if ! diff -u <(grep '^MEDIA_PRESET' "$table") "$work/measured"; then
    echo "$0: $table differs from what the installed xorriso and udftools give (above); run the script to write it again" >&2
    exit 1
  fi
  echo "$table: all $(wc -l <"$work/measured") presets as measured"
fi
