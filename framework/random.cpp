/*
 * Implements the MT19937 generator and a separate C-style generator. Seed and SeedArray fill the
 * 624 state words and set the index to kN, so the first Next after seeding runs Regenerate before
 * reading word 0. Next then tempers the words in order and regenerates once every 624 draws. CRand
 * keeps one process-wide state of its own that no TRandom touches.
 */
#include "framework/random.h"

namespace {

constexpr int kN = TRandom::kStateSize;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;

}  // namespace

TRandom::TRandom() : m_state{}, m_index(kN + 1)
{
    static const uint32_t kDefaultKey[4] = {0xd4c4cf4bu, 0x3e2019a7u, 0xe6489797u, 0x5746fcb5u};
    SeedArray(kDefaultKey, 4);
}

void TRandom::Seed(uint32_t seed)
{
    m_state[0] = seed;
    for (int i = 1; i < kN; ++i)
        m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + uint32_t(i);
    m_index = kN;
}

void TRandom::SeedArray(const uint32_t* words, int count)
{
    // Without a key the published algorithm would read the first key word
    // anyway; use 0 for it instead.
    const bool haveKey = words != nullptr && count > 0;
    const int keyLength = haveKey ? count : 1;
    auto key = [&](int j) { return haveKey ? words[j] : 0u; };

    Seed(19650218u);
    int i = 1;
    int j = 0;
    // Runs max(kN, keyLength) steps: with the constructor's 4-word key that is 624 steps, j
    // cycling 0 to 3 and i wrapping once.
    for (int k = kN > keyLength ? kN : keyLength; k > 0; --k) {
        m_state[i] = (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1664525u)) + key(j) + uint32_t(j);
        ++i;
        ++j;
        // Index 0 is skipped on the wrap because it takes a copy of the last word, which the next
        // step then mixes from as its predecessor.
        if (i >= kN) {
            m_state[0] = m_state[kN - 1];
            i = 1;
        }
        if (j >= keyLength)
            j = 0;
    }
    for (int k = kN - 1; k > 0; --k) {
        m_state[i] = (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1566083941u)) - uint32_t(i);
        ++i;
        if (i >= kN) {
            m_state[0] = m_state[kN - 1];
            i = 1;
        }
    }
    m_state[0] = 0x80000000u;  // the most significant bit is 1: the state is never all zero
    m_index = kN;
}

void TRandom::Regenerate()
{
    static const uint32_t kMag01[2] = {0u, kMatrixA};
    int k = 0;
    // For k below 227 (kN - kM), the partner word k + 397 is still from the previous round; the
    // second loop's partners k - 227 are already new.
    for (; k < kN - kM; ++k) {
        const uint32_t y = (m_state[k] & kUpperMask) | (m_state[k + 1] & kLowerMask);
        m_state[k] = m_state[k + kM] ^ (y >> 1) ^ kMag01[y & 1u];
    }
    for (; k < kN - 1; ++k) {
        const uint32_t y = (m_state[k] & kUpperMask) | (m_state[k + 1] & kLowerMask);
        m_state[k] = m_state[k + (kM - kN)] ^ (y >> 1) ^ kMag01[y & 1u];
    }
    const uint32_t y = (m_state[kN - 1] & kUpperMask) | (m_state[0] & kLowerMask);
    m_state[kN - 1] = m_state[kM - 1] ^ (y >> 1) ^ kMag01[y & 1u];
    m_index = 0;
}

uint32_t TRandom::Next()
{
    // The state is always seeded (the constructor does it), so an index at or
    // past the end only means the words are used up.
    if (m_index >= kN)
        Regenerate();
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

uint32_t RandomRange(TRandom& random, uint32_t a, uint32_t b)
{
    const uint32_t value = random.Next();
    const uint32_t span = b - a;
    if (span == 0)
        return a;
    // With a = 5 and b = 10 the span is 5, so the result lies in 5 to 9.
    return a + value % span;
}

namespace {

uint32_t g_cRandState = 1;

}  // namespace

void SeedCRand(uint32_t seed)
{
    g_cRandState = seed;
}

int32_t CRand()
{
    // From seed 1 the state becomes 1 * 214013 + 2531011 = 2745024, and the first draw is 2745024
    // >> 16 = 41.
    g_cRandState = g_cRandState * 214013u + 2531011u;
    return static_cast<int32_t>((g_cRandState >> 16) & 0x7fffu);
}
