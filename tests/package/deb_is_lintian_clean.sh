#!/usr/bin/env bash
# Builds the Debian package of a build directory, as "cpack -G DEB" there
# would, into a scratch folder, and runs lintian on it: any complaint at all
# fails, and every one is listed. Checks too that the package carries what a
# user looks for first.
#   deb_is_lintian_clean.sh BUILD_DIR
set -uo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1; then
  echo "cpack failed:"
  cat "$scratch/cpack.log"
  exit 1
fi
deb=$(find "$scratch" -maxdepth 1 -name '*.deb' | head -n 1)
[[ -n $deb ]] || { echo "cpack made no .deb"; cat "$scratch/cpack.log"; exit 1; }
echo "built $(basename "$deb")"

failures=0
# Its tags go to stdout; stderr has only its own trouble (and, as root, a
# note that it would rather not run as root).
complaints=$(lintian --no-cfg "$deb" 2>"$scratch/lintian.err")
status=$?
trouble=$(grep -v -x 'running with root privileges is not recommended!' "$scratch/lintian.err")
if [[ -n $complaints || -n $trouble || $status -ne 0 ]]; then
  echo "lintian complains (status $status):"
  [[ -n $complaints ]] && echo "$complaints" | sed 's/^/    /'
  [[ -n $trouble ]] && echo "$trouble" | sed 's/^/    stderr: /'
  failures=$((failures + 1))
else
  echo "lintian: nothing to report"
fi

contents=$(dpkg-deb --contents "$deb" | awk '{ print $NF }')
for path in ./usr/bin/quorvel ./usr/bin/quorvel-cli \
    ./usr/share/man/man1/quorvel.1.gz ./usr/share/man/man1/quorvel-cli.1.gz \
    ./usr/share/doc/quorvel/quorvel.html ./usr/share/doc/quorvel/copyright ./usr/share/doc/quorvel/changelog.gz \
    ./usr/share/bash-completion/completions/quorvel-cli ./usr/share/applications/quorvel.desktop; do
  grep -qxF "$path" <<<"$contents" || { echo "missing from the package: $path"; failures=$((failures + 1)); }
done

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for package in qt6-wayland libqt6widgets6 libc6; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || { echo "Depends lacks $package"; failures=$((failures + 1)); }
done

[[ $failures -eq 0 ]]
