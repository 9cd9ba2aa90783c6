#!/bin/bash
# Sorts the include blocks of the given files (all C++ sources when none), with the house
# .clang-format, touching no other line: clang-format runs on the include lines alone.
[ $# -eq 0 ] && set -- $(git ls-files "*.cpp" "*.h" | grep -v "^tests/fixtures/")
for f in "$@"; do
  ranges=$(awk '/^#include/ { if (!s) s=NR; e=NR; next } { if (s) { printf "--lines=%d:%d ", s, e; s=0 } } END { if (s) printf "--lines=%d:%d ", s, e }' "$f")
  [ -z "$ranges" ] && continue
  clang-format -i $ranges "$f"
done
