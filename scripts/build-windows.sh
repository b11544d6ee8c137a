#!/usr/bin/env bash
# Cross-builds moltracore.dll (64-bit Windows) with Debian's MinGW-w64
# toolchain. Clipper 6.4.2 comes from Debian's own source package, the same
# version as the Linux build links, compiled here with the MinGW compiler
# into a static library, so the DLL carries it inside.
#
# Usage: scripts/build-windows.sh [BUILD_DIR]   (default build-windows)
# Output: BUILD_DIR/moltracore.dll
# Needs the packages of scripts/packages/windows.txt (scripts/setup.sh
# windows). MT_WERROR=ON makes compiler warnings errors, as CI wants.
# The source index is fetched into BUILD_DIR with a sources list of its own;
# the machine's apt configuration and lists are left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

triple=x86_64-w64-mingw32
cxx=$(command -v $triple-g++-posix || command -v $triple-g++ || true)
ar=$(command -v $triple-ar || true)
if [ -z "$cxx" ] || [ -z "$ar" ]; then
  echo "build-windows: the MinGW-w64 toolchain is missing (scripts/setup.sh windows)" >&2
  exit 1
fi

clipper_prefix=$build/polyclipping
clipper_lib=$clipper_prefix/lib/libpolyclipping.a
clipper_hdr=$clipper_prefix/include/polyclipping/clipper.hpp

fetch_clipper_source() {
  local apt=$build/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/src"
  : > "$apt/sources.list"
  : > "$apt/sources.list.d/debian-src.sources"

  # deb-src entries for the release the machine runs, derived from its own
  # deb entries (same mirror, keyring and components).
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [ -z "$codename" ]; then
    echo "build-windows: no VERSION_CODENAME in /etc/os-release" >&2
    return 1
  fi
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$codename" '
      function flush() {
        if (is_deb && has_suite && text != "") printf "%s\n", text
        text = ""; is_deb = 0; has_suite = 0
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[Tt]ypes:/ {
        if ($0 ~ /[ \t]deb([ \t]|$)/) is_deb = 1
        text = text "Types: deb-src\n"; next
      }
      /^[Ss]uites:/ {
        for (i = 2; i <= NF; i++) if ($i == suite) has_suite = 1
        text = text "Suites: " suite "\n"; next
      }
      { text = text $0 "\n" }
      END { flush() }
    ' "$f" >> "$apt/sources.list.d/debian-src.sources"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v suite="$codename" '
      $1 == "deb" {
        # deb [options] uri suite components...
        i = 2
        if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) == suite) { $1 = "deb-src"; print }
      }
    ' "$f" >> "$apt/sources.list"
  done
  if [ ! -s "$apt/sources.list" ] && [ ! -s "$apt/sources.list.d/debian-src.sources" ]; then
    echo "build-windows: no apt source for $codename to derive a deb-src entry from" >&2
    return 1
  fi

  local opts=(
    -o "Dir::Etc::SourceList=$apt/sources.list"
    -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists"
    -o "Dir::Cache=$apt/cache"
    -o "Acquire::Retries=3"
  )
  # Downloads into this tree need no separate download user.
  [ "$(id -u)" -ne 0 ] || opts+=(-o "APT::Sandbox::User=root")
  echo "build-windows: fetching the source index for $codename"
  apt-get -q "${opts[@]}" update

  # The same source version as the Linux build uses, when that is installed.
  local want=libpolyclipping
  local installed
  installed=$(dpkg-query -W -f='${source:Package}=${source:Version}' libpolyclipping-dev \
    2>/dev/null || true)
  case "$installed" in *=?*) want=$installed ;; esac
  echo "build-windows: fetching the source of $want"
  rm -rf "$apt/src" && mkdir -p "$apt/src"
  if ! (cd "$apt/src" && apt-get -q "${opts[@]}" source "$want"); then
    # That exact revision is no longer in the release index; any revision of
    # the package will do as long as it is Clipper 6.4.2 (checked below).
    [ "$want" != libpolyclipping ] || return 1
    echo "build-windows: $want not in the index, fetching libpolyclipping" >&2
    rm -rf "$apt/src" && mkdir -p "$apt/src"
    (cd "$apt/src" && apt-get -q "${opts[@]}" source libpolyclipping)
  fi
}

build_clipper() {
  local src
  src=$(find "$build/apt/src" -path '*/cpp/clipper.cpp' -print -quit 2>/dev/null || true)
  if [ -z "$src" ]; then
    fetch_clipper_source
    src=$(find "$build/apt/src" -path '*/cpp/clipper.cpp' -print -quit)
  fi
  if [ -z "$src" ]; then
    echo "build-windows: clipper.cpp not found in the source package" >&2
    return 1
  fi
  local dir
  dir=$(dirname "$src")
  if ! grep -q 'CLIPPER_VERSION "6.4.2"' "$dir/clipper.hpp"; then
    echo "build-windows: the source package is not Clipper 6.4.2" >&2
    return 1
  fi
  echo "build-windows: compiling $src"
  mkdir -p "$clipper_prefix/lib" "$clipper_prefix/include/polyclipping" "$build/polyclipping-obj"
  "$cxx" -O2 -DNDEBUG -c "$src" -o "$build/polyclipping-obj/clipper.o"
  rm -f "$clipper_lib"
  "$ar" rcs "$clipper_lib" "$build/polyclipping-obj/clipper.o"
  cp "$dir/clipper.hpp" "$clipper_hdr"
}

[ -f "$clipper_lib" ] && [ -f "$clipper_hdr" ] || build_clipper

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DMT_POLYCLIPPING_ROOT="$clipper_prefix" \
  -DMT_WERROR="${MT_WERROR:-OFF}" -DMT_BUILD_TESTS=OFF -DMT_BUILD_BENCH=OFF -DMT_BUILD_CLI=OFF
cmake --build "$build" --target moltracore -j "${MT_JOBS:-4}"
test -f "$build/moltracore.dll"
echo "build-windows: $build/moltracore.dll"
