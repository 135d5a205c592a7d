#include "framework/random.h"

#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<uint32_t> Draw(TRandom& random, int count)
{
    std::vector<uint32_t> values(count);
    for (uint32_t& v : values)
        v = random.Next();
    return values;
}

TEST(TRandomTest, SeedMatchesTheStandardGenerator)
{
    // 10,000 draws run through many regenerations of the 624-word state.
    TRandom random;
    random.Seed(5489);
    std::mt19937 reference(5489);
    uint32_t last = 0;
    for (int i = 1; i <= 10000; ++i) {
        last = random.Next();
        ASSERT_EQ(last, reference()) << "draw " << i;
    }
    EXPECT_EQ(last, 4123659995u);

    // Reseeding starts the same sequence again, whatever was drawn before.
    random.Seed(5489);
    EXPECT_EQ(random.Next(), 3499211612u);

    random.Seed(0xFFFFFFFFu);
    reference.seed(0xFFFFFFFFu);
    for (int i = 0; i < 1300; ++i)
        ASSERT_EQ(random.Next(), reference());
}

TEST(TRandomTest, SeedArrayMatchesTheReferenceVectors)
{
    const uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
    TRandom random;
    random.SeedArray(key, 4);
    EXPECT_EQ(Draw(random, 5), (std::vector<uint32_t>{1067595299u, 955945823u, 477289528u, 4107218783u,
                                                        4228976476u}));
}

TEST(TRandomTest, GeneratorsBuiltTheSameWayAgree)
{
    TRandom a;
    TRandom b;
    EXPECT_EQ(Draw(a, 2000), Draw(b, 2000));

    // A copy continues from the same point.
    TRandom copy = a;
    EXPECT_EQ(Draw(a, 700), Draw(copy, 700));

    // The default key is not the same as seeding with the usual single word.
    TRandom fresh;
    TRandom single;
    single.Seed(5489);
    EXPECT_NE(Draw(fresh, 4), Draw(single, 4));
}

TEST(TRandomTest, SeedArrayWithoutKeyIsDeterministic)
{
    // A missing key must not read outside the caller's array; it seeds as a
    // key of zeros would.
    const uint32_t zero = 0;
    TRandom empty;
    empty.SeedArray(nullptr, 0);
    TRandom negative;
    negative.SeedArray(&zero, -3);
    TRandom zeros;
    zeros.SeedArray(&zero, 1);
    const std::vector<uint32_t> expected = Draw(zeros, 100);
    EXPECT_EQ(Draw(empty, 100), expected);
    EXPECT_EQ(Draw(negative, 100), expected);
}

TEST(RandomRangeTest, IsTheStartPlusTheDrawModuloTheSpan)
{
    struct Case {
        uint32_t a, b;
    };
    const Case cases[] = {
        {1, 7}, {0, 2}, {100, 101}, {0, 0xFFFFFFFFu}, {1, 0xFFFFFFFFu}, {0x7FFFFFFFu, 0xFFFFFFFEu},
        {0x80000000u, 0x80000001u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        TRandom random;
        TRandom twin;
        for (int i = 0; i < 2000; ++i) {
            const uint32_t value = RandomRange(random, c.a, c.b);
            ASSERT_EQ(value, c.a + twin.Next() % (c.b - c.a));
            ASSERT_GE(value, c.a);
            ASSERT_LT(value, c.b);
        }
    }
}

TEST(RandomRangeTest, SmallRangeHitsEveryValue)
{
    TRandom random;
    std::set<uint32_t> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(RandomRange(random, 1, 7));
    EXPECT_EQ(seen, (std::set<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(RandomRangeTest, EmptyAndWrappingRanges)
{
    // An empty range gives its start instead of dividing by zero, and still
    // advances the generator like any other draw.
    TRandom random;
    TRandom twin;
    for (uint32_t a : {0u, 5u, 0xFFFFFFFFu})
        EXPECT_EQ(RandomRange(random, a, a), a);
    twin.Next();
    twin.Next();
    twin.Next();
    EXPECT_EQ(random.Next(), twin.Next());

    // Arithmetic is modulo 2^32: a range from 0xFFFFFFF0 to 0x10 covers the
    // values from 0xFFFFFFF0 round to 0xF.
    for (int i = 0; i < 2000; ++i) {
        const uint32_t value = RandomRange(random, 0xFFFFFFF0u, 0x10u);
        ASSERT_TRUE(value >= 0xFFFFFFF0u || value < 0x10u) << value;
    }
}

TEST(CRandTest, SeedOneGivesThePublishedSequenceAndSeedsRepeat)
{
    // The first draws of the classic generator seeded with 1.
    SeedCRand(1);
    const std::vector<int32_t> first = {CRand(), CRand(), CRand(), CRand(), CRand()};
    EXPECT_EQ(first, (std::vector<int32_t>{41, 18467, 6334, 26500, 19169}));

    // A seed gives the same run every time it is set, and draws stay 15-bit.
    for (uint32_t seed : {1u, 7u, 104728u, 0xFFFFFFFFu}) {
        SeedCRand(seed);
        std::vector<int32_t> run;
        for (int i = 0; i < 50; ++i)
            run.push_back(CRand());
        SeedCRand(seed);
        for (int i = 0; i < 50; ++i) {
            const int32_t again = CRand();
            ASSERT_EQ(again, run[static_cast<size_t>(i)]) << "seed " << seed << " draw " << i;
            ASSERT_GE(again, 0);
            ASSERT_LE(again, kCRandMax);
        }
    }
    SeedCRand(1);
}

}  // namespace
