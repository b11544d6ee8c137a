#!/usr/bin/env bash
# The Windows DLL: cross-build it, check its export and import tables, and
# call every export from a Windows program under Wine. The packages come
# from scripts/packages/windows.txt (scripts/setup.sh windows).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-windows
scripts/setup.sh windows
MT_WERROR=ON timeout 1200 scripts/build-windows.sh "$build"
tests/windows/check_dll.sh "$build/moltracore.dll" include/moltracore.h
tests/windows/run_caller.sh "$build"
