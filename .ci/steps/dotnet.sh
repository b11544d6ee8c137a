#!/usr/bin/env bash
# The C# bindings: installs Mono (scripts/packages/dotnet.txt through
# scripts/setup.sh), then compiles bindings/dotnet and runs its sample (a
# nest and a Vectric program) and its tests (Tests.cs: the checked layer,
# texts as UTF-8 with a Portuguese post) against the library of the build
# folder, building the library first when the folder has none.
# Usage: .ci/steps/dotnet.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
packages=()
while read -r p _; do
  case "$p" in ''|'#'*) ;; *) packages+=("$p") ;; esac
done < scripts/packages/dotnet.txt
scripts/setup.sh "${packages[@]}"
if [ ! -e "$build/libmoltracore.so" ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" --target moltracore -j "$(nproc)"
fi
bindings/dotnet/run_sample.sh "$build" "$build/dotnet"
