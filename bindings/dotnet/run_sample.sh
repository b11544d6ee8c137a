#!/usr/bin/env bash
# Compiles the C# declarations with the sample and with the tests (mcs) and
# runs both with mono against a built library.
# Usage: bindings/dotnet/run_sample.sh LIBRARY_DIR [WORK_DIR]
#   LIBRARY_DIR holds libmoltracore.so (e.g. build); WORK_DIR receives
#   sample.exe and tests.exe (default LIBRARY_DIR/dotnet).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
lib_dir=$(cd "${1:?usage: run_sample.sh LIBRARY_DIR [WORK_DIR]}" && pwd)
work=${2:-$lib_dir/dotnet}
mkdir -p "$work"
for tool in mcs mono; do
  command -v $tool >/dev/null || { echo "run_sample: $tool is missing (scripts/packages/dotnet.txt)" >&2; exit 1; }
done
test -e "$lib_dir/libmoltracore.so" || { echo "run_sample: no $lib_dir/libmoltracore.so" >&2; exit 1; }
mcs -warnaserror+ -out:"$work/sample.exe" "$here/MoltraCore.cs" "$here/Sample.cs"
mcs -warnaserror+ -out:"$work/tests.exe" "$here/MoltraCore.cs" "$here/Tests.cs"
export LD_LIBRARY_PATH="$lib_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
timeout 120 mono "$work/sample.exe" "$root/examples/vectric/example.pp"
timeout 120 mono "$work/tests.exe" "$root/examples/vectric/example.pp"
