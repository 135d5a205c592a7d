#include "lua/lua_vm.h"

#include <cstdint>
#include <cstring>

#include "lua/lua_debug.h"
#include "lua/lua_do.h"
#include "lua/lua_func.h"
#include "lua/lua_gc.h"
#include "lua/lua_opcodes.h"
#include "lua/lua_state.h"
#include "lua/lua_string.h"
#include "lua/lua_table.h"
#include "lua/lua_tm.h"

namespace {

// Table size hints of NEWTABLE are cut to these, whatever a chunk asks for:
// a hint only presizes, the table still grows as needed.
constexpr int MAXHINTARRAY = 1 << 18;
constexpr int MAXHINTLOGHASH = 18;

// Concatenations of this many bytes or units and more raise "string size overflow".
constexpr size_t kMaxConcat = 4294967294u;

// Calls f(p1, p2) and leaves its first result at L->top (not counted).
void CallTMres(lua_State* L, const TObject* f, const TObject* p1, const TObject* p2)
{
    setobj(L->top, f);
    setobj(L->top + 1, p1);
    setobj(L->top + 2, p2);
    luaD_checkstack(L, 3);  // only now: growing would move p1 and p2
    L->top += 3;
    luaD_call(L, L->top - 3, 1);
    L->top--;
}

// Calls f(p1, p2, p3) without results.
void CallTM(lua_State* L, const TObject* f, const TObject* p1, const TObject* p2, const TObject* p3)
{
    setobj(L->top, f);
    setobj(L->top + 1, p1);
    setobj(L->top + 2, p2);
    setobj(L->top + 3, p3);
    luaD_checkstack(L, 4);
    L->top += 4;
    luaD_call(L, L->top - 4, 0);
}

// Calls the handler of a binary event with p1 and p2 and stores its result
// in res. The handler is the left operand's, or the right one's when the
// left operand has none that is a function. Returns false when neither has one.
bool CallBinTM(lua_State* L, const TObject* p1, const TObject* p2, StkId res, TMS event)
{
    const TObject* tm = luaT_gettmbyobj(L, p1, event);
    if (!ttisfunction(tm)) tm = luaT_gettmbyobj(L, p2, event);
    if (!ttisfunction(tm)) return false;
    ptrdiff_t result = savestack(L, res);
    CallTMres(L, tm, p1, p2);
    res = restorestack(L, result);
    setobj(res, L->top);
    return true;
}

// The "__eq" handler common to two metatables, or null.
const TObject* GetCompTM(lua_State* L, Table* mt1, Table* mt2, TMS event)
{
    const TObject* tm1 = luaT_fasttm(L, mt1, event);
    if (tm1 == nullptr || !ttisfunction(tm1)) return nullptr;
    if (mt1 == mt2) return tm1;
    const TObject* tm2 = luaT_fasttm(L, mt2, event);
    if (tm2 == nullptr || !luaO_rawequalObj(tm1, tm2)) return nullptr;
    return tm1;
}

// The result of the order handler of two operands: 0 or 1, or -1 when there
// is none. A handler that is not a function counts as absent (so the per-type
// tables of numbers, booleans and the like never take part); when only one
// operand has a handler that one is used, when both have one it must be the
// same.
int CallOrderTM(lua_State* L, const TObject* p1, const TObject* p2, TMS event)
{
    const TObject* tm1 = luaT_gettmbyobj(L, p1, event);
    const TObject* tm2 = luaT_gettmbyobj(L, p2, event);
    bool f1 = ttisfunction(tm1);
    bool f2 = ttisfunction(tm2);
    if (!f1 && !f2) return -1;
    if (f1 && f2 && !luaO_rawequalObj(tm1, tm2)) return -1;
    CallTMres(L, f1 ? tm1 : tm2, p1, p2);
    return !l_isfalse(L->top);
}

// The 32-bit operand of a bit operator: the number truncated toward zero to
// a 64-bit integer, its low 32 bits; 0 outside the 64-bit range and for NaN.
uint32_t ToBits(lua_Number d)
{
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d)));
}

// ADD, SUB, MUL, DIV and POW when an operand is not a number.
void Arith(lua_State* L, StkId ra, const TObject* rb, const TObject* rc, TMS op)
{
    TObject tempb, tempc;
    const TObject* b = luaV_tonumber(rb, &tempb);
    const TObject* c = b != nullptr ? luaV_tonumber(rc, &tempc) : nullptr;
    if (b == nullptr || c == nullptr) {
        if (!CallBinTM(L, rb, rc, ra, op)) luaG_aritherror(L, rb, rc);
        return;
    }
    switch (op) {
    case TM_ADD:
        setnvalue(ra, nvalue(b) + nvalue(c));
        break;
    case TM_SUB:
        setnvalue(ra, nvalue(b) - nvalue(c));
        break;
    case TM_MUL:
        setnvalue(ra, nvalue(b) * nvalue(c));
        break;
    case TM_DIV:
        setnvalue(ra, nvalue(b) / nvalue(c));
        break;
    default: {
        // ^ of operands that convert to numbers but are not both numbers:
        // the global "__pow" function computes it.
        const TObject* f = &luaO_nilobject;
        if (ttistable(gt(L))) f = luaH_getstr(hvalue(gt(L)), G(L)->tmname[TM_POW]);
        if (!ttisfunction(f)) luaG_runerror(L, "`__pow' (`^' operator) is not a function");
        ptrdiff_t res = savestack(L, ra);
        CallTMres(L, f, b, c);
        ra = restorestack(L, res);
        setobj(ra, L->top);
        break;
    }
    }
}

