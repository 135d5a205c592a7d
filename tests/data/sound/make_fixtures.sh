#!/bin/sh
# Makes the Ogg Vorbis and MPEG audio fixtures of the sound tests (needs
# python3, oggenc and oggdec from vorbis-tools, lame and mpg123). The tests
# regenerate the same tones to compare the decoded samples: sample i of the
# left channel is round(12000 * sin(2 * pi * 440 * i / rate)), of the right
# channel the same at 660 Hz; mono files hold the left channel.
set -e
cd "$(dirname "$0")"

raw() { # rate channels seconds: the tone as 16-bit samples in tone.raw
    python3 - "$1" "$2" "$3" <<'PY' > tone.raw
import math, struct, sys
rate, channels, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
frames = int(round(rate * seconds))
out = bytearray()
for i in range(frames):
    for frequency in (440.0, 660.0)[:channels]:
        out += struct.pack('<h', int(round(12000 * math.sin(2 * math.pi * frequency * i / rate))))
sys.stdout.buffer.write(bytes(out))
PY
}

tone() { # rate channels seconds output
    raw "$1" "$2" "$3"
    oggenc -Q -r -B 16 -C "$2" -R "$1" -q 4 --serial 1234 -o "$4" tone.raw
    rm -f tone.raw
}

for rate in 22050 44100 48000; do
    tone $rate 1 0.5 tone_${rate}_mono.ogg
    tone $rate 2 0.5 tone_${rate}_stereo.ogg
done
tone 22050 1 3.0 long_22050_mono.ogg
tone 44100 2 3.0 long_44100_stereo.ogg
tone 22050 1 0 empty_22050_mono.ogg

# Two chained links of different formats: mono at 22,050 Hz, then stereo.
tone 44100 2 0.5 link.ogg
python3 - <<'PY'
# The second link needs a serial number of its own.
data = bytearray(open('link.ogg', 'rb').read())
import struct, zlib
def crc(page):
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    c = 0
    for b in page:
        c = ((c << 8) ^ table[((c >> 24) ^ b) & 0xFF]) & 0xFFFFFFFF
    return c
out = bytearray()
pos = 0
while pos < len(data):
    segments = data[pos + 26]
    size = 27 + segments + sum(data[pos + 27:pos + 27 + segments])
    page = bytearray(data[pos:pos + size])
    page[14:18] = struct.pack('<I', 5678)
    page[22:26] = b'\0\0\0\0'
    page[22:26] = struct.pack('<I', crc(page))
    out += page
    pos += size
open('chained_mono_stereo.ogg', 'wb').write(open('tone_22050_mono.ogg', 'rb').read() + bytes(out))
PY
rm -f link.ogg

# Broken files for the refusal tests and the fuzz corpus.
python3 - <<'PY'
import os, random, struct
out = '../fuzz/ogg_sound'
os.makedirs(out, exist_ok=True)
good = open('tone_22050_mono.ogg', 'rb').read()
long = open('long_44100_stereo.ogg', 'rb').read()
def pages(data):
    pos, found = 0, []
    while pos + 27 <= len(data) and data[pos:pos + 4] == b'OggS':
        segments = data[pos + 26]
        size = 27 + segments + sum(data[pos + 27:pos + 27 + segments])
        found.append((pos, size))
        pos += size
    return found
def crc(page):
    c = 0
    for b in page:
        c ^= b << 24
        for _ in range(8):
            c = ((c << 1) ^ 0x04C11DB7) if c & 0x80000000 else (c << 1)
            c &= 0xFFFFFFFF
    return c
