#!/usr/bin/env bash
# Installs the Debian packages a task needs, and nothing when all are there.
#   scripts/install-deps.sh run    build and run quorvel-cli and the Qt dialog
#   scripts/install-deps.sh test   everything ./test builds and runs
# Not root and something missing: prints the commands and exits 1.
# Prints only to stderr.
set -euo pipefail
exec 1>&2

task=${1:-test}

run_packages=(cmake ninja-build g++ libfast-float-dev qt6-base-dev qt6-base-dev-tools fonts-liberation)
test_packages=(
  "${run_packages[@]}"
  libgtest-dev libbenchmark-dev                 # test and benchmark frameworks
  clang libclang-rt-14-dev                      # libFuzzer targets
  g++-multilib qemu-user-static                 # the core's 32-bit tests
  xvfb xdotool dpkg-dev desktop-file-utils      # Qt window tests, start-up figures, .deb
  fonts-dejavu-core
  g++-mingw-w64-i686-win32                      # the shipped 32-bit Quorvel.exe
  g++-mingw-w64-x86-64-posix                    # its 64-bit test build (GoogleTest needs posix threads)
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 fonts-wine                        # the Windows dialog's tests
)

case "$task" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "install-deps: unknown task '$task' (run or test)"; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing Debian packages. As root, run:"
  echo "  apt-get update"
  echo "  apt-get install -y ${missing[*]}"
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
