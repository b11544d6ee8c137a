#!/usr/bin/env bash
# The library's main job in one command: builds the moltra tool if needed,
# nests the example parts on a 2440 x 1220 sheet and writes an NC program for
# the example router toolpath. Everything lands in out/.
# Usage: scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
moltra=$build/moltra

if ! scripts/setup.sh; then
  echo "demo: install the packages above first, then run scripts/demo.sh again" >&2
  exit 1
fi
mkdir -p "$build"
log=$build/demo-build.log
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
{
  if [ ! -f "$build/CMakeCache.txt" ]; then
    generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$build" --target moltra -j "$jobs"
} >"$log" 2>&1 || {
  tail -n 30 "$log" >&2
  echo "demo: the build failed; the whole log is in $log" >&2
  exit 1
}

mkdir -p out
status=0
echo "== nesting examples/nest/job.json"
if ! "$moltra" nest examples/nest/job.json --svg out/nest.svg --out out/nest.json; then
  status=1
fi

echo
post=examples/gcode/router.post
toolpath=examples/gcode/router.csv
if [ -f "$post" ] && [ -f "$toolpath" ]; then
  echo "== NC program from $toolpath with $post"
  if ! "$moltra" gcode --post "$post" --toolpath "$toolpath" -o out/router.nc; then
    status=1
  fi
else
  echo "== skipped the NC program: $post and $toolpath are not in this checkout yet"
fi

echo
if [ "$status" -eq 0 ]; then
  echo "done; the files are in $(pwd)/out:"
else
  echo "finished with errors (see above); what was written is in $(pwd)/out:"
fi
for f in out/nest.svg out/nest.json out/router.nc; do
  [ -f "$f" ] && echo "  $f"
done
echo "open out/nest.svg in a browser to see the nest; the formats are in docs/cli.md"
exit "$status"
