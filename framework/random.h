// TRandom: the MT19937 Mersenne Twister (32-bit outputs), as published by its
// authors: init_genrand, init_by_array and genrand_int32.
#pragma once

#include <cstdint>

class TRandom {
public:
    static constexpr int kStateSize = 624;

    // Seeded from a fixed four-word key, so every new generator starts with
    // the same sequence until it is reseeded.
    TRandom();

    // init_genrand: seeds the state from one word.
    void Seed(uint32_t seed);
    // init_by_array: seeds the state from `count` words. A null key or a count
    // of 0 or less seeds as if every key word were 0.
    void SeedArray(const uint32_t* words, int count);
    // genrand_int32: the next 32-bit value.
    uint32_t Next();

private:
    void Regenerate();

    uint32_t m_state[kStateSize];
    int32_t m_index;
};

// A draw from [a, b): a + Next() % (b - a) in unsigned 32-bit arithmetic (so
// b below a wraps round through 2^32). With b == a the result is a; a value is
// drawn all the same, so every call advances the generator by one.
uint32_t RandomRange(TRandom& random, uint32_t a, uint32_t b);

// The C library's rand() of the house: one process-wide 15-bit generator,
// x = x * 214013 + 2531011, each draw (x >> 16) & 0x7fff. Unseeded it runs as
// if seeded with 1; the start-up seeds it with the value it gives std::srand.
// The games draw from it where their rules ask for the C library's numbers.
constexpr int32_t kCRandMax = 0x7fff;
void SeedCRand(uint32_t seed);
int32_t CRand();
