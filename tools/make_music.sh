#!/bin/sh
# Makes one built-in music track, the same bytes on every run.
#   make_music.sh OUTPUT SERIAL SCORE_TOOL SCORE SOUNDFONT
# The score tool writes the score as a MIDI file that goes on one bar past
# the loop; fluidsynth renders it with the General MIDI sound font; sox cuts
# it at the loop point (a whole bar) and mixes what rings on past that point
# into the loop's start, so that the repeat neither clicks nor drops a beat;
# oggenc encodes it with the serial number given. A score with an ending
# plays once instead: its track runs to the end of the bar after the ending,
# where its last chord has rung out, fading to silence over that bar's last
# second. The output appears only when every step went well.
set -eu

if [ $# -ne 5 ]; then
    echo "usage: make_music.sh OUTPUT SERIAL SCORE_TOOL SCORE SOUNDFONT" >&2
    exit 2
fi
output=$1 serial=$2 tool=$3 score=$4 font=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/make_music.XXXXXX")
trap 'rm -rf "$work" "$output.part"' EXIT

"$tool" -o "$work/score.mid" "$score"
length=$("$tool" --length "$score")
kind=${length% *} samples=${length#* }

# Floating-point output: no dither, so no randomness in the render.
fluidsynth -n -i -q -F "$work/render.wav" -O float -T wav -r 44100 -g 0.5 "$font" "$work/score.mid" >/dev/null

if [ "$kind" = once ]; then
    # Exactly the length asked for, however long the renderer ran on.
    rendered=$(soxi -s "$work/render.wav" 2>/dev/null)
    short=$((samples > rendered ? samples - rendered : 0))
    sox -R "$work/render.wav" -b 16 "$work/track.wav" pad 0 "${short}s" trim 0 "${samples}s" \
        fade t 0 "${samples}s" 44100s norm -1.5
else
    sox -R "$work/render.wav" "$work/loop.wav" trim 0 "${samples}s"
    sox -R "$work/render.wav" "$work/tail.wav" trim "${samples}s"
    sox -R -m -v 1 "$work/loop.wav" -v 1 "$work/tail.wav" -b 16 "$work/track.wav" trim 0 "${samples}s" norm -1.5
fi

mkdir -p "$(dirname "$output")"
oggenc -Q -q 3 --serial "$serial" -o "$output.part" "$work/track.wav"
mv -f "$output.part" "$output"
