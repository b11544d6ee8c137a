#!/usr/bin/env bash
# Side by side: an old and a new `moltra` on the outline jobs of
# bench/outline_jobs.py (time, peak memory, exit status, pieces placed,
# sheets), then byte comparisons of their layouts on ordinary jobs: the
# ESICUP instances in modes 0 to 5 and compacted, and the tool tests' jobs.
#
# Usage: bench/outline_compare.sh OLD_MOLTRA NEW_MOLTRA [ESICUP_JSON_DIR]
#        (ESICUP default: ../shared/data/esicup/json beside the checkout)
# Writes into a temporary folder, removed at the end.
set -u
old=$1
new=$2
here=$(cd "$(dirname "$0")/.." && pwd)
esicup=${3:-$here/../shared/data/esicup/json}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
limit=${OUTLINE_COMPARE_LIMIT:-300}

python3 "$here/bench/outline_jobs.py" --out "$work/jobs" > /dev/null

summary() {  # result.json -> "placed P sheets S"
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print("placed %d/%d sheets %d" % (d["placed"], d["pieces"], d["sheets"]))' "$1" 2>/dev/null || echo "no layout"
}

printf '%-12s %-4s %9s %10s %6s  %s\n' job bin seconds "peak KB" status result
for job in "$work"/jobs/*.json; do
  name=$(basename "$job" .json)
  for which in old new; do
    bin=$old
    [ "$which" = new ] && bin=$new
    out="$work/$name.$which.json"
    rm -f "$out"
    /usr/bin/time -f '%e %M' -o "$work/time" timeout "$limit" "$bin" nest "$job" --out "$out" \
      > /dev/null 2> "$work/err"
    status=$?
    read -r seconds kb < <(tail -1 "$work/time")
    [ "$status" = 124 ] && seconds=">$limit"
    printf '%-12s %-4s %9s %10s %6s  %s\n' "$name" "$which" "$seconds" "$kb" "$status" \
      "$(summary "$out") $(grep -o 'failed: .*' "$work/err" | head -1)"
  done
done

same=0
differ=0
compare() {  # label, then the nest arguments
  local label=$1
  shift
  "$old" nest "$@" --out "$work/a.json" > /dev/null 2>&1
  local sa=$?
  "$new" nest "$@" --out "$work/b.json" > /dev/null 2>&1
  local sb=$?
  # The job's path is part of the result; both ran on the same file.
  if [ "$sa" = "$sb" ] && cmp -s "$work/a.json" "$work/b.json"; then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    echo "differs: $label (status $sa / $sb)"
  fi
}
if [ -d "$esicup" ]; then
  for instance in "$esicup"/*.json; do
    name=$(basename "$instance" .json)
    for mode in 0 1 2 3 4 5; do compare "$name mode $mode" "$instance" --mode "$mode"; done
    compare "$name compacted" "$instance" --compact 3
  done
fi
for job in "$here"/tests/tools/data/*.json "$here"/examples/nest/*.json; do
  grep -q '"parts"' "$job" || continue
  compare "$(basename "$job")" "$job"
done
echo "layouts byte-identical: $same, different: $differ"