rng = random.Random(15)
first = pages(good)
files = {
    'empty.ogg': b'',
    'text.ogg': b'This is not a sound at all.\n',
    'random.ogg': bytes(rng.randrange(256) for _ in range(4096)),
    'oggs_then_garbage.ogg': b'OggS' + bytes(rng.randrange(256) for _ in range(2048)),
    'header_cut.ogg': good[:60],
    'first_page_only.ogg': good[:first[0][1]],
    'setup_cut.ogg': good[:first[1][0] + first[1][1] // 2],
}
bad = bytearray(good)
bad[first[0][0] + 40] ^= 0x55  # inside the identification header: the page's checksum fails
files['bad_checksum.ogg'] = bytes(bad)
# A well-formed page whose packet is not a Vorbis header.
body = b'OpusHead' + bytes(11)
page = bytearray(b'OggS' + bytes([0, 2]) + struct.pack('<qIII', 0, 99, 0, 0) + bytes([1, len(body)]) + body)
page[22:26] = struct.pack('<I', crc(page))
files['not_vorbis.ogg'] = bytes(page)
# Headers present, audio cut short: loads, decodes what is there.
files['audio_cut.ogg'] = long[:10000]  # two whole audio pages and a part
for name, data in files.items():
    open(os.path.join(out, name), 'wb').write(data)
PY

# A well-formed stream the output cannot play: three channels.
python3 - <<'PY' > three.raw
import math, struct, sys
out = bytearray()
for i in range(2205):
    for frequency in (440.0, 660.0, 880.0):
        out += struct.pack('<h', int(round(12000 * math.sin(2 * math.pi * frequency * i / 22050))))
sys.stdout.buffer.write(bytes(out))
PY
oggenc -Q -r -B 16 -C 3 -R 22050 -q 4 --serial 1234 -o ../fuzz/ogg_sound/three_channels.ogg three.raw
rm -f three.raw

# The music stream's fixtures: MPEG layer III of the tones at a constant bit
# rate, with the encoder's header that lets decoders cut its delay and
# padding, and a short file that takes many returns to its start to fill
# a second.
mp3() { # rate channels seconds output
    raw "$1" "$2" "$3"
    khz=$(python3 -c "print($1 / 1000)")
    if [ "$2" = 1 ]; then mode=m; bitrate=64; else mode=s; bitrate=128; fi
    lame --quiet -r -s "$khz" --bitwidth 16 --signed --little-endian -m $mode -b $bitrate --resample "$khz" \
        tone.raw "$4" 2>/dev/null
    rm -f tone.raw
}
mp3 22050 1 0.5 tone_22050_mono.mp3
mp3 44100 2 0.5 tone_44100_stereo.mp3
mp3 44100 2 3.0 long_44100_stereo.mp3
tone 22050 1 0.005 short_22050_mono.ogg
# Two MPEG streams of different formats one after the other.
cat tone_22050_mono.mp3 tone_44100_stereo.mp3 > chained_mono_stereo.mp3

# The samples the reference decoders give: oggdec for Ogg Vorbis, mpg123 -s
# for MPEG audio; 16-bit little-endian at each file's rate and channel count.
for name in tone_22050_mono tone_44100_stereo; do
    oggdec -Q -R -o $name.ogg.pcm $name.ogg
    mpg123 -q -s $name.mp3 > $name.mp3.pcm
done

# Broken files for the music stream's refusal tests and fuzz corpus.
python3 - <<'PY'
import os, random
out = '../fuzz/music_stream'
os.makedirs(out, exist_ok=True)
rng = random.Random(32)
mp3 = open('tone_44100_stereo.mp3', 'rb').read()
mono = open('tone_22050_mono.mp3', 'rb').read()
ogg = open('tone_22050_mono.ogg', 'rb').read()
id3 = b'ID3\x04\x00\x00\x00\x00\x00\x15' + b'TIT2\x00\x00\x00\x0b\x00\x00\x03Nothing\x00'
files = {
    'empty.mp3': b'',
    'text.mp3': b'Not music: just a line of text.\n',
    'random.mp3': bytes(rng.randrange(256) for _ in range(4096)),
    'id3_only.mp3': id3,
    'id3_then_garbage.mp3': id3 + bytes(rng.randrange(256) for _ in range(3000)),
    'frame_header_only.mp3': mp3[:4],
    'first_frame_cut.mp3': mp3[:200],
    'audio_cut.mp3': mp3[:len(mp3) // 2],
    'sync_then_garbage.mp3': b'\xff\xfb\x90\x64' + bytes(rng.randrange(256) for _ in range(2048)),
    'tone_22050_mono.mp3': mono,
    'tone_22050_mono.ogg': ogg,
    'ogg_header_cut.ogg': ogg[:60],
    'ogg_named_mp3.mp3': ogg,
    'mp3_named_ogg.ogg': mono,
}
for name, data in files.items():
    open(os.path.join(out, name), 'wb').write(data)
PY
