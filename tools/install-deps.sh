#!/bin/sh
# Installs the Debian packages the build and the tests need; does nothing when they are there.
# With "fuzz": also clang and its runtime libraries (libFuzzer, the sanitizers).
set -e
PACKAGES="g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libasound2-dev libjack-jackd2-dev jackd2 pkg-config libboost-dev"
# Checks only: the tests render the Csound scores they write, read the MIDI files and
# the PNG pictures.
PACKAGES="$PACKAGES csound python3-mido midicsv python3-pil"
# The browser display's end-to-end tests drive Debian's chromium (with node and npm
# for playwright-core, which tests/ui/package.json pins).
PACKAGES="$PACKAGES chromium"
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES nodejs npm"
[ "${1:-}" = fuzz ] && PACKAGES="$PACKAGES clang libclang-rt-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
# playwright-core from npm, as its lock file pins it (it downloads no browser).
ui_tests="$(dirname "$0")/../tests/ui"
if [ ! -d "$ui_tests/node_modules/playwright-core" ] && command -v npm >/dev/null 2>&1; then
  (cd "$ui_tests" && npm ci --no-audit --no-fund --silent)
fi