// Converts an operand of a concatenation in place to the piece kind of the
// operation (numbers become text); false when it is no such piece.
bool ToPiece(lua_State* L, StkId o, bool wide)
{
    if (wide) return ttiswstring(o) || luaV_towstring(L, o);
    return ttisstring(o) || luaV_tostring(L, o);
}

// Size of a NEWTABLE array hint, decoded without overflow and cut.
int HintArraySize(int b)
{
    int e = b >> 3;
    int m = b & 7;
    if (e > 18) return MAXHINTARRAY;
    int n = m << e;
    return n > MAXHINTARRAY ? MAXHINTARRAY : n;
}

inline TObject* RKValue(StkId base, TObject* k, int x)
{
    return ISK(x) ? k + (x - MAXSTACK) : base + x;
}

// Whether a table's metatable is known to have no handler for an event (the
// absence cached in its flags byte; an uncached answer takes the slow path,
// which caches it).
inline bool NoHandler(const Table* h, TMS event)
{
    return h->metatable == nullptr || (h->metatable->flags & (1u << event)) != 0;
}

// The slot that an assignment stores into without consulting "__newindex":
// an existing non-nil entry, or an existing empty one when the metatable has
// no such handler. Null otherwise (a new key, or a handler to consult). As
// every store into a table does, it forgets the table's cached handler
// absences.
inline TObject* StoreSlot(Table* h, const TObject* slot)
{
    if (ttisnil(slot) && (slot == &luaO_nilobject || !NoHandler(h, TM_NEWINDEX)))
        return nullptr;
    h->flags = 0;
    return const_cast<TObject*>(slot);
}

// The instruction after a test (EQ, LT, LE): the jump that follows the test
// is taken when the result matches the test's A field, else skipped.
inline const Instruction* AfterTest(const Instruction* pc, Instruction i, int res)
{
    return res != GETARG_A(i) ? pc + 1 : pc + GETARG_sBx(*pc) + 1;
}

// t[key] when t is a table that answers without a handler: the key is
// there, or the metatable is known to have no "__index". Null otherwise.
inline const TObject* FastGet(const TObject* t, const TObject* key)
{
    if (!ttistable(t))
        return nullptr;
    Table* h = hvalue(t);
    const TObject* v = luaH_get(h, key);
    return (!ttisnil(v) || NoHandler(h, TM_INDEX)) ? v : nullptr;
}

// The slot for t[key] = v when t is a table that takes it without a handler:
// an existing entry (see StoreSlot), or a new one when the metatable is known
// to have no "__newindex". Null otherwise. A new key may raise "table index
// is nil" or "is NaN", so the position pc is saved before one is made.
inline TObject* FastSet(lua_State* L, const Instruction* pc, const TObject* t, const TObject* key)
{
    if (!ttistable(t))
        return nullptr;
    Table* h = hvalue(t);
    const TObject* slot = luaH_get(h, key);
    if (TObject* stored = StoreSlot(h, slot))
        return stored;
    if (slot == &luaO_nilobject && NoHandler(h, TM_NEWINDEX)) {
        L->ci->savedpc = pc;
        return luaH_newkey(L, h, key);
    }
    return nullptr;
}

// Makes the control value, the limit and the step of a numeric "for" numbers
// (the limit and the step are converted in place), or raises the error.
void ForLoopNumbers(lua_State* L, StkId ra)
{
    if (!ttisnumber(ra))
        luaG_runerror(L, "`for' initial value must be a number");
    TObject temp;
    const TObject* plimit = luaV_tonumber(ra + 1, &temp);
    if (plimit == nullptr)
        luaG_runerror(L, "`for' limit must be a number");
    setobj(ra + 1, plimit);
    const TObject* pstep = luaV_tonumber(ra + 2, &temp);
    if (pstep == nullptr)
        luaG_runerror(L, "`for' step must be a number");
    setobj(ra + 2, pstep);
}

// Whether an open upvalue refers to a slot at or above level (the list runs
// from the highest slot down).
inline bool HasOpenUpvalues(lua_State* L, StkId level)
{
    return L->openupval != nullptr && static_cast<UpVal*>(L->openupval)->v >= level;
}

} // namespace

