#!/usr/bin/env bash
# Where dpkg-shlibdeps cannot be found, "cpack -G DEB" stops with a message
# that says what to install, and makes no package without dependencies.
#   deb_needs_shlibdeps.sh BUILD_DIR
set -uo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" \
  -D QUORVEL_DPKG_SHLIBDEPS=QUORVEL_DPKG_SHLIBDEPS-NOTFOUND >"$scratch/cpack.log" 2>&1
status=$?
failures=0
[[ $status -ne 0 ]] || { echo "cpack succeeded without dpkg-shlibdeps"; failures=$((failures + 1)); }
grep -q "dpkg-shlibdeps is missing" "$scratch/cpack.log" && grep -q "apt install dpkg-dev" "$scratch/cpack.log" ||
  { echo "cpack did not say what is missing"; failures=$((failures + 1)); }
if compgen -G "$scratch/*.deb" >/dev/null; then
  echo "a package was made anyway"
  failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] && echo "cpack stops with status $status:"
cat "$scratch/cpack.log"
[[ $failures -eq 0 ]]
