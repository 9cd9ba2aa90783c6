#!/bin/sh
# How many inputs of each fuzz harness leave the heap with more blocks than they found
# (libFuzzer runs such an input again and scans the whole heap for leaks after it):
# runs RUNS inputs from the seeds with a fixed random seed, into a corpus folder that
# starts empty, counting the mallocs and frees of each input (-trace_malloc=1).
# With -s, runs RUNS inputs with a stack for every malloc and free (-trace_malloc=2,
# left unsymbolized; a log of some gigabytes in TMPDIR for a thousand inputs) and lists,
# by stack, the blocks those inputs left (fuzz/balance_stacks.py names the frames).
# Usage: fuzz/balance.sh [-s] [-n RUNS] PROGRAM...
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
stacks=no
runs=3000
while [ $# -gt 0 ]; do
  case "$1" in
    -s) stacks=yes; shift ;;
    -n) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: fuzz/balance.sh [-s] [-n RUNS] PROGRAM..." >&2
  exit 2
fi
[ "$stacks" = yes ] && [ "$runs" = 3000 ] && runs=500
. "$root/fuzz/harness_inputs.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
[ "$stacks" = no ] && printf '%-26s %6s %12s %6s %10s\n' harness inputs "more mallocs" share "more frees"
for harness in "$@"; do
  [ -x "$harness" ] || { echo "balance.sh: $harness is not a program" >&2; exit 1; }
  name=$(basename "$harness")
  rm -rf "$work/corpus" && mkdir "$work/corpus"
  dict=$(dict_for "$name")
  level=1 options=${ASAN_OPTIONS:-}
  # The frames of the few stacks listed are named after the run: naming them all
  # as they come would make an input take seconds.
  [ "$stacks" = yes ] && level=2 options="${options:+$options:}symbolize=0"
  # shellcheck disable=SC2086
  ASAN_OPTIONS=$options "$harness" -runs="$runs" -seed=1 -timeout=300 -rss_limit_mb=4096 -max_len=65536 \
    -dict="$dict" -trace_malloc=$level -artifact_prefix="$work/" "$work/corpus" $seeds \
    >"$work/log" 2>&1
  if [ "$stacks" = yes ]; then
    echo "== $name"
    python3 "$root/fuzz/balance_stacks.py" "$work/log"
  else
    grep -a '^MallocFreeTracer: STOP' "$work/log" | awk -v n="$name" '
      { t++; if ($3 > $4) m++; if ($3 < $4) f++ }
      END { printf "%-26s %6d %12d %5.1f%% %10d\n", n, t, m, (t > 0 ? 100 * m / t : 0), f }'
  fi
done
