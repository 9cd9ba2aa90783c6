#!/bin/sh
# make bench-peers: installs the peer (the npm package lindenmayer 1.5.4) into a
# scratch folder of the build tree and compares it with Quelmor on the Fibonacci
# L-system, a context rule and a blues-shaped grammar. Usage: bench-peers.sh BUILD_FOLDER
set -eu
build=$1
here=$(dirname "$0")
prefix=$build/peers
version=1.5.4
mkdir -p "$prefix"
installed=$(node -e "try { console.log(require(require('path').resolve(process.argv[1])).version) } catch (e) {}" "$prefix/node_modules/lindenmayer/package.json" 2>/dev/null || true)
if [ "$installed" != "$version" ]; then
  echo "== installing lindenmayer $version into $prefix"
  npm install --prefix "$prefix" --no-audit --no-fund --no-save --silent "lindenmayer@$version"
fi
# BENCH_CPU=n runs both sides on processor n, so that neither gains from a core of
# its own or loses to a move between cores.
if [ -n "${BENCH_CPU:-}" ] && command -v taskset >/dev/null 2>&1; then
  exec taskset -c "$BENCH_CPU" node "$here/peers.js" "$build" "$prefix"
fi
exec node "$here/peers.js" "$build" "$prefix"
