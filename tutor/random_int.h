// RandomIntInRange: an integer drawn uniformly from lo to hi, both included,
// for the text generators.
#pragma once

class TRandom;

// lo + floor(u x (hi - lo + 1)), u being the generator's next 32-bit output
// over 2^32; formed exactly in 64 bits, so the result never exceeds hi, also
// for the widest range. A hi below lo gives lo. Every call draws one value.
int RandomIntInRange(TRandom& generator, int lo, int hi);
