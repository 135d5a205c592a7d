#!/usr/bin/env python3
"""Makes text_sample.mvec, the font of the text engine's golden tests: the
printable ASCII characters, the Spanish letters, signs and quotes and the
pilcrow (the lesson text's line end) of a font converted by the build
(default: the staged default font).

    make_text_sample.py [build/assets/fonts/default.mvec]
"""
import os
import struct
import sys

CHARACTERS = [chr(c) for c in range(32, 127)] + list("ñÑáéíóúÁÉÍÓÚüÜ¿¡€“”‘’¶")

here = os.path.dirname(os.path.abspath(__file__))
source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../../build/assets/fonts/default.mvec")
data = open(source, "rb").read()
assert data[:4] == b"MVC4"
count = struct.unpack_from("<H", data, 4)[0]
records = []
for i in range(count):
    code, left, right, top, bottom, advance, offset = struct.unpack_from("<IhhhhhI", data, 12 + 18 * i)
    records.append((code, left, right, top, bottom, advance, offset))
# A program runs to the next program (programs follow one another in record order).
offsets = sorted(r[6] for r in records) + [len(data)]
wanted = sorted(ord(c) for c in CHARACTERS)
chosen = [r for r in records if r[0] in wanted]
assert len(chosen) == len(wanted), "the source font lacks some characters"

out = bytearray(data[:12])
struct.pack_into("<H", out, 4, len(chosen))
programs = bytearray()
base = 12 + 18 * len(chosen)
for code, left, right, top, bottom, advance, offset in chosen:
    end = offsets[offsets.index(offset) + 1]
    out += struct.pack("<IhhhhhI", code, left, right, top, bottom, advance, base + len(programs))
    programs += data[offset:end]
out += programs
open(os.path.join(here, "text_sample.mvec"), "wb").write(bytes(out))
print(len(chosen), "glyphs,", len(out), "bytes")
