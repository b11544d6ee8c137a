#!/usr/bin/env bash
# ThreadSanitizer over the nesting tests: several threads share one nest
# context and its cache of no-fit polygons.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build-tsan "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMT_SANITIZE=thread -DMT_WERROR=ON -DMT_BUILD_BENCH=OFF
cmake --build build-tsan --target test_nest -j "${MT_JOBS:-$(nproc)}"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/tests/test_nest
