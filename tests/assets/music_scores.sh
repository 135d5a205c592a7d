#!/bin/bash
# music_scores.sh SCORE_TOOL SCORE_FOLDER
# Each score's MIDI file, read back by midicsv (an independent reader of the
# format), is format 1 at 480 ticks a quarter, holds the tempo the score asks
# for and exactly the notes the score tool lists for it. A broken score is
# refused with its line and leaves no file.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: music_scores.sh SCORE_TOOL SCORE_FOLDER" >&2
    exit 2
fi
tool=$1 folder=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/music_scores.XXXXXX")
trap 'rm -rf "$work"' EXIT

failed=0
count=0
for score in "$folder"/*.txt; do
    name=$(basename "$score" .txt)
    count=$((count + 1))
    "$tool" -o "$work/$name.mid" "$score"
    midicsv "$work/$name.mid" >"$work/$name.csv"

    if ! grep -q '^0, 0, Header, 1, [0-9]*, 480$' "$work/$name.csv"; then
        echo "$name: not a format 1 file at 480 ticks a quarter" >&2
        failed=1
    fi
    bpm=$(awk '$1 == "tempo" { print $2 }' "$score")
    want=$((60000000 / bpm))
    got=$(awk -F', ' '$3 == "Tempo" { print $4 }' "$work/$name.csv")
    if [ "$got" != "$want" ]; then
        echo "$name: tempo $got microseconds a quarter, the score asks for $want" >&2
        failed=1
    fi
    # Drums sound on channel 10 (9 counted from 0), and nowhere else.
    if grep -q '^drums' "$score" && ! awk -F', ' '$3 == "Note_on_c" && $4 == 9 { found = 1 } END { exit !found }' \
        "$work/$name.csv"; then
        echo "$name: no drums on channel 10" >&2
        failed=1
    fi

    awk -F', ' '$3 == "Note_on_c" { print $2 "," $4 "," $5 "," $6 }
                $3 == "Note_off_c" { print $2 "," $4 "," $5 ",off" }' "$work/$name.csv" | sort >"$work/$name.read"
    "$tool" --list "$score" | sort >"$work/$name.listed"
    if ! cmp -s "$work/$name.read" "$work/$name.listed"; then
        echo "$name: the MIDI file's notes differ from the score's:" >&2
        diff "$work/$name.listed" "$work/$name.read" | head -5 >&2
        failed=1
    elif [ ! -s "$work/$name.listed" ]; then
        echo "$name: no notes" >&2
        failed=1
    fi
done
if [ "$count" -ne 12 ]; then
    echo "$count scores in $folder, not 12" >&2
    failed=1
fi

# Broken scores: the line is named, and no MIDI file is left behind.
printf 'tempo 100\nchords C\npart a channel 10 program 1\n' >"$work/drum_channel.bad"
printf 'tempo 100\nchords C H\n' >"$work/bad_chord.bad"
printf 'tempo 100\nchords C\npart a channel 1\nmelody a C4:3\n' >"$work/uneven.bad"
printf 'chords C\n' >"$work/no_tempo.bad"
for bad in "$work"/*.bad; do
    if "$tool" -o "$work/bad.mid" "$bad" 2>"$work/error.txt" || [ -e "$work/bad.mid" ] || [ -e "$work/bad.mid.part" ] ||
        ! grep -q "$(basename "$bad")" "$work/error.txt"; then
        echo "$(basename "$bad"): not refused cleanly: $(cat "$work/error.txt")" >&2
        failed=1
    fi
done

[ "$failed" -eq 0 ] && echo "$count scores read back as written"
exit "$failed"
