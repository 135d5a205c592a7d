// Offering the program's functions to scripts. Every native function that a
// script can call is bound through this header.
//
//   BindFunction(L, "GetConfig", &LuaGetConfig);                 // a free function
//   BindMember(L, "Play", sprite, &TSprite::Play);                // an object held by std::shared_ptr
//   BindMember(L, "EnableStart", this, m_lifetime, &TPanel::EnableStart);  // a uniquely owned object
//
// A uniquely owned object (a window, a manager) keeps a TLifetime member
// (framework/lifetime.h) and binds through it; BindMember also takes any
// std::weak_ptr. A function with the signature int (lua_State*) is raw: it
// reads its arguments and pushes its results itself and returns their count.
// PushBoundFunction and PushBoundMember leave the function on the stack
// instead of setting a global (metatable fields).
//
// Conversions: arguments are read from stack positions 1, 2, 3...; missing
// ones read as nil. Text (TSharedString, by value or const&; numbers become
// text, anything else the empty text), bool (only nil and false are false),
// integers (truncated, saturated, NaN 0), float (clamped to its range),
// double, TLuaTable* (a table argument, else null; valid until the script's
// next call into Lua). Results: void, bool, numbers, TSharedString. Message
// objects are in ui/lua_message.h; more types specialise TLuaArg and
// TLuaResult.
//
// Lifetime: a binding holds its object weakly. Once the object is gone a call
// goes to the most recent earlier registrant of the name that is still alive
// (panels of one kind bind the same names), and when there is none it does
// nothing, returns nothing and logs once. No binding reaches freed memory,
// and closing the state first is fine.
#pragma once

#include <cfloat>
#include <cstddef>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "lua/lua.h"
#include "ui/lua_handles.h"

// --- Argument conversions: Get reads the argument into a Holder, Pass hands
// the held value to the function. ---

template <class T, class Enable = void> struct TLuaArg;

template <class T> struct TLuaPlainArg {
    using Holder = T;
    static T& Pass(T& held) { return held; }
};

template <> struct TLuaArg<TSharedString> : TLuaPlainArg<TSharedString> {
    static TSharedString Get(lua_State* L, int index) { return LuaToSharedString(L, index); }
};

template <> struct TLuaArg<bool> : TLuaPlainArg<bool> {
    static bool Get(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
};

template <class T>
struct TLuaArg<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : TLuaPlainArg<T> {
    static T Get(lua_State* L, int index) { return LuaNumberTo<T>(lua_tonumber(L, index)); }
};

template <> struct TLuaArg<float> : TLuaPlainArg<float> {
    static float Get(lua_State* L, int index)
    {
        const double value = lua_tonumber(L, index);
        if (value > FLT_MAX)
            return FLT_MAX;
        if (value < -FLT_MAX)
            return -FLT_MAX;
        return static_cast<float>(value);
    }
};

template <> struct TLuaArg<double> : TLuaPlainArg<double> {
    static double Get(lua_State* L, int index) { return lua_tonumber(L, index); }
};

template <> struct TLuaArg<TLuaTable*> {
    struct Holder {
        std::unique_ptr<TLuaTable> owned;  // set when no script took the table
        TLuaTable* table = nullptr;
    };
    static Holder Get(lua_State* L, int index);
    static TLuaTable* Pass(Holder& held) { return held.table; }
};

// --- Result conversions: Push pushes the value and returns 1. ---

template <class T, class Enable = void> struct TLuaResult;

template <> struct TLuaResult<bool> {
    static int Push(lua_State* L, bool value)
    {
        lua_pushboolean(L, value ? 1 : 0);
        return 1;
    }
};

template <class T> struct TLuaResult<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static int Push(lua_State* L, T value)
    {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return 1;
    }
};

template <> struct TLuaResult<TSharedString> {
    static int Push(lua_State* L, const TSharedString& value)
    {
        PushLuaString(L, value);
        return 1;
    }
};

// --- The machinery ---

