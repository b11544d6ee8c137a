#!/usr/bin/env bash
# Installs what is missing (the end-to-end checks' interpreter, Python for
# the bindings' tests, the browser that renders the tool's pictures), builds
# the library, its tests and tools with warnings as errors, and runs every
# test. Usage: scripts/test.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
scripts/setup.sh e2e python cli
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMT_WERROR=ON "$@"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
