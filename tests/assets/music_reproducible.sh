#!/bin/bash
# music_reproducible.sh MAKE_MUSIC SCORE_TOOL SOUND_FONT MANIFEST STAGE
# Makes every built-in track of the manifest ("path<TAB>serial<TAB>score")
# again, into a temporary folder, and fails unless each is byte-identical to
# the staged one.
set -euo pipefail

if [ $# -ne 5 ]; then
    echo "usage: music_reproducible.sh MAKE_MUSIC SCORE_TOOL SOUND_FONT MANIFEST STAGE" >&2
    exit 2
fi
tool=$1 scoreTool=$2 font=$3 manifest=$4 stage=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/music_reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Two tracks at a time (each rendering holds the sound font in memory).
count=0
while IFS=$'\t' read -r path serial score; do
    [ -n "$path" ] || continue
    sh "$tool" "$work/$path" "$serial" "$scoreTool" "$score" "$font" &
    count=$((count + 1))
    if [ $((count % 2)) -eq 0 ]; then
        wait
    fi
done <"$manifest"
wait

if [ "$count" -eq 0 ]; then
    echo "no tracks listed in $manifest" >&2
    exit 1
fi
failed=0
while IFS=$'\t' read -r path serial score; do
    [ -n "$path" ] || continue
    if ! cmp -s "$work/$path" "$stage/$path"; then
        echo "differs from the staged track: $path" >&2
        failed=1
    fi
done <"$manifest"
[ "$failed" -eq 0 ] && echo "$count tracks made again, identical to the staged ones"
exit "$failed"
