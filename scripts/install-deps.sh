#!/usr/bin/env bash
# Sets the machine up for a task: installs the Debian packages it needs, and
# nothing when all are there.
#   scripts/install-deps.sh run    build and run quorvel-cli and the Qt dialog
#   scripts/install-deps.sh test   everything ./test builds and runs
# Not root and something missing: prints the commands and exits 1.
#
# For "test" it also readies the 32-bit Wine that runs the shipped 32-bit
# Quorvel.exe, which changes the machine beyond its package list (as root
# only; without root the Windows suite skips that smoke test):
#   - registers qemu-i386-static with binfmt_misc as the handler of 32-bit
#     x86 programs, since this kernel runs none natively; the handler stays
#     registered after the run, until the next reboot;
#   - adds the i386 architecture to dpkg and installs wine32:i386.
# Prints only to stderr.
set -euo pipefail
exec 1>&2
cd "$(dirname "$0")/.."

task=${1:-test}

run_packages=(
  cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools fonts-liberation
  libfast-float-dev                             # the core's reading of decimals
  qt6-wayland                                   # the dialog on a Wayland display
  groff                                         # the manual pages' HTML help page
  ffmpeg                                        # the dialog's maker and quorvel-cli --encode
)
test_packages=(
  "${run_packages[@]}"
  libgtest-dev libbenchmark-dev                 # test and benchmark frameworks
  clang libclang-rt-14-dev                      # libFuzzer targets
  g++-multilib qemu-user-static                 # the core's 32-bit tests
  xvfb xdotool dpkg-dev desktop-file-utils      # Qt window tests, start-up figures, .deb
  lintian bash-completion                       # the .deb's check, the completion's test
  python3                                       # Debian's /usr/bin/python3: ./test reads the JUnit reports with it
  fonts-dejavu-core
  g++-mingw-w64-i686-win32                      # the shipped 32-bit Quorvel.exe
  g++-mingw-w64-x86-64-posix                    # its 64-bit test build (GoogleTest needs posix threads)
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 fonts-wine                        # the Windows dialog's tests
  lld-14 wasi-libc libc++-14-dev-wasm32         # the web page's module and the core's tests on WebAssembly
  libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
  binaryen                                      # wasm-opt, which clang runs on the page's module
  chromium                                      # the web page's browser tests
  firefox-esr webkit2gtk-driver                 # ... in Firefox and WebKitGTK too (scripts/engines.mjs)
  xorriso udftools                              # measuring the media presets, fit/MediaPresets.def
)

is_root() { [[ $(id -u) -eq 0 ]]; }
installed() { [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) == "install ok installed" ]]; }

# Installs the given packages, or prints the commands and exits when not root.
apt_install() {
  if ! is_root; then
    echo "Missing Debian packages. As root, run:"
    echo "  apt-get update"
    echo "  apt-get install -y $*"
    exit 1
  fi
  echo "Installing: $*"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
}

# Installs those of the given packages that are missing.
install_packages() {
  local missing=() package
  for package in "$@"; do
    installed "$package" || missing+=("$package")
  done
  [[ ${#missing[@]} -eq 0 ]] || apt_install "${missing[@]}"
}

# True when the kernel runs a 32-bit x86 program: one that exits with 42.
i386_runs() {
  local dir status=0
  dir=$(mktemp -d)
  echo 'int main() { return 42; }' >"$dir/probe.c"
  if gcc -m32 -static -o "$dir/probe" "$dir/probe.c" 2>/dev/null; then
    "$dir/probe" 2>/dev/null || status=$?
  fi
  rm -rf "$dir"
  [[ $status -eq 42 ]]
}

# Registers qemu-i386-static for 32-bit x86 programs. The registration is
# not kept across a reboot, while the packages are, so this runs every time.
register_i386_handler() {
  local binfmt=/proc/sys/fs/binfmt_misc
  [[ -e $binfmt/register ]] || mount -t binfmt_misc binfmt_misc $binfmt 2>/dev/null || true
  [[ -e $binfmt/qemu-i386 || ! -w $binfmt/register ]] && return 0
  echo "Registering qemu-i386-static with binfmt_misc for 32-bit x86 programs (until the next reboot)"
  # Magic and mask of an ELF header for 32-bit x86 executables; F opens the
  # interpreter at registration, so it works inside other mount namespaces.
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
    >$binfmt/register 2>/dev/null || true
}

# The handler first, and the 32-bit Wine only once an i386 program runs
# through it: installed without one, its post-install steps would fail.
setup_wine32() {
  if ! is_root; then
    i386_runs && installed wine32:i386 && return 0
    echo "install-deps: not root, so the 32-bit Wine is not set up; the smoke test of the 32-bit Quorvel.exe will be skipped"
    return 0
  fi
  i386_runs || register_i386_handler
  if ! i386_runs; then
    echo "install-deps: this machine runs no 32-bit x86 program, even through qemu-i386-static; the smoke test of the 32-bit Quorvel.exe will be skipped"
    return 0
  fi
  installed wine32:i386 && return 0
  echo "Installing the 32-bit Wine: adding the i386 architecture, then wine32:i386"
  dpkg --add-architecture i386
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq wine32:i386 >/dev/null
}

# The web page's browser tests run on Node 20 or later with npm, with
# Playwright and axe-core as the package lock at the repository's root pins
# them. Node comes from the package archive when its candidate is 20 or later
# (Debian 12's own nodejs is 18), and npm with it where it is a package of its
# own (Debian's nodejs leaves npm out; an archive's nodejs may carry it).
node_ready() {
  local version
  version=$(node --version 2>/dev/null) && [[ $version =~ ^v([0-9]+)\. ]] && ((BASH_REMATCH[1] >= 20)) &&
    command -v npm >/dev/null
}

nodejs_candidate() { apt-cache policy nodejs 2>/dev/null | awk '$1 == "Candidate:" { print $2 }'; }

install_node() {
  if ! node_ready; then
    local candidate major packages=(nodejs)
    candidate=$(nodejs_candidate)
    if [[ ${candidate:-(none)} == "(none)" ]] && is_root; then
      DEBIAN_FRONTEND=noninteractive apt-get update -qq
      candidate=$(nodejs_candidate)
    fi
    # The upstream version's first number, after any epoch.
    major=$(sed -E 's/^[0-9]+://; s/^([0-9]+).*/\1/' <<<"$candidate")
    if [[ $major =~ ^[0-9]+$ ]] && ((major >= 20)); then
      apt-cache show "nodejs=$candidate" 2>/dev/null | grep -Eq '^Provides:.*\bnpm\b' || packages+=(npm)
      apt_install "${packages[@]}"
    fi
    if ! node_ready; then
      echo "install-deps: the web tests need Node.js 20 or later with npm; this machine has $(node --version 2>/dev/null || echo no node)$(command -v npm >/dev/null || echo ' and no npm'), and its package archive offers nodejs ${candidate:-(none)}: install Node.js 20 or later with npm (for example from an archive that has it), then run this again."
      exit 1
    fi
  fi
  if [[ ! node_modules/.package-lock.json -nt package-lock.json ]]; then
    echo "Installing the web tests' npm packages (npm ci)"
    npm ci --no-audit --no-fund --loglevel=error >/dev/null
  fi
}

case "$task" in
  run) install_packages "${run_packages[@]}" ;;
  test)
    install_packages "${test_packages[@]}"
    setup_wine32
    install_node
    ;;
  *) echo "install-deps: unknown task '$task' (run or test)"; exit 2 ;;
esac
