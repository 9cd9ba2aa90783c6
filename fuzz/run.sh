#!/bin/sh
# Runs every fuzz harness built in BUILD for SECONDS each, seeded with the example
# projects, the test fixtures and fuzz/seeds (and BUILD/fuzz-seeds/NAME, seeds of its
# own, when there), with the words of fuzz/grammar.dict (or those of fuzz/KIND.dict for
# the harness fuzz_KIND, or of fuzz/FIRST.dict for fuzz_FIRST_..., when there is one). The inputs each one finds are kept in
# BUILD/fuzz-corpus/NAME for the next run; a crash, leak or hang leaves its input in
# BUILD/fuzz-artifacts/NAME/, and the status is then 1.
# Usage: fuzz/run.sh BUILD SECONDS [PATTERN]  (PATTERN: only the harnesses fuzz_PATTERN)
set -u
build=${1:?build folder}
seconds=${2:-60}
pattern=${3:-*}
root=$(cd "$(dirname "$0")/.." && pwd)
seeds=""
for d in "$root/examples" "$root/tests/fixtures" "$root/fuzz/seeds"; do
  [ -d "$d" ] && seeds="$seeds $d"
done
status=0
found=""
for harness in "$build"/fuzz/fuzz_$pattern; do
  [ -x "$harness" ] || continue
  name=$(basename "$harness")
  corpus="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  own=""
  [ -d "$build/fuzz-seeds/$name" ] && own="$build/fuzz-seeds/$name"
  kind=${name#fuzz_}
  dict="$root/fuzz/grammar.dict"
  for d in "$kind" "${kind%%_*}"; do
    if [ -f "$root/fuzz/$d.dict" ]; then dict="$root/fuzz/$d.dict"; break; fi
  done
  echo "== $name ($seconds s)"
  # shellcheck disable=SC2086
  if ! "$harness" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=65536 \
      -dict="$dict" -artifact_prefix="$artifacts" -print_final_stats=1 \
      "$corpus" $own $seeds >"$build/fuzz-$name.log" 2>&1; then
    status=1
    found="$found $name"
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$build/fuzz-$name.log" | tr '\n' ' '
  echo
done
if [ $status -ne 0 ]; then
  echo "Found by:$found (inputs in $build/fuzz-artifacts, logs in $build/fuzz-*.log)"
fi
exit $status