namespace lua_binding_detail {

// The start of every binding's block: how to tell whether its object lives.
struct Header {
    bool (*isAlive)(const Header* self) = nullptr;  // null: lives as long as the program
    bool reportedGone = false;
};

template <class Fn> struct FunctionBinding : Header {
    explicit FunctionBinding(Fn f) : function(f) { }
    Fn function;
};

template <class T, class Method> struct MemberBinding : Header {
    MemberBinding(std::weak_ptr<T> o, Method m) : object(std::move(o)), method(m) { isAlive = &Alive; }
    static bool Alive(const Header* self) { return !static_cast<const MemberBinding*>(self)->object.expired(); }
    std::weak_ptr<T> object;
    Method method;
};

// A distinct address per binding type: the key of its metatable.
template <class B> inline const char kTypeKey = 0;

template <class B> int Destroy(lua_State* L)
{
    static_cast<B*>(lua_touserdata(L, 1))->~B();
    // A second finaliser call finds no "__gc".
    lua_pushnil(L);
    lua_setmetatable(L, 1);
    return 0;
}

// Pushes the previous registrant of `name` that is still alive (nil when
// none, or when `withPrevious` is false).
void PushPrevious(lua_State* L, const char* name, bool withPrevious);
// Pushes a new userdata block of `size` bytes whose metatable marks it as a
// binding (with `destroy` as its "__gc" when given).
void* NewBlock(lua_State* L, size_t size, const void* typeKey, lua_CFunction destroy);
// With the previous registrant and the block on the stack, makes the closure
// and sets the global `name` to it (or leaves it on the stack).
void Finish(lua_State* L, const char* name, lua_CFunction thunk, bool setGlobal);
// The call of a binding whose object is gone; returns the result count.
int CallGone(lua_State* L, Header& header);

struct NoTableUse { };

template <class R, class... A, class Call, size_t... I>
int ConvertAndCall(lua_State* L, Call& call, std::index_sequence<I...>)
{
    constexpr bool kTakesTables = (std::is_same_v<std::remove_cvref_t<A>, TLuaTable*> || ...);
    [[maybe_unused]] std::conditional_t<kTakesTables, TLuaTableUse, NoTableUse> use;
    // Braces read the arguments in order.
    std::tuple<typename TLuaArg<std::remove_cvref_t<A>>::Holder...> held{
        TLuaArg<std::remove_cvref_t<A>>::Get(L, static_cast<int>(I) + 1)...};
    (void)held;
    if constexpr (std::is_void_v<R>) {
        call(TLuaArg<std::remove_cvref_t<A>>::Pass(std::get<I>(held))...);
        return 0;
    } else {
        return TLuaResult<std::remove_cvref_t<R>>::Push(
            L, call(TLuaArg<std::remove_cvref_t<A>>::Pass(std::get<I>(held))...));
    }
}

template <class R, class... A> constexpr bool kIsRaw = std::is_same_v<R(A...), int(lua_State*)>;

template <class R, class... A> int FunctionThunk(lua_State* L)
{
    using Fn = R (*)(A...);
    auto* binding = static_cast<FunctionBinding<Fn>*>(lua_touserdata(L, lua_upvalueindex(1)));
    if constexpr (kIsRaw<R, A...>) {
        return binding->function(L);
    } else {
        return ConvertAndCall<R, A...>(L, binding->function, std::index_sequence_for<A...>{});
    }
}

template <class T, class Method, class R, class... A> int MemberThunk(lua_State* L)
{
    auto* binding = static_cast<MemberBinding<T, Method>*>(lua_touserdata(L, lua_upvalueindex(1)));
    // The object stays alive through the call when it is shared.
    const std::shared_ptr<T> object = binding->object.lock();
    if (!object)
        return CallGone(L, *binding);
    T* self = object.get();
    const Method method = binding->method;
    if constexpr (kIsRaw<R, A...>) {
        return (self->*method)(L);
    } else {
        auto call = [self, method](auto&&... args) -> decltype(auto) {
            return (self->*method)(std::forward<decltype(args)>(args)...);
        };
        return ConvertAndCall<R, A...>(L, call, std::index_sequence_for<A...>{});
    }
}

template <class R, class... A>
void BindFunctionImpl(lua_State* L, const char* name, R (*function)(A...), bool setGlobal)
{
    using B = FunctionBinding<R (*)(A...)>;
    static_assert(std::is_trivially_destructible_v<B> && alignof(B) <= 16);
    // A free function never goes away: there is no earlier registrant to fall back on.
    PushPrevious(L, name, false);
    new (NewBlock(L, sizeof(B), &kTypeKey<B>, nullptr)) B(function);
    Finish(L, name, &FunctionThunk<R, A...>, setGlobal);
}

template <class T, class Method, class R, class... A>
void BindMemberImpl(lua_State* L, const char* name, std::weak_ptr<T> object, Method method, bool setGlobal)
{
    using B = MemberBinding<T, Method>;
    static_assert(alignof(B) <= 16);
    PushPrevious(L, name, setGlobal);
    void* block = NewBlock(L, sizeof(B), &kTypeKey<B>, &Destroy<B>);
    new (block) B(std::move(object), method);
    Finish(L, name, &MemberThunk<T, Method, R, A...>, setGlobal);
}

// The class, result and arguments of a member-function pointer.
template <class Method> struct MemberTraits;

template <class U, class R, class... A> struct MemberTraits<R (U::*)(A...)> {
    using Class = U;
    template <class T>
    static void Bind(lua_State* L, const char* name, std::weak_ptr<T> object, R (U::*method)(A...), bool setGlobal)
    {
        BindMemberImpl<T, R (U::*)(A...), R, A...>(L, name, std::move(object), method, setGlobal);
    }
};

template <class U, class R, class... A> struct MemberTraits<R (U::*)(A...) const> {
    using Class = U;
    template <class T>
    static void Bind(lua_State* L, const char* name, std::weak_ptr<T> object, R (U::*method)(A...) const,
                     bool setGlobal)
    {
        BindMemberImpl<T, R (U::*)(A...) const, R, A...>(L, name, std::move(object), method, setGlobal);
    }
};

template <class T, class Method>
void BindMember(lua_State* L, const char* name, std::weak_ptr<T> object, Method method, bool setGlobal)
{
    static_assert(std::is_base_of_v<typename MemberTraits<Method>::Class, T>, "a member of the object's class");
    MemberTraits<Method>::Bind(L, name, std::move(object), method, setGlobal);
}

}  // namespace lua_binding_detail

