#!/bin/bash
# sounds_reproducible.sh TOOL MANIFEST STAGE
# Makes every sound of the manifest again, into a temporary folder, with the
# arguments the build used for the staged file, and fails unless the two
# generations are byte-identical.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: sounds_reproducible.sh TOOL MANIFEST STAGE" >&2
    exit 2
fi
tool=$1 manifest=$2 stage=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/sounds_reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Three sounds at a time.
count=0
while IFS=$'\t' read -r -a line; do
    [ ${#line[@]} -ge 2 ] || continue
    sh "$tool" "${line[1]}" "$work/${line[0]}" "${line[@]:2}" &
    count=$((count + 1))
    if [ $((count % 3)) -eq 0 ]; then
        wait
    fi
done <"$manifest"
wait

if [ "$count" -eq 0 ]; then
    echo "no sounds listed in $manifest" >&2
    exit 1
fi

failed=0
while IFS=$'\t' read -r -a line; do
    [ ${#line[@]} -ge 2 ] || continue
    if ! cmp -s "$work/${line[0]}" "$stage/${line[0]}"; then
        echo "differs from the staged file: ${line[0]}" >&2
        failed=1
    fi
done <"$manifest"
[ "$failed" -eq 0 ] && echo "$count sounds made again, identical to the staged ones"
exit "$failed"