const TObject* luaV_tonumber(const TObject* obj, TObject* n)
{
    lua_Number num;
    if (ttisnumber(obj)) return obj;
    if (ttisstring(obj) && luaO_str2d(svalue(obj), &num)) {
        setnvalue(n, num);
        return n;
    }
    if (ttiswstring(obj) && luaO_wstr2d(getwstr(tsvalue(obj)), tsvalue(obj)->len, &num)) {
        setnvalue(n, num);
        return n;
    }
    return nullptr;
}

int luaV_tostring(lua_State* L, StkId obj)
{
    if (!ttisnumber(obj)) return 0;
    char s[LUAI_MAXNUMBER2STR];
    int len = luaO_number2str(nvalue(obj), s);
    setsvalue(obj, luaS_newlstr(L, s, static_cast<size_t>(len)));
    return 1;
}

int luaV_towstring(lua_State* L, StkId obj)
{
    if (!ttisnumber(obj)) return 0;
    char s[LUAI_MAXNUMBER2STR];
    int len = luaO_number2str(nvalue(obj), s);
    lua_WChar units[LUAI_MAXNUMBER2STR];
    for (int i = 0; i < len; i++) units[i] = static_cast<unsigned char>(s[i]);
    setwsvalue(obj, luaS_newlwstr(L, units, static_cast<size_t>(len)));
    return 1;
}

void luaV_gettable(lua_State* L, const TObject* t, const TObject* key, StkId val)
{
    TObject mtholder;  // a metatable indexed in place of a value without handler
    for (int loop = 0; loop <= MAXTAGLOOP; loop++) {
        const TObject* tm;
        if (ttistable(t)) {
            Table* h = hvalue(t);
            const TObject* res = luaH_get(h, key);
            if (!ttisnil(res)) {
                setobj(val, res);
                return;
            }
            tm = luaT_fasttm(L, h->metatable, TM_INDEX);
            if (tm == nullptr) {
                setnilvalue(val);
                return;
            }
        } else {
            tm = luaT_gettmbyobj(L, t, TM_INDEX);
            if (ttisnil(tm)) {
                // No handler: a userdata's fields live in its metatable.
                Table* mt = luaT_getmetatable(L, t);
                if (mt == nullptr) luaG_typeerror(L, t, "index");
                sethvalue(&mtholder, mt);
                tm = &mtholder;
            }
        }
        if (ttisfunction(tm)) {
            ptrdiff_t result = savestack(L, val);
            CallTMres(L, tm, t, key);
            val = restorestack(L, result);
            setobj(val, L->top);
            return;
        }
        t = tm;  // index the handler in turn
    }
    luaG_runerror(L, "loop in gettable");
}

void luaV_settable(lua_State* L, const TObject* t, const TObject* key, const TObject* val)
{
    for (int loop = 0; loop <= MAXTAGLOOP; loop++) {
        const TObject* tm;
        if (ttistable(t)) {
            Table* h = hvalue(t);
            TObject* oldval = luaH_set(L, h, key);
            if (!ttisnil(oldval) || (tm = luaT_fasttm(L, h->metatable, TM_NEWINDEX)) == nullptr) {
                setobj(oldval, val);
                return;
            }
        } else {
            tm = luaT_gettmbyobj(L, t, TM_NEWINDEX);
            if (ttisnil(tm)) luaG_typeerror(L, t, "index");
        }
        if (ttisfunction(tm)) {
            CallTM(L, tm, t, key, val);
            return;
        }
        t = tm;  // assign to the handler in turn
    }
    luaG_runerror(L, "loop in settable");
}

int luaV_equalval(lua_State* L, const TObject* t1, const TObject* t2)
{
    const TObject* tm;
    switch (ttype(t1)) {
    case LUA_TNIL:
        return 1;
    case LUA_TNUMBER:
        return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN:
        return bvalue(t1) == bvalue(t2);
    case LUA_TLIGHTUSERDATA:
        return pvalue(t1) == pvalue(t2);
    case LUA_TUSERDATA:
        if (uvalue(t1) == uvalue(t2)) return 1;
        tm = GetCompTM(L, uvalue(t1)->metatable, uvalue(t2)->metatable, TM_EQ);
        break;
    case LUA_TTABLE:
        if (hvalue(t1) == hvalue(t2)) return 1;
        tm = GetCompTM(L, hvalue(t1)->metatable, hvalue(t2)->metatable, TM_EQ);
        break;
    default:
        return gcvalue(t1) == gcvalue(t2);
    }
    if (tm == nullptr) return 0;
    CallTMres(L, tm, t1, t2);
    return !l_isfalse(L->top);
}

int luaV_strcmp(const TString* ls, const TString* rs)
{
    if (ls == rs)
        return 0;  // interned: the same object is the same text
    const char* l = getstr(ls);
    size_t ll = ls->len;
    const char* r = getstr(rs);
    size_t lr = rs->len;
    for (;;) {
        int temp = std::strcoll(l, r);
        if (temp != 0)
            return temp;
        size_t len = std::strlen(l);  // both segments are equal up to here
        if (len == lr)
            return (len == ll) ? 0 : 1;
        if (len == ll)
            return -1;
        len++;  // skip the zero byte
        l += len;
        ll -= len;
        r += len;
        lr -= len;
    }
}

