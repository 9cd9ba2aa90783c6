#!/bin/sh
# Inputs a second of processor time for each fuzz harness of BUILD (or each program
# named): runs it SECONDS by the clock from the seeds with a fixed random seed, into a
# corpus folder that starts empty, and divides the inputs it ran by the processor
# time it took (user and system), so that a busy machine lowers the figure less.
# Usage: fuzz/rate.sh BUILD SECONDS [PATTERN]   or   fuzz/rate.sh -p SECONDS PROGRAM...
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$1" = "-p" ]; then
  seconds=$2
  shift 2
  programs="$*"
else
  seconds=${2:-25}
  programs=$(ls "$1"/fuzz/fuzz_${3:-*})
fi
. "$root/fuzz/harness_inputs.sh"
work=$(mktemp -d)
printf '%-26s %8s %10s %8s\n' harness inputs "cpu s" "a second"
for harness in $programs; do
  [ -x "$harness" ] || continue
  name=$(basename "$harness")
  rm -rf "$work/corpus" && mkdir "$work/corpus"
  dict=$(dict_for "$name")
  # shellcheck disable=SC2086
  /usr/bin/time -o "$work/time" -f "%U %S" "$harness" -max_total_time="$seconds" -seed=1 -timeout=30 \
    -rss_limit_mb=4096 -max_len=65536 -dict="$dict" -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" $seeds >"$work/log" 2>&1
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  cpu=$(awk '{ printf "%.1f", $1 + $2 }' "$work/time")
  awk -v n="$name" -v r="${runs:-0}" -v c="$cpu" \
    'BEGIN { printf "%-26s %8d %10.1f %8.0f\n", n, r, c, (c > 0 ? r / c : 0) }'
done
rm -rf "$work"
