#!/bin/sh
# Makes one Ogg Vorbis sound of the staged assets, the same bytes on every run.
#   make_sound.sh voice <output> <espeak-ng voice> <words per minute> <serial> <text file>
#       speaks the UTF-8 text, trims the silence around it, evens its level;
#   make_sound.sh effect <output> <serial> <sox effects...>
#       runs sox's synthesiser with the effects (44,100 Hz, mono).
# The Ogg stream's serial number is fixed by the caller and sox runs in its
# repeatable mode (fixed seeds for noise and dither), so nothing random or
# time-dependent reaches the file. The output appears only when all went well.
set -eu

usage() {
    echo "usage: make_sound.sh voice OUTPUT VOICE WPM SERIAL TEXTFILE" >&2
    echo "       make_sound.sh effect OUTPUT SERIAL SOX-EFFECTS..." >&2
    exit 2
}

[ $# -ge 1 ] || usage
kind=$1
shift

case "$kind" in
voice)
    [ $# -eq 5 ] || usage
    output=$1 voice=$2 wpm=$3 serial=$4 text=$5
    ;;
effect)
    [ $# -ge 3 ] || usage
    output=$1 serial=$2
    shift 2
    ;;
*) usage ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/make_sound.XXXXXX")
trap 'rm -rf "$work" "$output.part"' EXIT

if [ "$kind" = voice ]; then
    espeak-ng -v "$voice" -s "$wpm" -f "$text" -w "$work/speech.wav"
    # Headroom for a little low cut against rumble, the silence at both ends
    # trimmed, the peak at -2 dB, and a short pause before and after the words.
    sox -R "$work/speech.wav" -b 16 "$work/sound.wav" gain -3 highpass 60 \
        silence 1 0.02 0.2% reverse silence 1 0.02 0.2% reverse norm -2 pad 0.05 0.25
    quality=3
else
    sox -R -n -r 44100 -c 1 -b 16 "$work/sound.wav" "$@"
    quality=4
fi

# Written beside the output and renamed over it, so that an interrupted run
# never leaves half a file that looks made.
mkdir -p "$(dirname "$output")"
oggenc -Q -q "$quality" --serial "$serial" -o "$output.part" "$work/sound.wav"
mv -f "$output.part" "$output"