int luaV_lessthan(lua_State* L, const TObject* l, const TObject* r)
{
    if (ttype(l) == ttype(r)) {
        if (ttisnumber(l)) return nvalue(l) < nvalue(r);
        if (ttisstring(l))
            return luaV_strcmp(tsvalue(l), tsvalue(r)) < 0;
    }
    int res = CallOrderTM(L, l, r, TM_LT);
    if (res != -1) return res;
    luaG_ordererror(L, l, r);
}

int luaV_lessequal(lua_State* L, const TObject* l, const TObject* r)
{
    if (ttype(l) == ttype(r)) {
        if (ttisnumber(l)) return nvalue(l) <= nvalue(r);
        if (ttisstring(l))
            return luaV_strcmp(tsvalue(l), tsvalue(r)) <= 0;
    }
    int res = CallOrderTM(L, l, r, TM_LE);
    if (res != -1) return res;
    res = CallOrderTM(L, r, l, TM_LT);  // a <= b is not (b < a)
    if (res != -1) return !res;
    luaG_ordererror(L, l, r);
}

namespace {

// Joins the total values that end at base[last] into wide text (see luaV_concat).
void ConcatWide(lua_State* L, int total, int last)
{
    do {
        StkId top = L->base + last + 1;
        int n = 2;  // operands handled in this pass
        if (!ToPiece(L, top - 2, true) || !ToPiece(L, top - 1, true)) {
            if (!CallBinTM(L, top - 2, top - 1, top - 2, TM_CONCAT))
                luaG_concaterror(L, top - 2, top - 1, true);
        } else if (tsvalue(top - 1)->len > 0) {  // an empty right operand changes nothing
            // Join as many consecutive pieces as possible at once.
            size_t tl = tsvalue(top - 1)->len + tsvalue(top - 2)->len;
            while (n < total && ToPiece(L, top - n - 1, true)) {
                tl += tsvalue(top - n - 1)->len;
                n++;
            }
            if (tl >= kMaxConcat)
                luaG_runerror(L, "string size overflow");
            char* buffer = luaZ_openspace(L, &G(L)->buff, tl * sizeof(lua_WChar));
            size_t pos = 0;
            for (int i = n; i > 0; i--) {
                const TString* s = tsvalue(top - i);
                std::memcpy(buffer + pos * sizeof(lua_WChar), getstr(s), s->len * sizeof(lua_WChar));
                pos += s->len;
            }
            setwsvalue(top - n, luaS_newlwstr(L, reinterpret_cast<const lua_WChar*>(buffer), tl));
        }
        total -= n - 1;  // n operands became one
        last -= n - 1;
    } while (total > 1);
}

// A narrow string or a number: an operand that narrow concatenation takes.
inline bool IsNarrowPiece(const TObject* o)
{
    return ttisstring(o) || ttisnumber(o);
}

}  // namespace

void luaV_concat(lua_State* L, int total, int last)
{
    // The last string among the operands decides: a wide one makes the
    // whole concatenation wide.
    for (int i = 0; i < total; i++) {
        const TObject* o = L->base + last - i;
        if (ttisstring(o))
            break;
        if (ttiswstring(o)) {
            ConcatWide(L, total, last);
            return;
        }
    }
    // Narrow: numbers among the joined pieces are written as text straight
    // into the buffer, without a string object of their own. Where an
    // operand must become a value of its own (the left operand of a handler
    // call, a result), it is converted in its slot as before.
    do {
        StkId top = L->base + last + 1;
        int n = 2;  // operands handled in this pass
        if (!IsNarrowPiece(top - 2) || !IsNarrowPiece(top - 1)) {
            if (IsNarrowPiece(top - 2))
                luaV_tostring(L, top - 2);  // the handler sees the left operand as text
            if (!CallBinTM(L, top - 2, top - 1, top - 2, TM_CONCAT))
                luaG_concaterror(L, top - 2, top - 1, false);
        } else if (ttisstring(top - 1) && tsvalue(top - 1)->len == 0) {
            luaV_tostring(L, top - 2);  // an empty right operand changes nothing
        } else {
            // Join as many consecutive pieces as possible at once; a number
            // takes at most LUAI_MAXNUMBER2STR bytes, its zero included.
            size_t room = 0;
            while (n < total && IsNarrowPiece(top - n - 1))
                n++;
            for (int i = n; i > 0; i--)
                room += ttisstring(top - i) ? tsvalue(top - i)->len : LUAI_MAXNUMBER2STR;
            if (room >= kMaxConcat) {
                // Near the size limit: the exact length decides.
                size_t tl = 0;
                for (int i = n; i > 0; i--) {
                    luaV_tostring(L, top - i);
                    tl += tsvalue(top - i)->len;
                }
                if (tl >= kMaxConcat)
                    luaG_runerror(L, "string size overflow");
                room = tl + 1;
            }
            char* buffer = luaZ_openspace(L, &G(L)->buff, room);
            size_t pos = 0;
            for (int i = n; i > 0; i--) {
                const TObject* o = top - i;
                if (ttisstring(o)) {
                    const TString* s = tsvalue(o);
                    std::memcpy(buffer + pos, getstr(s), s->len);
                    pos += s->len;
                } else {
                    pos += static_cast<size_t>(luaO_number2str(nvalue(o), buffer + pos));
                }
            }
            setsvalue(top - n, luaS_newlstr(L, buffer, pos));
        }
        total -= n - 1;  // n operands became one
        last -= n - 1;
    } while (total > 1);
}

