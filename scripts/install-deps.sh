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
  lld-14 wasi-libc libc++-14-dev-wasm32         # the web page's module and the core's tests on WebAssembly
  libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
  chromium                                      # the web page's browser tests
)

case "$task" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "install-deps: unknown task '$task' (run or test)"; exit 2 ;;
esac

# The web page's browser tests run on Node 20 or later with npm (Debian's
# own nodejs is 18 and has no npm), with Playwright and axe-core as the
# package lock at the repository's root pins them.
install_node_packages() {
  [[ "$task" == test ]] || return 0
  local version
  version=$(node --version 2>/dev/null || echo none)
  if [[ ! "$version" =~ ^v([0-9]+)\. ]] || (( BASH_REMATCH[1] < 20 )) || ! command -v npm >/dev/null; then
    echo "The web tests need Node 20 or later with npm; found node $version$(command -v npm >/dev/null || echo ', no npm')."
    echo "Install Node.js 20 or later with its npm (https://nodejs.org), then run this again."
    exit 1
  fi
  local root
  root=$(cd "$(dirname "$0")/.." && pwd)
  if [[ ! "$root/node_modules/.package-lock.json" -nt "$root/package-lock.json" ]]; then
    echo "Installing the web tests' npm packages (npm ci)"
    (cd "$root" && npm ci --no-audit --no-fund --loglevel=error) >/dev/null
  fi
}

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  install_node_packages
  exit 0
fi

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
install_node_packages
