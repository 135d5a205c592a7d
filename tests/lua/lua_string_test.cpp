/*
 * Exercises the string and memory primitives below the API: interning of narrow and wide texts,
 * the sampled hash of long texts, growth of the string table, full userdata and boxed pointers,
 * allocation failures and vector growth. Every test runs on a fresh state built on the counting
 * allocator. TearDown closes it and demands that no block stays live and none is freed with a
 * wrong size, so a leak in any test fails there. Calls that must raise go through Protect, and
 * each test pops the message it left on the stack before going on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lua/lua_gc.h"
#include "lua/lua_memory.h"
#include "lua/lua_string.h"
#include "tests/lua/lua_test_support.h"

using namespace luatest;

namespace {

class StringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = lua_newstate(&CountingAllocator::Alloc, &alloc);
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override
    {
        lua_close(L);
        EXPECT_EQ(alloc.live, 0u);
        EXPECT_FALSE(alloc.sizeMismatch);
    }
    CountingAllocator alloc;
    lua_State* L = nullptr;
};

TEST_F(StringTest, EqualTextsInternToOneObject)
{
    struct Case {
        std::string a, b;
        bool same;
    };
    // Embedded zero bytes and bytes above 127 show that interning compares by length and content,
    // not up to the first zero.
    const Case cases[] = {
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"", "", true},
        {std::string("a\0b", 3), std::string("a\0b", 3), true},
        {std::string("a\0b", 3), std::string("a\0c", 3), false},
        {"\xe9t\xe9", "\xe9t\xe9", true},
    };
    for (const Case& c : cases) {
        TString* a = luaS_newlstr(L, c.a.data(), c.a.size());
        TString* b = luaS_newlstr(L, c.b.data(), c.b.size());
        // Pointer equality is the interning rule: equal texts give one object, different texts
        // give two.
        EXPECT_EQ(a == b, c.same) << c.a;
        EXPECT_EQ(a->tt, LUA_TSTRING);
        EXPECT_EQ(a->len, c.a.size());
        EXPECT_EQ(std::memcmp(getstr(a), c.a.data(), c.a.size()), 0);
        // A zero follows the text even when the text itself holds a zero, as in the three-byte
        // cases.
        EXPECT_EQ(getstr(a)[a->len], '\0');
    }
}

TEST_F(StringTest, WideStringsInternApartFromNarrowOnes)
{
    struct Case {
        std::u16string a, b;
        bool same;
    };
    const Case cases[] = {
        {u"abc", u"abc", true},
        {u"abc", u"abC", false},
        {u"\u263A", u"\u263A", true},
        {u"\u263A", u"\u263B", false},
        {std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3), true},
        {u"", u"", true},
    };
    for (const Case& c : cases) {
        TString* a = luaS_newlwstr(L, reinterpret_cast<const lua_WChar*>(c.a.data()), c.a.size());
        TString* b = luaS_newlwstr(L, reinterpret_cast<const lua_WChar*>(c.b.data()), c.b.size());
        EXPECT_EQ(a == b, c.same);
        EXPECT_EQ(a->tt, LUA_TWSTRING);
        EXPECT_EQ(a->len, c.a.size());
        EXPECT_EQ(a->reserved, 0);
        EXPECT_EQ(getwstr(a)[a->len], 0);
    }
    // The empty texts, and "abc" in both widths, are distinct objects.
    EXPECT_NE(luaS_newlstr(L, "", 0), luaS_newlwstr(L, nullptr, 0));
    TString* narrow = luaS_new(L, "abc");
    TString* wide = luaS_newlwstr(L, reinterpret_cast<const lua_WChar*>(u"abc"), 3);
    EXPECT_NE(narrow, wide);
    // Same hash yet distinct objects: the narrow and wide "abc" are told apart by type, not by
    // hash.
    EXPECT_EQ(narrow->hash, wide->hash);
}

// Long texts are hashed on a sample of their bytes: step 2 from 32 bytes,
// 3 from 64. Texts differing only in an unsampled byte share the hash but
// still intern as two objects.
TEST_F(StringTest, LongTextsAreHashedOnASample)
{
    struct Case {
        size_t length;
        size_t changed;  // index of the one byte that differs
        bool sameHash;
    };
    // Traced from these cases: length 31 samples every byte; at 32 the sampled indices are 31, 29,
    // ..., 1, so 0 and 2 are skipped; at 64 they are 63, 60, ..., 3, so 0, 1 and 61 are skipped.
    const Case cases[] = {
        {31, 0, false}, {31, 30, false}, {32, 0, true}, {32, 1, false}, {32, 2, true},
        {64, 0, true},  {64, 1, true},   {64, 63, false}, {64, 60, false}, {64, 61, true},
    };
    for (const Case& c : cases) {
        std::string a(c.length, 'q');
        std::string b = a;
        b[c.changed] = 'z';
        EXPECT_EQ(luaS_hash(a.data(), a.size()) == luaS_hash(b.data(), b.size()), c.sameHash)
            << c.length << "/" << c.changed;
        EXPECT_NE(luaS_newlstr(L, a.data(), a.size()), luaS_newlstr(L, b.data(), b.size()));
        std::u16string wa(c.length, u'q');
        std::u16string wb = wa;
        wb[c.changed] = u'z';
        // The wide hash samples code units the same way, so each case expects the same answer for
        // both widths.
        EXPECT_EQ(luaS_whash(reinterpret_cast<const lua_WChar*>(wa.data()), wa.size()) ==
                      luaS_whash(reinterpret_cast<const lua_WChar*>(wb.data()), wb.size()),
                  c.sameHash);
    }
    // The seed is the length, then each sampled byte from the end.
    lu_hash h = 1;
    h ^= (h << 5) + (h >> 2) + 'a';
    EXPECT_EQ(luaS_hash("a", 1), h);
}

TEST_F(StringTest, StringTableDoublesWhenCrowded)
{
    stringtable* tb = &G(L)->strt;
    ls_nstr start = tb->nuse;
    std::vector<TString*> kept;
    for (int i = 0; i < 300; i++) {
        std::string s = "key" + std::to_string(i);
        kept.push_back(luaS_new(L, s.c_str()));
        EXPECT_LE(tb->nuse, tb->size);
    }
    EXPECT_EQ(tb->nuse, start + 300);
    EXPECT_GE(tb->size, 256);
    EXPECT_EQ(tb->size & (tb->size - 1), 0);
    // Finding each text again as the same pointer shows that the rehash during doubling kept every
    // string reachable.
    for (int i = 0; i < 300; i++) EXPECT_EQ(luaS_new(L, ("key" + std::to_string(i)).c_str()), kept[i]);
}

TEST_F(StringTest, FullUserdataSizesAreEvenAndBoxedPointersOdd)
{
    struct Case {
        size_t requested, stored;
    };
    // Odd requests are rounded up to the next even length (1 to 2, 5 to 6, 9 to 10), while 0 and 8
    // stay as they are.
    const Case cases[] = {{0, 0}, {1, 2}, {5, 6}, {8, 8}, {9, 10}};
    for (const Case& c : cases) {
        size_t before = G(L)->nblocks;
        Udata* u = luaS_newudata(L, c.requested);
        EXPECT_EQ(u->len, c.stored);
        EXPECT_FALSE(isboxedpointer(u));
        // The block count grows by the header plus the rounded length, e.g. sizeof(Udata) + 6 for
        // a request of 5.
        EXPECT_EQ(G(L)->nblocks - before, sizeof(Udata) + c.stored);
        EXPECT_EQ(u->metatable, hvalue(&G(L)->mt[LUA_TUSERDATA]));
        EXPECT_TRUE(u->marked & FINALIZEMARK);
    }
    int object = 0;
    Udata* boxed = luaS_newboxedpointer(L, &object);
    EXPECT_EQ(boxed->len, 1u);
    EXPECT_TRUE(isboxedpointer(boxed));
    void* stored;
    std::memcpy(&stored, getudata(boxed), sizeof(stored));
    EXPECT_EQ(stored, &object);
    // Collecting them frees exactly what was allocated (checked by the allocator).
    luaC_collectgarbage(L);
    // The collection frees the unreferenced userdata; afterwards the state's own count must equal
    // what the allocator sees live.
    EXPECT_EQ(G(L)->nblocks, alloc.live);
}

TEST_F(StringTest, AllocationFailuresRaiseTheRightErrors)
{
    // The text must not be interned yet, so that luaS_new has to allocate while the failure set by
    // FailIn is in force.
    alloc.FailIn(1);
    int status = Protect(L, [](lua_State* L1) { luaS_new(L1, "fresh text"); });
    alloc.Heal();
    EXPECT_EQ(status, LUA_ERRMEM);
    EXPECT_EQ(TopString(L), "not enough memory");
    L->top--;
    // A request of MAX_SIZET bytes is reported as a runtime error with its own message, unlike the
    // memory error above.
    status = Protect(L, [](lua_State* L1) { luaM_malloc(L1, MAX_SIZET); });
    EXPECT_EQ(status, LUA_ERRRUN);
    EXPECT_EQ(TopString(L), "memory allocation error: block too big");
    L->top--;
    EXPECT_EQ(G(L)->nblocks, alloc.live);
    // The state goes on working.
    EXPECT_EQ(luaS_new(L, "fresh text"), luaS_new(L, "fresh text"));
}

TEST_F(StringTest, VectorGrowthDoublesUpToTheLimit)
{
    struct Case {
        int size, limit;
        int expected;  // -1: error
    };
    // Traced: 0 grows to 4, 3 to 6 and 40 to 80 by doubling; 50 and 95 are capped at the limit
    // 100; from 97 or 100 growth fails with the message passed in.
    const Case cases[] = {{0, 100, 4}, {3, 100, 6}, {40, 100, 80}, {50, 100, 100}, {95, 100, 100}, {97, 100, -1}, {100, 100, -1}};
    for (const Case& c : cases) {
        int size = c.size;
        int* block = nullptr;
        if (size > 0) block = luaM_newvector<int>(L, static_cast<size_t>(size));
        int status = Protect(L, [&](lua_State* L1) {
            block = static_cast<int*>(luaM_growaux(L1, block, &size, sizeof(int), c.limit, "code size overflow"));
        });
        if (c.expected < 0) {
            EXPECT_EQ(status, LUA_ERRRUN) << c.size;
            EXPECT_EQ(TopString(L), "code size overflow");
            L->top--;
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(size, c.expected) << c.size;
        }
        luaM_freearray(L, block, static_cast<size_t>(size));
    }
}

} // namespace