// --- Binding ---

// Sets the global `name` to a function that calls `function`.
template <class R, class... A> void BindFunction(lua_State* L, const char* name, R (*function)(A...))
{
    lua_binding_detail::BindFunctionImpl(L, name, function, true);
}

// Sets the global `name` to a function that calls `method` (a member function
// of T or of a base) on `object` while the object lives.
template <class T, class Method> void BindMember(lua_State* L, const char* name, std::weak_ptr<T> object, Method method)
{
    lua_binding_detail::BindMember(L, name, std::move(object), method, true);
}

template <class T, class Method>
void BindMember(lua_State* L, const char* name, const std::shared_ptr<T>& object, Method method)
{
    lua_binding_detail::BindMember(L, name, std::weak_ptr<T>(object), method, true);
}

// `object` lives as long as `lifetime`.
template <class T, class Method>
void BindMember(lua_State* L, const char* name, T* object, TLifetime& lifetime, Method method)
{
    lua_binding_detail::BindMember(L, name, lifetime.Track(object), method, true);
}

// As BindFunction and BindMember, but the function is left on the stack;
// `name` only names it in the log.
template <class R, class... A> void PushBoundFunction(lua_State* L, const char* name, R (*function)(A...))
{
    lua_binding_detail::BindFunctionImpl(L, name, function, false);
}

template <class T, class Method>
void PushBoundMember(lua_State* L, const char* name, std::weak_ptr<T> object, Method method)
{
    lua_binding_detail::BindMember(L, name, std::move(object), method, false);
}
