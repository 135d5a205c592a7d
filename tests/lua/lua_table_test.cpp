/*
 * Drives the table code directly through the luaH_* calls and the handler cache through luaT_*,
 * each test on a fresh state whose every allocation goes through a CountingAllocator. Tables are
 * pushed on the stack as they are made so that a collection cannot free them mid-test. The tests
 * check key lookup, how the array and hash parts are sized, traversal order, and out-of-memory
 * during a resize. They also check the table-type metatable and the cache of absent handlers.
 * TearDown then requires that every allocated byte was freed with its own size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "lua/lua_gc.h"
#include "lua/lua_table.h"
#include "lua/lua_tm.h"
#include "tests/lua/lua_test_support.h"

using namespace luatest;

namespace {

class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every block the state asks for is recorded in alloc, which is what TearDown and the
        // nblocks checks compare against.
        L = lua_newstate(&CountingAllocator::Alloc, &alloc);
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override
    {
        // Closing frees everything, so any bytes still live afterwards were leaked, and a flagged
        // mismatch means some block was freed with a size other than the one it was allocated
        // with.
        lua_close(L);
        EXPECT_EQ(alloc.live, 0u);
        EXPECT_FALSE(alloc.sizeMismatch);
    }

    // Anchors a table on the stack so that collections keep it.
    Table* NewTable(int narray = 0, int lnhash = 0)
    {
        Table* t = luaH_new(L, narray, lnhash);
        TObject o;
        sethvalue(&o, t);
        Push(L, o);
        return t;
    }

    // luaH_set returns the value slot for k, making an entry if needed, and raises for a nil or
    // NaN key; storing nil this way leaves the key in place with a nil value, which traversal
    // skips.
    void Set(Table* t, const TObject& k, const TObject& v) { setobj(luaH_set(L, t, &k), &v); }

    // Entries seen by a full traversal, keyed by their printed key.
    int CountEntries(Table* t)
    {
        int n = 0;
        // luaH_next writes the found key into slot and its value into slot + 1, both above the top
        // and never pushed, so two slots of room are needed; a nil key starts the traversal.
        StkId slot = L->top;
        luaD_checkstack(L, 2);
        setnilvalue(slot);
        while (luaH_next(L, t, slot)) n++;
        return n;
    }

    // A value pointer from luaH_get that falls inside the array block means the key is held in the
    // array part rather than in a node.
    bool InArray(Table* t, const TObject* slot) { return slot >= t->array && slot < t->array + t->sizearray; }

    CountingAllocator alloc;
    lua_State* L = nullptr;
};

TEST_F(TableTest, KeysOfEveryKindStoreAndFindTheirValues)
{
    Table* t = NewTable();
    Table* other = NewTable();
    int dummy = 0;
    std::vector<TObject> keys;
    keys.push_back(Num(1));
    keys.push_back(Num(2.5));
    keys.push_back(Num(-7));
    keys.push_back(Num(0));
    keys.push_back(Num(1099511627776.0));  // 2^40: an integer beyond int
    keys.push_back(Num(16777217));         // 2^24 + 1
    keys.push_back(Str(L, "abc"));
    keys.push_back(Str(L, ""));
    keys.push_back(WStr(L, u"abc"));
    TObject b;
    setbvalue(&b, 1);
    keys.push_back(b);
    setbvalue(&b, 0);
    keys.push_back(b);
    TObject p;
    setpvalue(&p, &dummy);
    keys.push_back(p);
    TObject tk;
    sethvalue(&tk, other);
    keys.push_back(tk);
    // Key i gets the value 100 + i, so key 0 (index 3) holds 103, which the -0 lookup below
    // expects.
    for (size_t i = 0; i < keys.size(); i++) Set(t, keys[i], Num(100 + static_cast<double>(i)));
    for (size_t i = 0; i < keys.size(); i++) {
        const TObject* v = luaH_get(t, &keys[i]);
        ASSERT_TRUE(ttisnumber(v)) << "key " << i;
        EXPECT_EQ(nvalue(v), 100 + static_cast<double>(i)) << "key " << i;
    }
    EXPECT_EQ(CountEntries(t), static_cast<int>(keys.size()));
    // -0 is the key 0; an absent key finds the shared nil.
    TObject negzero = Num(-0.0);
    EXPECT_EQ(nvalue(luaH_get(t, &negzero)), 103);
    TObject absent = Num(3);
    // A missing key returns the address of the one shared nil object, not a fresh slot, so callers
    // can compare pointers.
    EXPECT_EQ(luaH_get(t, &absent), &luaO_nilobject);
    TObject nil;
    setnilvalue(&nil);
    // Reading with a nil key is allowed and finds nothing, while storing with one raises (see the
    // next test).
    EXPECT_EQ(luaH_get(t, &nil), &luaO_nilobject);
}

TEST_F(TableTest, NarrowAndWideStringsAreDifferentKeys)
{
    Table* t = NewTable();
    TObject narrow = Str(L, "abc");
    TObject wide = WStr(L, u"abc");
    // Equal hashes put both strings in the same chain, so only the type tells the narrow and wide
    // keys apart.
    EXPECT_EQ(tsvalue(&narrow)->hash, tsvalue(&wide)->hash);
    EXPECT_FALSE(luaO_rawequalObj(&narrow, &wide));
    Set(t, narrow, Num(1));
    EXPECT_EQ(luaH_get(t, &wide), &luaO_nilobject);
    Set(t, wide, Num(2));
    EXPECT_EQ(nvalue(luaH_get(t, &narrow)), 1);
    EXPECT_EQ(nvalue(luaH_get(t, &wide)), 2);
    EXPECT_EQ(nvalue(luaH_getwstr(t, tsvalue(&wide))), 2);
    // The narrow-string lookup does not find the wide key, even though it is given the very same
    // string object.
    EXPECT_EQ(luaH_getstr(t, tsvalue(&wide)), &luaO_nilobject);
    EXPECT_EQ(CountEntries(t), 2);
}

TEST_F(TableTest, NilAndNaNKeysAreRejected)
{
    struct Case {
        TObject key;
        const char* message;
    };
    TObject nil;
    setnilvalue(&nil);
    Case cases[] = {{nil, "table index is nil"}, {Num(std::nan("")), "table index is NaN"}};
    for (const Case& c : cases) {
        Table* t = NewTable();
        TObject key = c.key;
        // luaH_set raises instead of returning a slot; Protect catches the error and leaves its
        // message on the top of the stack.
        int status = Protect(L, [&](lua_State* L1) { luaH_set(L1, t, &key); });
        EXPECT_EQ(status, LUA_ERRRUN);
        EXPECT_EQ(TopString(L), c.message);
        // Pops the error message so each case starts from the same stack height.
        L->top--;
        // The rejected store must not have left an entry behind.
        EXPECT_EQ(luaH_get(t, &key), &luaO_nilobject);
    }
}

TEST_F(TableTest, PartsAreSizedByTheKeysTheyHold)
{
    struct Case {
        const char* what;
        std::vector<double> intKeys;
        int strings;
        int sizearray;
        int sizenode;  // 0: the shared empty node
    };
    // Worked sizes: in "mixed" keys 1..4 fill an array of 4 and the 5 strings need a power-of-two
    // hash of 8; in "sparse" only key 1 goes to the array, and 100, 200 and 300 need 4 nodes.
    const Case cases[] = {
        {"sequence 1..8 fills an array of 8", {1, 2, 3, 4, 5, 6, 7, 8}, 0, 8, 0},
        {"sequence 1..3: the new key is not counted for the array", {1, 2, 3}, 0, 2, 2},
        {"a lone large key stays in the hash part", {1000}, 0, 0, 2},
        {"keys 2^24 + 1 never go to the array", {16777217, 16777218, 16777219}, 0, 0, 4},
        {"sparse keys do not make an array", {1, 100, 200, 300}, 0, 1, 4},
        {"strings only", {}, 3, 0, 4},
        {"mixed", {1, 2, 3, 4}, 5, 4, 8},
    };
    for (const Case& c : cases) {
        Table* t = NewTable();
        for (double k : c.intKeys) Set(t, Num(k), Num(k * 2));
        for (int i = 0; i < c.strings; i++) Set(t, Str(L, ("s" + std::to_string(i)).c_str()), Num(i));
        EXPECT_EQ(t->sizearray, c.sizearray) << c.what;
        // A table with no hash part points at the state's dummy node, which this reports as size
        // 0.
        EXPECT_EQ(t->node == G(L)->dummynode ? 0 : sizenode(t), c.sizenode) << c.what;
        for (double k : c.intKeys) {
            TObject key = Num(k);
            EXPECT_EQ(nvalue(luaH_get(t, &key)), k * 2) << c.what;
            // Each key must sit in the array exactly when it is at most sizearray.
            EXPECT_EQ(InArray(t, luaH_get(t, &key)), k <= c.sizearray) << c.what;
        }
        EXPECT_EQ(CountEntries(t), static_cast<int>(c.intKeys.size()) + c.strings) << c.what;
    }
}

TEST_F(TableTest, NewTableTakesItsPresizes)
{
    // The second argument is a log size, so 5 asks for 2^5 = 32 nodes.
    Table* hinted = NewTable(0, 5);
    EXPECT_EQ(sizenode(hinted), 32);
    EXPECT_EQ(hinted->sizearray, 0);
    Table* array = NewTable(10, 0);
    EXPECT_EQ(array->sizearray, 10);
    EXPECT_EQ(array->node, G(L)->dummynode);
    // A new table starts with all eight cached "handler absent" bits set.
    EXPECT_EQ(array->flags, 0xFF);
    // A log size past MAXBITS is refused with a runtime error instead of an allocation.
    int status = Protect(L, [](lua_State* L1) { luaH_new(L1, 0, MAXBITS + 1); });
    EXPECT_EQ(status, LUA_ERRRUN);
    EXPECT_EQ(TopString(L), "table overflow");
    L->top--;
}

TEST_F(TableTest, TraversalVisitsArrayThenHashAndChecksItsKey)
{
    // Array of 4 and 2^2 = 4 nodes, so every later store fits without a rehash.
    Table* t = NewTable(4, 2);
    for (int i = 1; i <= 4; i++) Set(t, Num(i), Num(i));
    Set(t, Str(L, "x"), Num(10));
    Set(t, Num(0.5), Num(11));
    Set(t, Num(2), TObject{LUA_TNIL, {}});  // a nil slot is skipped
    std::vector<std::string> seen;
    StkId slot = L->top;
    luaD_checkstack(L, 2);
    setnilvalue(slot);
    while (luaH_next(L, t, slot)) {
        // to_string prints six decimals, so the first three characters give "1.0" for 1 and "0.5"
        // for 0.5.
        if (ttisnumber(slot))
            seen.push_back(std::to_string(nvalue(slot)).substr(0, 3));
        else
            seen.push_back(svalue(slot));
        // Clearing the current entry during traversal is allowed.
        setnilvalue(luaH_set(L, t, slot));
    }
    // Key 2 holds nil and is skipped, which leaves 1, 3 and 4 from the array, in order, followed
    // by "x" and 0.5 from the hash part in an order that is not fixed, hence the set compare.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "1.0");
    EXPECT_EQ(seen[1], "3.0");
    EXPECT_EQ(seen[2], "4.0");
    EXPECT_EQ(std::set<std::string>(seen.begin() + 3, seen.end()), (std::set<std::string>{"x", "0.5"}));

    // Continuing from a key the table never held is an error; top is raised past the key and value
    // slots so they are on the stack during the call.
    int status = Protect(L, [&](lua_State* L1) {
        StkId k = L1->top;
        setsvalue(k, luaS_new(L1, "absent"));
        L1->top += 2;
        luaH_next(L1, t, k);
    });
    EXPECT_EQ(status, LUA_ERRRUN);
    EXPECT_EQ(TopString(L), "invalid key for `next'");
}

// Inserting under an allocator that fails at the Nth request: every failure
// is the memory error and leaves every earlier entry in place, with the byte
// count in step with the allocator.
TEST_F(TableTest, ResizeThatRunsOutOfMemoryKeepsTheOldParts)
{
    // Each round fails a different allocation, from the 1st to the 12th asked for after setup.
    for (long n = 1; n <= 12; n++) {
        Table* t = NewTable();
        int inserted = 0;
        // 6 array keys plus "name": 7 entries before any failure.
        for (int i = 1; i <= 6; i++, inserted++) Set(t, Num(i), Num(i));
        Set(t, Str(L, "name"), Num(99));
        inserted++;
        alloc.FailIn(n);
        int status = Protect(L, [&](lua_State* L1) {
            for (int i = 0; i < 200; i++) {
                TObject k;
                // Even i give keys 100, 102, …; odd i give 8, 10, …. Each value equals its key,
                // and inserted counts only assignments that returned, so after the error it should
                // match the entries present.
                setnvalue(&k, i % 2 == 0 ? 100 + i : i + 7);
                setobj(luaH_set(L1, t, &k), &k);
                inserted++;
            }
        });
        // Stops failing before the checks, whose own allocations must succeed.
        alloc.Heal();
        EXPECT_EQ(status, LUA_ERRMEM) << "n=" << n;
        EXPECT_EQ(TopString(L), "not enough memory");
        L->top--;
        EXPECT_EQ(CountEntries(t), inserted) << "n=" << n;
        for (int i = 1; i <= 6; i++) EXPECT_EQ(nvalue(luaH_getnum(t, i)), i) << "n=" << n;
        TObject name = Str(L, "name");
        EXPECT_EQ(nvalue(luaH_get(t, &name)), 99);
        // The collector's byte count must match the allocator after the failed resize, so nothing
        // was counted twice or lost.
        EXPECT_EQ(G(L)->nblocks, alloc.live) << "n=" << n;
        // The table still grows once memory is back.
        for (int i = 200; i < 260; i++) Set(t, Num(i), Num(i));
        EXPECT_EQ(CountEntries(t), inserted + 60);
    }
}

// An array part that a rehash finds mostly empty shrinks: the keys of the
// slice it gives up move to the hash part. The new parts are had before
// anything changes, so running out of memory for either (the hash part is
// asked for first, then the smaller array) keeps the table whole.
TEST_F(TableTest, ShrinkingArrayMovesItsSurvivorsToTheHashPart)
{
    // 0 lets the insertion succeed; 1 and 2 fail the first and second allocation of the rehash it
    // causes.
    for (long failing : {0L, 1L, 2L}) {
        Table* t = NewTable();
        for (int i = 1; i <= 16; i++)
            Set(t, Num(i), Num(i * 10));
        ASSERT_EQ(t->sizearray, 16);
        TObject nil;
        setnilvalue(&nil);
        // Leaves only keys 1 and 16 in a 16-slot array.
        for (int i = 2; i <= 15; i++)
            Set(t, Num(i), nil);
        TObject name = Str(L, "name");
        if (failing > 0)
            alloc.FailIn(failing);
        // The table has no hash part, so storing a string key forces a rehash.
        int status = Protect(L, [&](lua_State*) { Set(t, name, Num(1)); });
        alloc.Heal();
        if (failing > 0) {
            EXPECT_EQ(status, LUA_ERRMEM) << failing;
            L->top--;
            // The failed rehash must leave the old 16-slot array and its two entries untouched.
            EXPECT_EQ(t->sizearray, 16) << failing;
            EXPECT_EQ(CountEntries(t), 2) << failing;
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(t->sizearray, 1);  // keys 1 and 16 fill no larger array to half
            EXPECT_FALSE(InArray(t, luaH_getnum(t, 16)));
            // Keys 1 and 16 plus "name".
            EXPECT_EQ(CountEntries(t), 3);
        }
        EXPECT_EQ(nvalue(luaH_getnum(t, 1)), 10) << failing;
        EXPECT_EQ(nvalue(luaH_getnum(t, 16)), 160) << failing;
        EXPECT_TRUE(ttisnil(luaH_getnum(t, 8))) << failing;
        EXPECT_EQ(G(L)->nblocks, alloc.live) << failing;
    }
}

TEST_F(TableTest, NewTablesTakeTheCurrentTableTypeMetatable)
{
    Table* before = NewTable();
    // The global metatable slot for tables, which luaH_new copies into each new table.
    Table* slot5 = hvalue(&G(L)->mt[LUA_TTABLE]);
    EXPECT_EQ(before->metatable, slot5);
    Table* replacement = NewTable();
    sethvalue(&G(L)->mt[LUA_TTABLE], replacement);
    Table* after = NewTable();
    EXPECT_EQ(after->metatable, replacement);
    // Replacing the global slot affects only tables made afterwards.
    EXPECT_EQ(before->metatable, slot5);
    TObject tv;
    sethvalue(&tv, after);
    EXPECT_EQ(luaT_getmetatable(L, &tv), replacement);
}

TEST_F(TableTest, HandlerAbsenceIsCachedUntilTheMetatableChanges)
{
    Table* mt = NewTable();
    // An empty metatable has no __index, and the lookup records that by setting the event's bit in
    // flags.
    EXPECT_EQ(luaT_fasttm(L, mt, TM_INDEX), nullptr);
    EXPECT_TRUE(mt->flags & (1u << TM_INDEX));
    Set(mt, Str(L, "__index"), Num(5));
    // Any store through luaH_set clears every cached bit, so the new handler is seen.
    EXPECT_EQ(mt->flags, 0);
    const TObject* tm = luaT_fasttm(L, mt, TM_INDEX);
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(nvalue(tm), 5);
    // Events past the eighth are looked up every time.
    EXPECT_EQ(luaT_fasttm(L, mt, TM_CALL), nullptr);
    // After the failed TM_CALL lookup, no bit from 7 up is set.
    EXPECT_EQ(mt->flags & ~0x7Fu, 0u);
}

TEST_F(TableTest, HandlersOfNonTableValuesAreTheirTypeSlot)
{
    TObject number = Num(3);
    TObject boolean;
    setbvalue(&boolean, 1);
    TObject nil;
    setnilvalue(&nil);
    TObject wide = WStr(L, u"x");
    // For a non-table value the result is the slot for its type in G(L)->mt, whatever the event.
    EXPECT_EQ(luaT_gettmbyobj(L, &number, TM_ADD), &G(L)->mt[LUA_TNUMBER]);
    EXPECT_EQ(luaT_gettmbyobj(L, &wide, TM_INDEX), &G(L)->mt[LUA_TWSTRING]);
    EXPECT_TRUE(ttisnil(luaT_gettmbyobj(L, &nil, TM_INDEX)));
    EXPECT_EQ(luaT_getmetatable(L, &nil), nullptr);
    // Numbers and booleans each read their own type slot.
    EXPECT_NE(luaT_getmetatable(L, &number), luaT_getmetatable(L, &boolean));
    // A table's handler is the raw field of its metatable.
    Table* t = NewTable();
    Table* mt = NewTable();
    // Set directly, with no copy from the global slot.
    t->metatable = mt;
    Set(mt, Str(L, "__add"), Num(7));
    TObject tv;
    sethvalue(&tv, t);
    EXPECT_EQ(nvalue(luaT_gettmbyobj(L, &tv, TM_ADD)), 7);
    EXPECT_TRUE(ttisnil(luaT_gettmbyobj(L, &tv, TM_SUB)));
}

} // namespace