// The dispatch of the execution loop: with GCC and Clang every handler ends
// in its own indirect jump through a table of label addresses (one branch
// per opcode pair for the predictor to learn, no bounds test); elsewhere a
// plain switch.
#if defined(__GNUC__)
#define LUAV_THREADED 1
#else
#define LUAV_THREADED 0
#endif

// clang-format off
#if LUAV_THREADED
#define vmdispatch(o) goto* kDispatch[o];
#define vmcase(op) L_##op:
#define vmdefault L_BADOP:
#define vmnext()                                 \
    do {                                         \
        i = *pc++;                               \
        base = L->base;                          \
        ra = base + GETARG_A(i);                 \
        goto* kDispatch[GET_OPCODE(i)];          \
    } while (0)
// After a handler that cannot have moved the stack (no call, no collection,
// no growth): the base is still the one loaded.
#define vmnextsamebase()                         \
    do {                                         \
        i = *pc++;                               \
        ra = base + GETARG_A(i);                 \
        goto* kDispatch[GET_OPCODE(i)];          \
    } while (0)
#else
#define vmdispatch(o) switch (o)
#define vmcase(op) case op:
#define vmdefault default:
#define vmnext() continue
#define vmnextsamebase() continue
#endif

// The four arithmetic operators: two numbers directly, anything else through
// Arith (conversions and handlers).
#define vmarith(op, event)                               \
    {                                                    \
        TObject* rb = RKValue(base, k, GETARG_B(i));     \
        TObject* rc = RKValue(base, k, GETARG_C(i));     \
        if (ttisnumber(rb) && ttisnumber(rc)) {          \
            setnvalue(ra, nvalue(rb) op nvalue(rc));     \
            vmnextsamebase();                            \
        }                                                \
        savepc();                                        \
        Arith(L, ra, rb, rc, event);                     \
        vmnext();                                        \
    }

// The order operators: two numbers or two strings directly, anything else
// through the handlers.
#define vmorder(op, compare)                                             \
    {                                                                    \
        TObject* rb = RKValue(base, k, GETARG_B(i));                     \
        TObject* rc = RKValue(base, k, GETARG_C(i));                     \
        int res;                                                         \
        if (ttisnumber(rb) && ttisnumber(rc)) {                          \
            pc = AfterTest(pc, i, nvalue(rb) op nvalue(rc));             \
            vmnextsamebase();                                            \
        }                                                                \
        if (ttisstring(rb) && ttisstring(rc)) {                          \
            res = luaV_strcmp(tsvalue(rb), tsvalue(rc)) op 0;            \
        } else {                                                         \
            savepc();                                                    \
            res = compare(L, rb, rc);                                    \
        }                                                                \
        pc = AfterTest(pc, i, res);                                      \
        vmnext();                                                        \
    }
// clang-format on

#define savepc() (L->ci->savedpc = pc)

