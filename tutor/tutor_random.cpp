/*
 * Hands each caller a new generator whose seed comes from the installed source, else from the
 * platform, else from a clock-seeded process-wide generator.
 */
#include "tutor/tutor_random.h"

#include <ctime>
#include <utility>

#include "framework/platform.h"

namespace {

std::function<uint32_t()>& Source()
{
    static std::function<uint32_t()> source;
    return source;
}

uint32_t NextSeed()
{
    if (Source())
        return Source()();
    if (TPlatform* platform = TPlatform::Get())
        return platform->Random();
    // Seeded once, on first use, from the current time.
    static TRandom fallback = [] {
        TRandom random;
        random.Seed(static_cast<uint32_t>(std::time(nullptr)));
        return random;
    }();
    return fallback.Next();
}

}  // namespace

TRandom NewTutorRandom()
{
    TRandom random;
    random.Seed(NextSeed());
    return random;
}

void SetTutorSeedSource(std::function<uint32_t()> source)
{
    Source() = std::move(source);
}
