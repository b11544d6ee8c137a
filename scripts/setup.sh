#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. As root it
# installs them; otherwise it prints the command to run.
#
# Usage: scripts/setup.sh [PART...] [PACKAGE...]
# The packages of scripts/packages/base.txt are always installed. A PART
# names one optional part by its list scripts/packages/PART.txt (fuzz: the
# fuzzing compiler; windows: the Windows cross build and Wine; e2e: the
# G-code interpreter of the end-to-end checks; python: the Python binding's
# tests; cli: the tool's picture checks in a browser, and cairo for its PDF
# with poppler to read it back); its packages are
# installed only when it is asked for. Any other argument is a package name.
set -euo pipefail
lists=$(dirname "$0")/packages
packages=()
# The packages every build needs (base.txt), then those asked for.
for arg in base "$@"; do
  list=$lists/$arg.txt
  if [ -f "$list" ]; then
    while read -r p _; do
      case "$p" in ''|'#'*) ;; *) packages+=("$p") ;; esac
    done < "$list"
  else
    packages+=("$arg")
  fi
done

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
