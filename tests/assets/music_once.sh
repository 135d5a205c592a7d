#!/bin/bash
# music_once.sh MAKE_MUSIC SCORE_TOOL SOUND_FONT
# A score with an ending makes a track that plays once: the form's notes are
# those the same score makes as a loop, the ending follows them with every
# part striking and holding its chords and the drums marking its bars, the
# MIDI file runs one bar past the ending, and the rendered track lasts
# exactly to the end of that bar, the ending audible and the last moments
# silent. A score without an ending is still cut as a loop; a broken ending
# is refused with its line.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: music_once.sh MAKE_MUSIC SCORE_TOOL SOUND_FONT" >&2
    exit 2
fi
make=$1 tool=$2 font=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/music_once.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "$*" >&2
    failed=1
}

# Two bars of form at 120 quarters a minute (2 s a bar), played once, then
# an ending of a split bar and a whole one: 4 s + 4 s + 2 s ringing out.
cat >"$work/loop.txt" <<'EOF'
tempo 120
meter 4
chords C G7
part keys channel 1 program 1 velocity 80 octave 4
part bass channel 2 program 33 velocity 90 octave 2
part lead channel 3 program 74 velocity 85 octave 5
comp keys r:2 c:2 r:4 c:8
comp bass 1:4 5:4
melody lead E5:4 D5:4 C5:8 D5:8 B4:8
drums kick x...x...
drums hat ..x.
EOF
{
    cat "$work/loop.txt"
    echo "ending F/G7 | C   # the cadence"
} >"$work/once.txt"

check_length() {
    local got
    got=$("$tool" --length "$1")
    [ "$got" = "$2" ] || fail "$(basename "$1"): length \"$got\", expected \"$2\""
}
check_length "$work/loop.txt" "loop 176400"
check_length "$work/once.txt" "once 441000"

# The form is the loop's, note for note; the ending comes after it.
ticksPerBar=1920
formEnd=$((2 * ticksPerBar))
endingEnd=$((4 * ticksPerBar))
"$tool" --list "$work/loop.txt" | sort >"$work/loop.notes"
"$tool" --list "$work/once.txt" >"$work/once.notes"
awk -F, -v end="$formEnd" '$1 < end || ($1 == end && $4 == "off")' "$work/once.notes" | sort >"$work/form.notes"
cmp -s "$work/loop.notes" "$work/form.notes" || fail "the form of the score played once differs from its loop"

# Every part strikes at the ending's first half bar, its second half and
# its last bar, and holds to the next strike; nothing starts elsewhere.
half=$((formEnd + ticksPerBar / 2)) last=$((formEnd + ticksPerBar))
awk -F, -v from="$formEnd" '$1 >= from && $4 != "off"' "$work/once.notes" >"$work/ending.notes"
for at in "$formEnd" "$half" "$last"; do
    for channel in 0 1 2; do
        grep -q "^$at,$channel," "$work/ending.notes" || fail "channel $channel does not strike at tick $at"
    done
done
if awk -F, -v a="$formEnd" -v b="$half" -v c="$last" '$1 != a && $1 != b && $1 != c { found = 1 } END { exit !found }' \
    "$work/ending.notes"; then
    fail "a note of the ending starts off its strikes: $(head -3 "$work/ending.notes")"
fi
# The held chords: F major, then G7, then C major, in the keys.
for chord in "$formEnd:65 69 72" "$half:67 71 74 77" "$last:60 64 67"; do
    at=${chord%%:*}
    want=${chord#*:}
    got=$(awk -F, -v at="$at" '$1 == at && $2 == 0 { print $3 }' "$work/ending.notes" | sort -n | tr '\n' ' ')
    [ "$got" = "$want " ] || fail "the keys hold \"$got\" at tick $at, expected \"$want\""
done
grep -q "^$last,9,49," "$work/ending.notes" || fail "no crash on the ending's last bar"
grep -q "^$formEnd,9,36," "$work/ending.notes" || fail "no kick on the ending's first bar"
grep -q "^$formEnd,9,49," "$work/ending.notes" && fail "a crash before the ending's last bar"
lastOff=$(awk -F, '$4 == "off" { print $1 }' "$work/once.notes" | sort -n | tail -1)
[ "$lastOff" -le "$endingEnd" ] || fail "a note sounds until tick $lastOff, past the ending's end $endingEnd"

# The MIDI file runs one bar past the ending.
"$tool" -o "$work/once.mid" "$work/once.txt"
trackEnd=$(midicsv "$work/once.mid" | awk -F', ' '$3 == "End_track" { print $2 }' | sort -n | tail -1)
[ "$trackEnd" = $((endingEnd + ticksPerBar)) ] || fail "the MIDI file ends at tick $trackEnd"

# The track: its exact length, the ending heard, silent at its very end.
sh "$make" "$work/once.ogg" 4242 "$tool" "$work/once.txt" "$font"
sox "$work/once.ogg" -b 16 "$work/once.wav"
samples=$(soxi -s "$work/once.wav")
[ "$samples" = 441000 ] || fail "the track lasts $samples samples, not 441000"
rms() { sox "$work/once.wav" -n trim "$1" "$2" stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
endingLevel=$(rms 6.0 1.5) tailLevel=$(rms 9.9 0.1)
awk -v level="$endingLevel" 'BEGIN { exit !(level > 0.02) }' || fail "the ending is not heard (RMS $endingLevel)"
awk -v level="$tailLevel" 'BEGIN { exit !(level < 0.001) }' || fail "the track does not end in silence (RMS $tailLevel)"

# A broken ending names its line and leaves no file.
printf 'tempo 100\nchords C\nending C Hm\n' >"$work/bad_chord.bad"
printf 'tempo 100\nchords C\nending\n' >"$work/empty.bad"
for bad in "$work"/*.bad; do
    if "$tool" -o "$work/bad.mid" "$bad" 2>"$work/error.txt" || [ -e "$work/bad.mid" ] ||
        ! grep -q "line 3" "$work/error.txt"; then
        fail "$(basename "$bad"): not refused cleanly: $(cat "$work/error.txt")"
    fi
done

[ "$failed" -eq 0 ] && echo "a score with an ending plays once and ends"
exit "$failed"
