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
rows=()
while IFS=$'\t' read -r section name package licence rest; do
  case "$section" in ''|'#'*) continue ;; esac
  [ "$package" = "-" ] && continue
  listed[$package]=1
  rows+=("$package"$'\t'"$name"$'\t'"$licence")
done < "$source"
# One query for all packages.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${!listed[@]}" 2>/dev/null | awk '/install ok installed/ { print $1 }')
for row in "${rows[@]}"; do
  IFS=$'\t' read -r package name licence <<< "$row"
  if ! grep -qxF -- "$package" <<< "$installed"; then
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
done

if [ -n "$program" ]; then
  if [ ! -x "$program" ]; then
    echo "$program: not built"
    exit 1
  fi
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ -n "$needed" ] || { echo "$program: readelf lists no needed libraries"; exit 1; }
  # Where the loader finds each library, as the path and its target; one
  # search of dpkg's lists for all of them (each search reads them all).
  declare -A paths=()
  while read -r library path; do
    paths[$library]="$path $(readlink -f "$path" 2>/dev/null)"
  done < <(ldconfig -p | awk -v wanted=" $(echo $needed) " \
             'index(wanted, " " $1 " ") && !seen[$1]++ && /x86-64|x86_64|64bit/ { print $1, $NF }')
  # "package:arch, other:arch: /path" a line.
  declare -A owners=()
  while IFS= read -r line; do
    owners[${line##*: }]=$(sed 's/: \/.*//; s/:[a-z0-9_]*//g; s/,//g' <<< "$line")
  done < <(dpkg -S ${paths[@]} 2>/dev/null)
  for library in $needed; do
    found=0
    names=""
    for path in ${paths[$library]}; do
      for owner in ${owners[$path]:-}; do
        names="$names $owner"
        [ -n "${listed[$owner]:-}" ] && found=1
      done
    done
    if [ $found -eq 0 ]; then
      echo "$program needs $library (${paths[$library]}, from${names:- no package}), which the credits do not list"
      status=1
    fi
  done
fi
[ $status -eq 0 ] && echo "credits source: ${#listed[@]} packages checked"
exit $status