StkId luaV_execute(lua_State* L)
{
#if LUAV_THREADED
    static const void* const kDispatch[1 << SIZE_OP] = {
        &&L_OP_MOVE, &&L_OP_LOADK, &&L_OP_LOADBOOL, &&L_OP_LOADNIL, &&L_OP_GETUPVAL, &&L_OP_GETGLOBAL, &&L_OP_GETTABLE,
        &&L_OP_SETGLOBAL, &&L_OP_SETUPVAL, &&L_OP_SETTABLE, &&L_OP_NEWTABLE, &&L_OP_SELF, &&L_OP_ADD, &&L_OP_SUB,
        &&L_OP_MUL, &&L_OP_DIV, &&L_OP_BAND, &&L_OP_BOR, &&L_OP_SHL, &&L_OP_SHR, &&L_OP_POW, &&L_OP_UNM, &&L_OP_NOT,
        &&L_OP_CONCAT, &&L_OP_JMP, &&L_OP_EQ, &&L_OP_LT, &&L_OP_LE, &&L_OP_TEST, &&L_OP_CALL, &&L_OP_TAILCALL,
        &&L_OP_RETURN, &&L_OP_FORLOOP, &&L_OP_TFORLOOP, &&L_OP_TFORPREP, &&L_OP_SETLIST, &&L_OP_SETLISTO, &&L_OP_CLOSE,
        &&L_OP_CLOSURE,
        // opcodes 39 to 63 do not exist
        &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP,
        &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP,
        &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP, &&L_BADOP};
    static_assert(OP_CLOSURE == 38, "the dispatch table lists every opcode in order");
#endif
    LClosure* cl;
    TObject* k;
    const Instruction* pc;
    Instruction i;
    StkId base;
    StkId ra;
reentry:  // a Lua function starts, or one that called another continues
    L->ci->state = CI_HASFRAME | CI_SAVEDPC;
    pc = L->ci->savedpc;
    cl = static_cast<LClosure*>(clvalue(L->base - 1));
    k = cl->p->k;
    for (;;) {
        i = *pc++;
        base = L->base;  // calls may move the stack: reload each time
        ra = base + GETARG_A(i);
        vmdispatch(GET_OPCODE(i))
        {
            vmcase(OP_MOVE)
            {
                setobj(ra, base + GETARG_B(i));
                vmnextsamebase();
            }
            vmcase(OP_LOADK)
            {
                setobj(ra, k + GETARG_Bx(i));
                vmnextsamebase();
            }
            vmcase(OP_LOADBOOL)
            {
                setbvalue(ra, GETARG_B(i) != 0);
                if (GETARG_C(i))
                    pc++;
                vmnextsamebase();
            }
            vmcase(OP_LOADNIL)
            {
                StkId rb = base + GETARG_B(i);
                do {
                    setnilvalue(rb--);
                } while (rb >= ra);
                vmnextsamebase();
            }
            vmcase(OP_GETUPVAL)
            {
                setobj(ra, lclupvals(cl)[GETARG_B(i)]->v);
                vmnextsamebase();
            }
            vmcase(OP_GETGLOBAL)
            {
                TObject* key = k + GETARG_Bx(i);
                if (const TObject* v = FastGet(&cl->g, key)) {
                    setobj(ra, v);
                    vmnextsamebase();
                }
                savepc();
                luaV_gettable(L, &cl->g, key, ra);
                vmnext();
            }
            vmcase(OP_GETTABLE)
            {
                StkId rb = base + GETARG_B(i);
                TObject* rc = RKValue(base, k, GETARG_C(i));
                if (const TObject* v = FastGet(rb, rc)) {
                    setobj(ra, v);
                    vmnextsamebase();
                }
                savepc();
                luaV_gettable(L, rb, rc, ra);
                vmnext();
            }
            vmcase(OP_SETGLOBAL)
            {
                TObject* key = k + GETARG_Bx(i);
                if (TObject* slot = FastSet(L, pc, &cl->g, key)) {
                    setobj(slot, ra);
                    vmnextsamebase();
                }
                savepc();
                luaV_settable(L, &cl->g, key, ra);
                vmnext();
            }
            vmcase(OP_SETUPVAL)
            {
                setobj(lclupvals(cl)[GETARG_B(i)]->v, ra);
                vmnextsamebase();
            }
            vmcase(OP_SETTABLE)
            {
                TObject* rb = RKValue(base, k, GETARG_B(i));
                TObject* rc = RKValue(base, k, GETARG_C(i));
                if (TObject* slot = FastSet(L, pc, ra, rb)) {
                    setobj(slot, rc);
                    vmnextsamebase();
                }
                savepc();
                luaV_settable(L, ra, rb, rc);
                vmnext();
            }
            vmcase(OP_NEWTABLE)
            {
                savepc();
                int c = GETARG_C(i);
                Table* t = luaH_new(L, HintArraySize(GETARG_B(i)), c > MAXHINTLOGHASH ? MAXHINTLOGHASH : c);
                sethvalue(L->base + GETARG_A(i), t);
                luaC_checkGC(L);
                vmnext();
            }
            vmcase(OP_SELF)
            {
                StkId rb = base + GETARG_B(i);
                TObject* rc = RKValue(base, k, GETARG_C(i));
                setobj(ra + 1, rb);  // the object becomes the first argument
                if (const TObject* v = FastGet(rb, rc)) {
                    setobj(ra, v);
                    vmnextsamebase();
                }
                savepc();
                luaV_gettable(L, rb, rc, ra);  // rb itself, so that an error names it
                vmnext();
            }
            // clang-format off
            vmcase(OP_ADD) vmarith(+, TM_ADD)
            vmcase(OP_SUB) vmarith(-, TM_SUB)
            vmcase(OP_MUL) vmarith(*, TM_MUL)
            vmcase(OP_DIV) vmarith(/, TM_DIV)
            vmcase(OP_BAND)
            vmcase(OP_BOR)
            vmcase(OP_SHL)
            vmcase(OP_SHR)
            // clang-format on
            {
                TObject* rb = RKValue(base, k, GETARG_B(i));
                TObject* rc = RKValue(base, k, GETARG_C(i));
                if (!ttisnumber(rb) || !ttisnumber(rc)) {
                    savepc();
                    luaG_biterror(L, rb, rc);
                }
                uint32_t b = ToBits(nvalue(rb));
                uint32_t c = ToBits(nvalue(rc));
                uint32_t r;
                switch (GET_OPCODE(i)) {
                case OP_BAND:
                    r = b & c;
                    break;
                case OP_BOR:
                    r = b | c;
                    break;
                case OP_SHL:
                    r = b << (c & 31);
                    break;
                default:
                    r = b >> (c & 31);
                    break;
                }
                setnvalue(ra, static_cast<lua_Number>(r));
                vmnext();
            }
            vmcase(OP_POW)
            {
                TObject* rb = RKValue(base, k, GETARG_B(i));
                TObject* rc = RKValue(base, k, GETARG_C(i));
                if (ttisnumber(rb) && ttisnumber(rc)) {
                    setnvalue(ra, static_cast<lua_Number>(ToBits(nvalue(rb)) ^ ToBits(nvalue(rc))));
                } else {
                    savepc();
                    Arith(L, ra, rb, rc, TM_POW);
                }
                vmnext();
            }
            vmcase(OP_UNM)
            {
                StkId rb = base + GETARG_B(i);
                if (ttisnumber(rb)) {
                    setnvalue(ra, -nvalue(rb));
                    vmnext();
                }
                savepc();
                TObject temp;
                const TObject* n = luaV_tonumber(rb, &temp);
                if (n != nullptr) {
                    setnvalue(ra, -nvalue(n));
                } else {
                    setnilvalue(&temp);
                    if (!CallBinTM(L, rb, &temp, ra, TM_UNM))
                        luaG_aritherror(L, rb, &temp);
                }
                vmnext();
            }
            vmcase(OP_NOT)
            {
                setbvalue(ra, l_isfalse(base + GETARG_B(i)));
                vmnextsamebase();
            }
            vmcase(OP_CONCAT)
            {
                savepc();
                int b = GETARG_B(i);
                int c = GETARG_C(i);
                luaV_concat(L, c - b + 1, c);
                base = L->base;
                setobj(base + GETARG_A(i), base + b);
                luaC_checkGC(L);
                vmnext();
            }
            vmcase(OP_JMP)
            {
                pc += GETARG_sBx(i);
                vmnextsamebase();
            }
            vmcase(OP_EQ)
            {
                TObject* rb = RKValue(base, k, GETARG_B(i));
                TObject* rc = RKValue(base, k, GETARG_C(i));
                int res;
                if (ttype(rb) != ttype(rc)) {
                    res = 0;
                } else if (ttisnumber(rb)) {
                    res = nvalue(rb) == nvalue(rc);
                } else if (ttisstring(rb) || ttisnil(rb)) {
                    res = ttisnil(rb) || tsvalue(rb) == tsvalue(rc);
                } else {
                    savepc();
                    res = luaV_equalval(L, rb, rc);
                }
                pc = AfterTest(pc, i, res);
                vmnext();
            }
            // clang-format off
            vmcase(OP_LT) vmorder(<, luaV_lessthan)
            vmcase(OP_LE) vmorder(<=, luaV_lessequal)
                // clang-format on
                vmcase(OP_TEST)
            {
                StkId rb = base + GETARG_B(i);
                if (l_isfalse(rb) == (GETARG_C(i) != 0)) {
                    pc++;
                } else {
                    setobj(ra, rb);
                    pc += GETARG_sBx(*pc) + 1;
                }
                vmnextsamebase();
            }
            // clang-format off
            vmcase(OP_CALL)
            vmcase(OP_TAILCALL)
            // clang-format on
            {
                int b = GETARG_B(i);
                if (b != 0)
                    L->top = ra + b;  // else the previous instruction set the top
                int nresults = GETARG_C(i) - 1;
                savepc();  // where to continue, and the position a called function may ask for
                StkId firstResult = luaD_precall(L, ra);
                if (firstResult != nullptr) {
                    if (firstResult > L->top) {  // the native function yielded
                        (L->ci - 1)->state = CI_SAVEDPC;
                        return nullptr;
                    }
                    // A native function ran: its results are ready.
                    luaD_poscall(L, nresults, firstResult);
                    if (nresults >= 0)
                        L->top = L->ci->top;
                    vmnext();
                }
                if (GET_OPCODE(i) == OP_CALL) {
                    (L->ci - 1)->state = CI_SAVEDPC | CI_CALLING;
                } else {
                    // A tail call: the new frame replaces the running one.
                    base = (L->ci - 1)->base;
                    ra = base + GETARG_A(i);
                    if (HasOpenUpvalues(L, base))
                        luaF_close(L, base);
                    int aux;
                    for (aux = 0; ra + aux < L->top; aux++)
                        setobj(base + aux - 1, ra + aux);
                    (L->ci - 1)->top = L->top = base + aux;
                    (L->ci - 1)->savedpc = L->ci->savedpc;
                    (L->ci - 1)->tailcalls++;
                    (L->ci - 1)->state = CI_SAVEDPC;
                    L->ci--;
                    L->base = L->ci->base;
                }
                goto reentry;
            }
            vmcase(OP_RETURN)
            {
                CallInfo* ci = L->ci - 1;  // the caller's record
                int b = GETARG_B(i);
                if (b != 0)
                    L->top = ra + b - 1;
                if (HasOpenUpvalues(L, base))
                    luaF_close(L, base);
                L->ci->state = CI_SAVEDPC;
                L->ci->savedpc = pc;
                if ((ci->state & CI_CALLING) == 0)
                    return ra;  // back to a native caller
                // The caller is a Lua function of this loop: continue it.
                int nresults = GETARG_C(*(ci->savedpc - 1)) - 1;
                luaD_poscall(L, nresults, ra);
                if (nresults >= 0) L->top = L->ci->top;
                goto reentry;
            }
            vmcase(OP_FORLOOP)
            {
                if (!ttisnumber(ra) || !ttisnumber(ra + 1) || !ttisnumber(ra + 2)) {
                    savepc();
                    ForLoopNumbers(L, ra);
                }
                lua_Number step = nvalue(ra + 2);
                lua_Number idx = nvalue(ra) + step;
                lua_Number limit = nvalue(ra + 1);
                if (step > 0 ? idx <= limit : idx >= limit) {
                    pc += GETARG_sBx(i);  // jump back
                    setnvalue(ra, idx);
                }
                vmnextsamebase();
            }
            vmcase(OP_TFORLOOP)
            {
                savepc();
                int nvar = GETARG_C(i) + 1;
                StkId cb = ra + nvar + 2;  // the call goes above the loop's variables
                setobj(cb, ra);
                setobj(cb + 1, ra + 1);
                setobj(cb + 2, ra + 2);
                L->top = cb + 3;
                luaD_call(L, cb, nvar);
                L->top = L->ci->top;
                ra = L->base + GETARG_A(i) + 2;  // the first result's final place
                cb = ra + nvar;
                for (int j = 0; j < nvar; j++)
                    setobj(ra + j, cb + j);
                if (ttisnil(ra))
                    pc++;  // leave the loop
                else
                    pc += GETARG_sBx(*pc) + 1;  // jump back
                vmnext();
            }
            vmcase(OP_TFORPREP)
            {
                if (ttistable(ra)) {
                    savepc();
                    setobj(ra + 1, ra);
                    const TObject* next = &luaO_nilobject;
                    if (ttistable(gt(L)))
                        next = luaH_getstr(hvalue(gt(L)), luaS_newliteral(L, "next"));
                    setobj(L->base + GETARG_A(i), next);
                }
                pc += GETARG_sBx(i);
                vmnext();
            }
            // clang-format off
            vmcase(OP_SETLIST)
            vmcase(OP_SETLISTO)
            // clang-format on
            {
                savepc();
                if (!ttistable(ra))
                    luaG_typeerror(L, ra, "index");
                Table* h = hvalue(ra);
                int bc = GETARG_Bx(i);
                int n;
                if (GET_OPCODE(i) == OP_SETLIST) {
                    n = (bc & (LFIELDS_PER_FLUSH - 1)) + 1;
                } else {
                    n = static_cast<int>(L->top - ra) - 1;
                    L->top = L->ci->top;
                }
                bc &= ~(LFIELDS_PER_FLUSH - 1);
                for (; n > 0; n--)
                    setobj(luaH_setnum(L, h, bc + n), ra + n);
                vmnext();
            }
            vmcase(OP_CLOSE)
            {
                luaF_close(L, ra);
                vmnext();
            }
            vmcase(OP_CLOSURE)
            {
                savepc();
                Proto* p = cl->p->p[GETARG_Bx(i)];
                int nup = p->nups;
                LClosure* ncl = static_cast<LClosure*>(luaF_newLclosure(L, nup, &cl->g));
                ncl->p = p;
                for (int j = 0; j < nup; j++, pc++) {
                    if (GET_OPCODE(*pc) == OP_GETUPVAL)
                        lclupvals(ncl)[j] = lclupvals(cl)[GETARG_B(*pc)];
                    else  // OP_MOVE: a local of this function
                        lclupvals(ncl)[j] = luaF_findupval(L, base + GETARG_B(*pc));
                }
                setclvalue(ra, ncl);
                luaC_checkGC(L);
                vmnext();
            }
            vmdefault
            {
                savepc();
                luaG_runerror(L, "bad opcode %d", static_cast<int>(GET_OPCODE(i)));
            }
        }
    }
}

#undef savepc
#undef vmdispatch
#undef vmcase
#undef vmdefault
#undef vmnext
#undef vmarith
#undef vmorder
#undef LUAV_THREADED
