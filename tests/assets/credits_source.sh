#!/usr/bin/env bash
# Checks the credits source against the system:
#   credits_source.sh CREDITS.tsv [PROGRAM]
# every package it lists is installed and its Debian copyright file names the
# licence given for it; every shared library the program needs (readelf -d)
# belongs to a listed package. Without the program only the first is checked.
set -uo pipefail
source=$1
program=${2:-}
status=0

declare -A listed=()
while IFS=$'\t' read -r section name package licence rest; do
  case "$section" in ''|'#'*) continue ;; esac
  [ "$package" = "-" ] && continue
  listed[$package]=1
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    echo "$source: $package ($name) is not installed"
    status=1
    continue
  fi
  copyright=/usr/share/doc/$package/copyright
  if [ ! -r "$copyright" ]; then
    echo "$source: $package has no copyright file"
    status=1
  elif [ "$licence" != "-" ] && ! grep -qiF -- "$licence" "$copyright"; then
    echo "$source: $copyright does not name the licence \"$licence\""
    status=1
  fi
done < "$source"

if [ -n "$program" ]; then
  if [ ! -x "$program" ]; then
    echo "$program: not built"
    exit 1
  fi
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ -n "$needed" ] || { echo "$program: readelf lists no needed libraries"; exit 1; }
  for library in $needed; do
    # The package that holds the library where the loader finds it.
    path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && /x86-64|x86_64|64bit/ { print $NF; exit }')
    [ -n "$path" ] || path=$(ldconfig -p | awk -v lib="$library" '$1 == lib { print $NF; exit }')
    owners=""
    for candidate in "$path" "$(readlink -f "$path" 2>/dev/null)"; do
      [ -n "$candidate" ] || continue
      owners=$(dpkg -S "$candidate" 2>/dev/null | sed 's/: .*//; s/, /\n/g; s/:[a-z0-9_]*$//' | sed 's/:[a-z0-9_]*$//')
      [ -n "$owners" ] && break
    done
    found=0
    for owner in $owners; do
      [ -n "${listed[$owner]:-}" ] && found=1
    done
    if [ $found -eq 0 ]; then
      echo "$program needs $library ($path, from ${owners:-no package}), which the credits do not list"
      status=1
    fi
  done
fi
[ $status -eq 0 ] && echo "credits source: ${#listed[@]} packages checked"
exit $status
