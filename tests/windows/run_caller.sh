#!/usr/bin/env bash
# Builds tests/windows/dll_caller.c with the MinGW C compiler and runs it
# under Wine against BUILD_DIR/moltracore.dll, headless, in a Wine prefix of
# its own inside BUILD_DIR.
# Usage: tests/windows/run_caller.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-windows}
build=$(cd "$build" && pwd)
test -f "$build/moltracore.dll" || { echo "run_caller: no $build/moltracore.dll" >&2; exit 1; }

cc=$(command -v x86_64-w64-mingw32-gcc-posix || command -v x86_64-w64-mingw32-gcc || true)
[ -n "$cc" ] || { echo "run_caller: the MinGW-w64 C compiler is missing" >&2; exit 1; }
wine=$(command -v wine64 || { [ -x /usr/lib/wine/wine64 ] && echo /usr/lib/wine/wine64; } ||
  command -v wine || true)
[ -n "$wine" ] || { echo "run_caller: wine64 is missing (scripts/setup.sh windows)" >&2; exit 1; }
wineserver=$(command -v wineserver || { [ -x /usr/lib/wine/wineserver ] &&
  echo /usr/lib/wine/wineserver; } || true)

# The example Vectric post of examples/vectric as the C header the tests use.
cmake -DINPUT="$root/examples/vectric/example.pp" \
  -DOUTPUT="$build/generated/support/example_vectric_post.h" -DNAME=kExampleVectricPost \
  -P "$root/cmake/text_header.cmake"
"$cc" -std=c99 -O1 -Wall -Wextra -Wpedantic -Werror -I"$root/include" -I"$root/tests" \
  -I"$build/generated" -static \
  "$here/dll_caller.c" -o "$build/dll_caller.exe"

export WINEPREFIX=$build/wine
export WINEDEBUG=-all
# No Mono or Gecko install prompts, no desktop menu entries, no display.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
stop_wine() { [ -z "$wineserver" ] || "$wineserver" -k 2>/dev/null || true; }
trap stop_wine EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "run_caller: creating the Wine prefix $WINEPREFIX"
  timeout 300 "$wine" wineboot --init </dev/null >/dev/null 2>&1
fi
cd "$build"
timeout 300 "$wine" ./dll_caller.exe moltracore.dll "$root" </dev/null
