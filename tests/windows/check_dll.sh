#!/usr/bin/env bash
# Checks a built moltracore.dll: its export table holds exactly the mt_
# functions the public header declares, by their plain names, and it imports
# nothing but Windows' own DLLs and the C runtime.
# Usage: tests/windows/check_dll.sh DLL [HEADER]
set -euo pipefail
dll=$1
header=${2:-$(dirname "$0")/../../include/moltracore.h}
objdump=x86_64-w64-mingw32-objdump
command -v $objdump >/dev/null || { echo "check_dll: $objdump missing" >&2; exit 1; }

dump=$($objdump -p "$dll")
grep -q '^Magic.*20b' <<<"$dump" || grep -q 'PE32+' <<<"$dump" || {
  echo "check_dll: $dll is not a 64-bit PE image" >&2; exit 1; }

# Names in the export name table, e.g. "	[   8] mt_findspot".
exported=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
  sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*\(.*\)$/\1/p' | LC_ALL=C sort)
declared=$(tr '\n' ' ' <"$header" | grep -oE 'MT_API[^;(]*[ *]mt_[a-z0-9_]+\(' |
  grep -oE 'mt_[a-z0-9_]+\($' | tr -d '(' | LC_ALL=C sort -u)

status=0
if [ -z "$declared" ]; then
  echo "check_dll: no MT_API declarations found in $header" >&2; exit 1
fi
extra=$(LC_ALL=C comm -23 <(echo "$exported") <(echo "$declared"))
missing=$(LC_ALL=C comm -13 <(echo "$exported") <(echo "$declared"))
if [ -n "$extra" ]; then
  echo "check_dll: exported but not declared as mt_ exports (or decorated):" $extra >&2
  status=1
fi
if [ -n "$missing" ]; then
  echo "check_dll: declared but not exported by name:" $missing >&2
  status=1
fi

# Imported DLLs: Windows' own and the C runtime only; a MinGW runtime DLL
# (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) would not be on the
# user's machine.
imports=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$dump")
for dllname in $imports; do
  case "${dllname,,}" in
    kernel32.dll|ntdll.dll|msvcrt.dll|ucrtbase.dll|api-ms-win-*.dll|advapi32.dll|bcrypt.dll|user32.dll) ;;
    *) echo "check_dll: imports a DLL that is not part of Windows: $dllname" >&2; status=1 ;;
  esac
done

if [ $status -eq 0 ]; then
  echo "check_dll: $(wc -l <<<"$exported") exports, all declared mt_ functions; imports:" $imports
fi
exit $status
