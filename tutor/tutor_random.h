// The generators of the tutor's random choices: every choice (a review
// lesson, a game location, a content set, a transcription) draws from a new
// Mersenne Twister seeded with the platform's random value. Tests pin the
// seeds with a source of their own.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/random.h"

// A new generator, seeded from the installed source, else from the platform's
// random value, else (no platform: tools) from a process-wide generator.
TRandom NewTutorRandom();

// Replaces the seed source; an empty function brings back the platform's.
void SetTutorSeedSource(std::function<uint32_t()> source);
