#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (coverage, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each one for a bounded time, starting
# from its seed corpus, the inputs that once failed and the dictionary.
# Any crash, leak, undefined behaviour, timeout or failed invariant fails
# the step; the input that caused it is kept under build-fuzz/artifacts/.
#
# MT_FUZZ_SECONDS sets the time per target (default 60), MT_FUZZ_TARGETS a
# space-separated subset of the targets.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-fuzz
seconds=${MT_FUZZ_SECONDS:-60}
targets=(${MT_FUZZ_TARGETS:-cam_eval cam_parse_probe cam_runsection cam_gcode_legacy gcode_vectric nest findspot nfp_outer_face})

scripts/setup.sh fuzz
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMT_BUILD_FUZZERS=ON -DMT_WERROR=ON -DMT_BUILD_TESTS=OFF -DMT_BUILD_BENCH=OFF -DMT_BUILD_CLI=OFF
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts="$PWD/$build/artifacts"
mkdir -p "$artifacts"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
for t in "${targets[@]}"; do
  corpus="$scratch/$t"
  mkdir -p "$corpus"
  for dir in fuzz/corpus/$t fuzz/regression/$t; do
    [ -d "$dir" ] && cp "$dir"/* "$corpus"/ 2>/dev/null || true
  done
  # The text targets get the keyword dictionary; the binary ones short inputs.
  case "$t" in
    nest|findspot) options=(-max_len=512) ;;
    nfp_outer_face) options=(-max_len=64) ;;
    *) options=(-max_len=4096 -dict=fuzz/moltra.dict) ;;
  esac
  echo "== fuzz_$t for ${seconds}s"
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      "${options[@]}" -print_final_stats=1 \
      -artifact_prefix="$artifacts/$t-" "$corpus" 2>"$scratch/$t.log"; then
    tail -n 80 "$scratch/$t.log"
    failed+=("$t")
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ *DONE)' "$scratch/$t.log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]} (inputs in $artifacts)" >&2
  exit 1
fi
echo "fuzzing: no findings"
