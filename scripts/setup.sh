#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. As root it
# installs them; otherwise it prints the command to run.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libpolyclipping-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  locales-all
)
# Each scripts/packages/*.txt lists the packages of one optional part
# (fuzzing, the Windows cross build, end-to-end checks), one per line.
for list in "$(dirname "$0")"/packages/*.txt; do
  [ -f "$list" ] || continue
  while read -r p _; do
    case "$p" in ''|'#'*) ;; *) packages+=("$p") ;; esac
  done < "$list"
done
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages; run as root:" >&2
  echo "  apt-get update && ${cmd[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
"${cmd[@]}"
