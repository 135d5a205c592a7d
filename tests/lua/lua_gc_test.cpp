/*
 * Exercises the collector of this Lua state through a fixture that builds each state on a
 * CountingAllocator, so that TearDown can check that closing leaves no live bytes and no
 * mismatched sizes. Values are kept reachable by storing them in the registry
 * (Keep/Drop/NewKeptTable). Survival is observed through a weak-keyed "observer" table, whose
 * entries vanish when their key table is collected. Finalisers reached through "__gc" metatables
 * record userdata ids in the shared gFinalized vector. The tests cover roots, weak modes, interned
 * strings, finaliser order and thresholds, shrinking, out-of-memory runs, upvalues of dead
 * threads, closing and protected native calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lua/lua_debug.h"
#include "lua/lua_func.h"
#include "lua/lua_gc.h"
#include "lua/lua_lexer.h"
#include "lua/lua_table.h"
#include "tests/lua/lua_test_support.h"

using namespace luatest;

namespace {

// Ids of the userdata whose finalisers ran, in order.
std::vector<int> gFinalized;
// Snapshot of GCthreshold and nblocks taken by the first finaliser that runs after gFinalized was
// cleared; FinalizersRunOnce... compares them to see which threshold the collector set before
// finalising.
lu_mem gThresholdSeen = 0;
lu_mem gBlocksSeen = 0;

// Finaliser body: reads the id that NewUdata copied into the first bytes of the payload and
// appends it, so a test can check both which userdata were finalised and in what order.
int RecordingFinalizer(lua_State* L)
{
    // The userdata being finalised is the first argument, at the frame base.
    Udata* u = uvalue(L->base);
    int id;
    std::memcpy(&id, getudata(u), sizeof(id));
    // Only the first call of a run records the state, so later finalisers, which may allocate, do
    // not overwrite the snapshot.
    if (gFinalized.empty()) {
        gThresholdSeen = G(L)->GCthreshold;
        gBlocksSeen = G(L)->nblocks;
    }
    gFinalized.push_back(id);
    return 0;
}

// Records like RecordingFinalizer and then raises a runtime error;
// ClosingRunsEveryFinalizerDespiteErrors uses it to show that one failing finaliser does not stop
// the rest.
int FailingFinalizer(lua_State* L)
{
    RecordingFinalizer(L);
    luaG_runerror(L, "finaliser failed");
}

// Every test gets a fresh state whose allocations are counted; comparing G(L)->nblocks with
// alloc.live checks the collector's own byte accounting.
class GCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gFinalized is shared by all tests, so it must start empty for order checks to hold.
        gFinalized.clear();
        L = lua_newstate(&CountingAllocator::Alloc, &alloc);
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override
    {
        // L is null when a test has already closed the state itself, which avoids a second close.
        if (L != nullptr) lua_close(L);
        EXPECT_EQ(alloc.live, 0u);
        EXPECT_FALSE(alloc.sizeMismatch);
    }

    // The registry is a table that the collector marks as a root, which is why Keep can anchor
    // values in it.
    Table* Registry() { return hvalue(registry(L)); }

    // Stores a value in the registry under a name, keeping it reachable.
    void Keep(const char* name, const TObject& v)
    {
        // Keys are interned strings, so Drop with the same name finds the same slot.
        TObject k = Str(L, name);
        setobj(luaH_set(L, Registry(), &k), &v);
    }
    // Setting the slot to nil removes the only reference Keep made, so the value becomes garbage
    // at the next collection unless it is reached otherwise.
    void Drop(const char* name)
    {
        TObject k = Str(L, name);
        setnilvalue(luaH_set(L, Registry(), &k));
    }

    // The new table is anchored before it is returned, so a collection during the test's later
    // steps cannot free it.
    Table* NewKeptTable(const char* name)
    {
        TObject v;
        sethvalue(&v, luaH_new(L, 0, 0));
        Keep(name, v);
        return hvalue(&v);
    }

    // Returns a kept table whose metatable carries "__mode" set to the given string, for example
    // "k" for weak keys or "kv" for both.
    Table* WeakTable(const char* name, const char* mode)
    {
        Table* t = NewKeptTable(name);
        Table* mt = luaH_new(L, 0, 0);
        // The metatable is not kept on its own; it stays reachable through t.
        t->metatable = mt;
        TObject k = Str(L, "__mode");
        TObject v = Str(L, mode);
        setobj(luaH_set(L, mt, &k), &v);
        return t;
    }

    // Builds a kept metatable whose "__gc" entry is a C closure with no upvalues running f;
    // userdata given this metatable are finalised by f.
    Table* FinalizerMeta(const char* name, lua_CFunction f)
    {
        Table* mt = NewKeptTable(name);
        Closure* c = luaF_newCclosure(L, 0);
        // luaF_newCclosure only allocates, so the function pointer is filled in here.
        static_cast<CClosure*>(c)->f = f;
        TObject k = Str(L, "__gc");
        TObject v;
        setclvalue(&v, c);
        setobj(luaH_set(L, mt, &k), &v);
        return mt;
    }

    // The userdata is not anchored: unless the caller stores it, it is garbage from the start.
    // size must be at least sizeof(int) to hold the id.
    Udata* NewUdata(int id, Table* mt, size_t size = 16)
    {
        Udata* u = luaS_newudata(L, size);
        std::memcpy(getudata(u), &id, sizeof(id));
        if (mt != nullptr) u->metatable = mt;
        return u;
    }

    // Counts the non-nil entries of t by iterating with luaH_next from a nil key, using the stack
    // slot at L->top as scratch without moving top.
    int Count(Table* t)
    {
        int n = 0;
        StkId slot = L->top;
        // luaH_next writes the next key and its value into slot and the slot after it, so two free
        // slots are needed.
        luaD_checkstack(L, 2);
        setnilvalue(slot);
        while (luaH_next(L, t, slot)) n++;
        return n;
    }

    CountingAllocator alloc;
    lua_State* L = nullptr;
};

TEST_F(GCTest, FreshStateHasItsMetatablesTablesAndFixedStrings)
{
    global_State* g = G(L);
    // A fresh state sets its first threshold to four times the bytes in use, and those bytes are
    // exactly what the allocator reports as live.
    EXPECT_EQ(g->GCthreshold, 4 * g->nblocks);
    EXPECT_EQ(g->nblocks, alloc.live);
    EXPECT_TRUE(ttisnil(&g->mt[0]));
    Table* dm = hvalue(defaultmeta(L));
    EXPECT_EQ(dm->metatable, dm);
    // Every tag from 1 up has its own distinct metatable, each of whose own metatable is the
    // default one; slot 0 stays nil.
    for (int tag = 1; tag < NUM_TAGS; tag++) {
        ASSERT_TRUE(ttistable(&g->mt[tag])) << tag;
        EXPECT_EQ(hvalue(&g->mt[tag])->metatable, dm) << tag;
        for (int other = 1; other < tag; other++) EXPECT_NE(hvalue(&g->mt[tag]), hvalue(&g->mt[other]));
    }
    Table* globals = hvalue(gt(L));
    EXPECT_EQ(globals->sizearray, 0);
    EXPECT_EQ(sizenode(globals), 16);
    EXPECT_EQ(Registry()->sizearray, 4);
    EXPECT_EQ(sizenode(Registry()), 16);
    EXPECT_GE(g->strt.size, MINSTRTABSIZE);  // 32 buckets, doubled as the fixed names arrive
    EXPECT_LE(g->strt.nuse, g->strt.size);
    // Initial stack and call-info sizes, and the first frame's base one slot above the stack
    // bottom.
    EXPECT_EQ(L->stacksize, 45);
    EXPECT_EQ(L->stack_last, L->stack + 39);
    EXPECT_EQ(L->size_ci, 8);
    EXPECT_EQ(L->base, L->stack + 1);
    EXPECT_EQ(L->ci->top, L->base + LUA_MINSTACK);
    struct Word {
        const char* text;
        int reserved;
    };
    // The reserved field is the keyword's position in the token list plus one, and 0 for an
    // ordinary name; reserved words are fixed and ordinary names are not.
    const Word words[] = {{"and", 1}, {"continue", 3}, {"while", 22}, {"elseif", 6}, {"name", 0}};
    for (const Word& w : words) {
        TString* ts = luaS_new(L, w.text);
        EXPECT_EQ(ts->reserved, w.reserved) << w.text;
        EXPECT_EQ(isfixed(ts), w.reserved != 0) << w.text;
    }
    // The memory error message and the metamethod names are fixed too, and tmname holds the same
    // interned strings that luaS_new returns.
    EXPECT_TRUE(isfixed(luaS_new(L, "not enough memory")));
    EXPECT_TRUE(isfixed(luaS_new(L, "__concat")));
    EXPECT_EQ(g->tmname[TM_CALL], luaS_new(L, "__call"));
}

// Every allocation of state creation may fail: the result is then null and
// nothing is left allocated.
TEST_F(GCTest, StateCreationThatRunsOutOfMemoryFreesEverything)
{
    // Makes the n-th allocation fail for n = 1, 2, ... until creation succeeds; each failed
    // attempt must return null with no live bytes, and success needs more than five allocations.
    for (long n = 1;; n++) {
        CountingAllocator a;
        a.FailIn(n);
        lua_State* s = lua_newstate(&CountingAllocator::Alloc, &a);
        EXPECT_FALSE(a.sizeMismatch) << n;
        if (s == nullptr) {
            EXPECT_EQ(a.live, 0u) << n;
            continue;
        }
        EXPECT_GT(n, 5);
        lua_close(s);
        EXPECT_EQ(a.live, 0u);
        break;
    }
}

TEST_F(GCTest, RootsKeepWhatTheyReachAndTheRestIsFreed)
{
    // The observer is weak in its keys, so its six entries count the observed tables that are
    // still alive.
    Table* observer = WeakTable("observer", "k");
    auto observe = [&](Table* t) {
        TObject k;
        sethvalue(&k, t);
        setbvalue(luaH_set(L, observer, &k), 1);
    };
    // Only in a per-type slot.
    Table* inSlot = luaH_new(L, 0, 0);
    // The per-type metatable slots are roots: a table only stored there survives.
    sethvalue(&G(L)->mt[LUA_TNUMBER], inSlot);
    observe(inSlot);
    // Only in the table of globals.
    Table* inGlobals = luaH_new(L, 0, 0);
    TObject v;
    sethvalue(&v, inGlobals);
    TObject k = Str(L, "g");
    setobj(luaH_set(L, hvalue(gt(L)), &k), &v);
    observe(inGlobals);
    // Only on the stack.
    Table* onStack = luaH_new(L, 0, 0);
    sethvalue(&v, onStack);
    Push(L, v);
    observe(onStack);
    // Only in the default metatable.
    Table* inDefault = luaH_new(L, 0, 0);
    sethvalue(&v, inDefault);
    k = Str(L, "x");
    setobj(luaH_set(L, hvalue(defaultmeta(L)), &k), &v);
    observe(inDefault);
    // Nowhere.
    observe(luaH_new(L, 0, 0));
    observe(luaH_new(L, 3, 2));
    // Six observed tables: four anchored in a root and two reachable from nowhere, so the
    // collection frees two.
    EXPECT_EQ(Count(observer), 6);
    luaC_collectgarbage(L);
    // Slot, globals, stack and default metatable each kept their table.
    EXPECT_EQ(Count(observer), 4);
    EXPECT_EQ(G(L)->nblocks, alloc.live);
    // Slots above the top are cleared, so a popped value goes too.
    L->top--;
    luaC_collectgarbage(L);
    EXPECT_EQ(Count(observer), 3);
}

TEST_F(GCTest, WeakTablesLoseUnreachedKeysAndValues)
{
    // Each case stores one key/value pair in its own weak table with the given mode and says
    // whether the entry survives a collection. Only fresh tables (kGarbage) are collectable here;
    // kKept tables are anchored in "kept", and strings, wide strings and numbers are never
    // removed. An empty or unknown mode acts as strong, and "vk" acts like "kv".
    enum Kind { kGarbage, kKept, kString, kWide, kNumber };
    struct Case {
        const char* mode;
        Kind key, value;
        bool stays;
    };
    const Case cases[] = {
        {"k", kGarbage, kNumber, false}, {"k", kKept, kGarbage, true},   {"k", kString, kGarbage, true},
        {"v", kNumber, kGarbage, false}, {"v", kGarbage, kKept, true},   {"v", kNumber, kWide, true},
        {"kv", kGarbage, kKept, false},  {"kv", kKept, kGarbage, false}, {"kv", kString, kString, true},
        {"", kGarbage, kGarbage, true},  {"x", kGarbage, kGarbage, true}, {"vk", kWide, kNumber, true},
    };
    // Holds the kKept tables, so they stay reachable from the registry.
    Table* kept = NewKeptTable("kept");
    int i = 0;
    for (const Case& c : cases) {
        std::string name = "weak" + std::to_string(i++);
        Table* t = WeakTable(name.c_str(), c.mode);
        auto make = [&](Kind kind, int salt) {
            TObject o;
            switch (kind) {
            case kGarbage:
                sethvalue(&o, luaH_new(L, 0, 0));
                break;
            case kKept: {
                sethvalue(&o, luaH_new(L, 0, 0));
                // The index is unique per case and role: i was already advanced for this case, so
                // case 1's key lands at 102 and its value at 202.
                setobj(luaH_setnum(L, kept, salt * 100 + i), &o);
                break;
            }
            case kString:
                o = Str(L, ("s" + std::to_string(salt)).c_str());
                break;
            case kWide:
                o = WStr(L, u"wide");
                break;
            case kNumber:
                setnvalue(&o, 5 + salt);
                break;
            }
            return o;
        };
        TObject key = make(c.key, 1);
        TObject value = make(c.value, 2);
        setobj(luaH_set(L, t, &key), &value);
        // Array-part values follow the value rule as well.
        if (c.key == kNumber) {
            // The value is also stored at integer key 1, next to the hash entry under 6 (5 plus
            // salt 1).
            setobj(luaH_setnum(L, t, 1), &value);
        }
    }
    luaC_collectgarbage(L);
    i = 0;
    for (const Case& c : cases) {
        std::string name = "weak" + std::to_string(i++);
        TObject k = Str(L, name.c_str());
        Table* t = hvalue(luaH_get(Registry(), &k));
        // Numeric-key cases hold two entries with the same value, so the count doubles: {"v",
        // kNumber, kGarbage} loses both and counts 0.
        int expected = c.stays ? 1 : 0;
        if (c.key == kNumber) expected *= 2;
        EXPECT_EQ(Count(t), expected) << c.mode << " " << c.key << " " << c.value;
    }
}

TEST_F(GCTest, UnreferencedWideStringsAreFreedLikeNarrowOnes)
{
    // Collecting first removes older garbage from strt.nuse, so the later counts change only by
    // what this test makes.
    luaC_collectgarbage(L);
    ls_nstr before = G(L)->strt.nuse;
    luaS_newlwstr(L, reinterpret_cast<const lua_WChar*>(u"temporary wide"), 14);
    luaS_new(L, "temporary narrow");
    TObject keptWide = WStr(L, u"kept wide");
    Push(L, keptWide);
    // Three new interned strings; only the wide one is referenced, from the stack, so the
    // collection frees the other two.
    EXPECT_EQ(G(L)->strt.nuse, before + 3);
    luaC_collectgarbage(L);
    EXPECT_EQ(G(L)->strt.nuse, before + 1);
    // Lengths are counted in UTF-16 units. Interning the same wide text again returns the
    // surviving object rather than a new one.
    EXPECT_EQ(luaS_newlwstr(L, reinterpret_cast<const lua_WChar*>(u"kept wide"), 9), tsvalue(&keptWide));
    EXPECT_EQ(G(L)->nblocks, alloc.live);
}

TEST_F(GCTest, FinalizersRunOnceNewestFirstAndTheMemoryGoesNextTime)
{
    // Userdata 1 to 3 are unreachable and have a finaliser, 4 is kept, and 5 has no metatable and
    // is simply freed.
    Table* mt = FinalizerMeta("gcmeta", RecordingFinalizer);
    NewUdata(1, mt, 64);
    NewUdata(2, mt, 64);
    NewUdata(3, mt, 64);
    TObject keptU;
    setuvalue(&keptU, NewUdata(4, mt, 64));
    Keep("u4", keptU);
    NewUdata(5, nullptr, 64);  // no finaliser
    luaC_collectgarbage(L);
    // Finalisers run newest first.
    EXPECT_EQ(gFinalized, (std::vector<int>{3, 2, 1}));
    // The threshold left out the memory that the finalised userdata still held.
    size_t dead = 3 * (sizeof(Udata) + 64);
    // During finalisation the threshold was twice the bytes in use minus the bytes still held by
    // the three finalised userdata; for example 100000 bytes in use and 300 held give 199700.
    EXPECT_EQ(gThresholdSeen, 2 * gBlocksSeen - dead);
    lu_mem afterFirst = G(L)->nblocks;
    gFinalized.clear();
    // A second collection frees those userdata without running their finalisers again, and sets
    // the threshold back to twice the bytes in use.
    luaC_collectgarbage(L);
    EXPECT_TRUE(gFinalized.empty());
    EXPECT_EQ(afterFirst - G(L)->nblocks, dead);
    EXPECT_EQ(G(L)->GCthreshold, 2 * G(L)->nblocks);
    // Once u4 is no longer in the registry its finaliser runs like the others.
    Drop("u4");
    luaC_collectgarbage(L);
    EXPECT_EQ(gFinalized, (std::vector<int>{4}));
}

TEST_F(GCTest, CollectionRunsWhenTheThresholdIsReached)
{
    Table* observer = WeakTable("observer", "k");
    TObject k;
    sethvalue(&k, luaH_new(L, 0, 0));
    setbvalue(luaH_set(L, observer, &k), 1);
    // Far below the threshold, luaC_checkGC does nothing and the observed table survives.
    G(L)->GCthreshold = G(L)->nblocks + 100000;
    luaC_checkGC(L);
    EXPECT_EQ(Count(observer), 1);
    // At the threshold it collects, and afterwards the threshold is twice the remaining bytes.
    G(L)->GCthreshold = G(L)->nblocks;
    luaC_checkGC(L);
    EXPECT_EQ(Count(observer), 0);
    EXPECT_EQ(G(L)->GCthreshold, 2 * G(L)->nblocks);
}

TEST_F(GCTest, CollectionShrinksWhatIsMostlyUnused)
{
    global_State* g = G(L);
    // 3000 unreferenced strings grow the string table to at least 4096 buckets; all of them are
    // garbage by the first collection.
    for (int i = 0; i < 3000; i++) luaS_new(L, ("garbage" + std::to_string(i)).c_str());
    int big = g->strt.size;
    EXPECT_GE(big, 4096);
    // Enlarges the shared buffer, a kept thread's stack and call-info array, and the main stack,
    // so that shrinking can be seen in each.
    luaZ_resizebuffer(L, &g->buff, 1000);
    lua_State* L1 = luaE_newthread(L);
    TObject th;
    setthvalue(&th, L1);
    Keep("thread", th);
    luaD_reallocstack(L1, 400);
    luaD_reallocCI(L1, 64);
    luaD_reallocstack(L, 300);

    // One collection halves each of them: 1000 to 500, 400 to 200, 64 to 32, 300 to 150, and the
    // string table to big/2.
    luaC_collectgarbage(L);
    EXPECT_EQ(g->strt.size, big / 2);
    EXPECT_EQ(g->buff.buffsize, 500u);
    EXPECT_EQ(L1->stacksize, 200);
    EXPECT_EQ(L1->size_ci, 32);
    EXPECT_EQ(L->stacksize, 150);
    // The stack's last usable slot is recomputed from the new size, leaving EXTRA_STACK spare
    // slots past it.
    EXPECT_EQ(L1->stack_last, L1->stack + 200 - 1 - EXTRA_STACK);

    // Ten more collections keep halving until each size reaches the lower bound the test expects:
    // the buffer reaches 62, the thread stack 50, the call-info array 16 and the main stack 75.
    for (int i = 0; i < 10; i++) luaC_collectgarbage(L);
    // Mirrors the string-table rule: halve while fewer than a quarter of the buckets are used and
    // more than 64 remain. For example, with 100 strings in use, 4096 goes down to 256.
    int expected = big;
    while (g->strt.nuse < expected / 4 && expected > 64) expected /= 2;
    EXPECT_EQ(g->strt.size, expected);
    EXPECT_LT(g->strt.size, big / 2);
    EXPECT_EQ(g->buff.buffsize, 62u);
    EXPECT_EQ(L1->stacksize, 50);
    EXPECT_EQ(L1->size_ci, 16);
    EXPECT_EQ(L->stacksize, 75);
    EXPECT_EQ(g->nblocks, alloc.live);
}

// A collection needs no memory: when none can be had it still frees the
// garbage and simply skips the shrinking.
TEST_F(GCTest, CollectionWorksWithoutAnyMemory)
{
    Table* observer = WeakTable("observer", "k");
    TObject k;
    sethvalue(&k, luaH_new(L, 0, 0));
    setbvalue(luaH_set(L, observer, &k), 1);
    for (int i = 0; i < 500; i++) luaS_new(L, ("garbage" + std::to_string(i)).c_str());
    luaZ_resizebuffer(L, &G(L)->buff, 1000);
    luaD_reallocstack(L, 300);
    int strtsize = G(L)->strt.size;
    // The allocator refuses requests during the whole collection and accepts them again after
    // Heal.
    alloc.FailIn(1, true);
    luaC_collectgarbage(L);
    alloc.Heal();
    EXPECT_EQ(Count(observer), 0);
    // Without memory the collection still freed the observed table, but kept the string table,
    // buffer and stack at their sizes.
    EXPECT_EQ(G(L)->strt.size, strtsize);
    EXPECT_EQ(G(L)->buff.buffsize, 1000u);
    EXPECT_EQ(L->stacksize, 300);
    EXPECT_EQ(G(L)->nblocks, alloc.live);
    luaC_collectgarbage(L);
    // With memory available again, the next collection does the skipped shrinking.
    EXPECT_EQ(G(L)->strt.size, strtsize / 2);
}

// A closure keeps the open upvalue of a thread that is collected: the
// upvalue is closed with its value, which survives.
TEST_F(GCTest, OpenUpvalueOfACollectedThreadKeepsItsValue)
{
    // The new thread is reachable only from L's stack while the upvalue is built.
    lua_State* L1 = luaE_newthread(L);
    TObject th;
    setthvalue(&th, L1);
    Push(L, th);  // reachable while it is set up
    Table* value = luaH_new(L1, 0, 0);
    TObject k = Str(L, "field");
    setnvalue(luaH_set(L1, value, &k), 42);
    // The table with field 42 lives only in a stack slot of L1, which the upvalue points at while
    // it is open.
    sethvalue(L1->top, value);
    incr_top(L1);
    // Asking again for the same slot returns the same open upvalue rather than a second one.
    UpVal* uv = luaF_findupval(L1, L1->top - 1);
    EXPECT_EQ(luaF_findupval(L1, L1->top - 1), uv);
    // A Lua closure on L with one upvalue slot, filled with uv, is the only thing besides the
    // dying thread that refers to the table.
    Closure* cl = luaF_newLclosure(L, 1, gt(L));
    lclupvals(static_cast<LClosure*>(cl))[0] = uv;
    TObject cv;
    setclvalue(&cv, cl);
    Keep("closure", cv);
    L->top--;  // the thread is no longer reachable
    luaC_collectgarbage(L);
    // Collecting the thread closed its upvalue: the table was copied into the upvalue itself and
    // stays reachable through the closure.
    ASSERT_FALSE(upisopen(uv));
    ASSERT_TRUE(ttistable(&uv->value));
    EXPECT_EQ(nvalue(luaH_get(hvalue(&uv->value), &k)), 42);
    EXPECT_EQ(G(L)->nblocks, alloc.live);
    // A further collection must not free the table now held by the closed upvalue.
    luaC_collectgarbage(L);
    EXPECT_EQ(nvalue(luaH_get(hvalue(&uv->value), &k)), 42);
    Drop("closure");
    luaC_collectgarbage(L);
    EXPECT_EQ(G(L)->nblocks, alloc.live);
}

TEST_F(GCTest, ClosingRunsEveryFinalizerDespiteErrors)
{
    // Userdata 1 and 4 are kept and 2 and 3 are garbage; the failing finaliser belongs to 2 and 4.
    Table* failing = FinalizerMeta("failing", FailingFinalizer);
    Table* recording = FinalizerMeta("recording", RecordingFinalizer);
    TObject u;
    setuvalue(&u, NewUdata(1, recording));
    Keep("u1", u);
    NewUdata(2, failing);
    NewUdata(3, recording);
    setuvalue(&u, NewUdata(4, failing));
    Keep("u4", u);
    lua_close(L);
    L = nullptr;
    // lua_close must run all four finalisers, kept or not, despite two of them raising errors;
    // order is not checked, hence the sort.
    std::vector<int> sorted = gFinalized;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4}));
}

// Raises "raised here 7", so the formatting of %s and %d is checked by the message.
int Raise(lua_State* L)
{
    luaG_runerror(L, "raised %s %d", "here", 7);
}

// Error handler: pushes a new message built from the error message on top and returns it, so the
// result replaces the original message.
int Handler(lua_State* L)
{
    luaO_pushfstring(L, "handled: %s", svalue(L->top - 1));
    return 1;
}

// Adds its first two arguments and returns one result.
int Add(lua_State* L)
{
    setnvalue(L->top, nvalue(L->base) + nvalue(L->base + 1));
    incr_top(L);
    return 1;
}

TEST_F(GCTest, NativeCallsAndProtectedErrors)
{
    // Three error paths: no handler, a working C handler, and a number in the handler slot, which
    // turns the error into LUA_ERRERR.
    struct Case {
        lua_CFunction handler;  // null: none; Raise as a handler is a failing one
        bool handlerIsFunction;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, true, LUA_ERRRUN, "raised here 7"},
        {Handler, true, LUA_ERRRUN, "handled: raised here 7"},
        {nullptr, false, LUA_ERRERR, "error in error handling"},
    };
    for (const Case& c : cases) {
        StkId base = L->top;
        ptrdiff_t ef = 0;
        // A handler slot is pushed for a function handler and for the non-function case. ef is
        // saved as a stack offset so a stack reallocation cannot invalidate it.
        if (c.handler != nullptr || !c.handlerIsFunction) {
            if (c.handlerIsFunction) {
                Closure* h = luaF_newCclosure(L, 0);
                static_cast<CClosure*>(h)->f = c.handler;
                setclvalue(L->top, h);
            } else {
                setnvalue(L->top, 1);
            }
            incr_top(L);
            ef = savestack(L, L->top - 1);
        }
        Closure* f = luaF_newCclosure(L, 0);
        static_cast<CClosure*>(f)->f = Raise;
        setclvalue(L->top, f);
        incr_top(L);
        // After the error, luaD_pcall must restore the call-info level and the C call depth.
        CallInfo* ci = L->ci;
        auto run = [](lua_State* L1, void*) { luaD_call(L1, L1->top - 1, 0); };
        // The function to call is on top; its offset is what the pcall restores top to on error.
        int status = luaD_pcall(L, run, nullptr, savestack(L, L->top - 1), ef);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(TopString(L), c.message);
        EXPECT_EQ(L->ci, ci);
        EXPECT_EQ(L->nCcalls, 0);
        // Discards the handler, the function and the message before the next case.
        L->top = base;
    }
    // A successful call leaves its results in place of the function.
    Closure* f = luaF_newCclosure(L, 0);
    static_cast<CClosure*>(f)->f = Add;
    setclvalue(L->top, f);
    setnvalue(L->top + 1, 2);
    setnvalue(L->top + 2, 3);
    L->top += 3;
    StkId func = L->top - 3;
    // Asks for two results while Add returns one, so the second is filled with nil and top ends
    // two past func.
    luaD_call(L, func, 2);
    EXPECT_EQ(L->top, func + 2);
    EXPECT_EQ(nvalue(func), 5);
    EXPECT_TRUE(ttisnil(func + 1));
    // Calling a value that is not a function without "__call" is a type error.
    L->top = func;
    setnvalue(L->top, 1);
    L->top++;
    // A number with no "__call" metamethod cannot be called, so the protected call fails with a
    // runtime error.
    int status = Protect(L, [](lua_State* L1) { luaD_call(L1, L1->top - 1, 0); });
    EXPECT_EQ(status, LUA_ERRRUN);
    EXPECT_EQ(TopString(L), "attempt to call a number value");
}

} // namespace
