# Sourced by rate.sh and balance.sh (with $root the repository): the seed folders
# every harness is run from ($seeds), and dict_for NAME, a harness's dictionary.
seeds=""
for d in "$root/examples" "$root/tests/fixtures" "$root/fuzz/seeds"; do
  [ -d "$d" ] && seeds="$seeds $d"
done

# Its kind's dictionary, else the one of its kind's first word, else the grammars'.
dict_for() {
  kind=${1#fuzz_}
  for d in "$kind" "${kind%%_*}"; do
    if [ -f "$root/fuzz/$d.dict" ]; then
      echo "$root/fuzz/$d.dict"
      return
    fi
  done
  echo "$root/fuzz/grammar.dict"
}
