// Handles that keep Lua values alive from the program's objects, and the
// guard that puts a Lua stack back.
//
// A handle (TLuaObjectWrapper and its kinds) pins one value in the Lua
// registry under a light-userdata key equal to its own address, so a handle is
// never copied or moved. A handle may outlive its state (the script host that
// owned the state is gone): it notices, and then neither reads nor releases
// anything.
#pragma once

#include <limits>
#include <memory>
#include <type_traits>

#include "framework/math_types.h"
#include "framework/shared_string.h"

struct lua_State;

// A new string from the script value at the stack index converted to text
// (as lua_tostring does: strings, and numbers in their text form). Any other
// value gives the empty text (capacity 16). A zero byte ends the text.
TSharedString LuaToSharedString(lua_State* L, int index);

// Pushes the text (all its bytes) as a Lua string.
void PushLuaString(lua_State* L, const TSharedString& text);

// A number of a script turned into an integer type: truncated toward zero,
// saturated at the ends of the type's range, 0 for NaN.
template <class T> T LuaNumberTo(double value)
{
    static_assert(std::is_integral_v<T>);
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    if (value != value)
        return 0;
    if (value <= low)
        return std::numeric_limits<T>::min();
    if (value >= high)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}
inline int LuaNumberToInt(double value)
{
    return LuaNumberTo<int>(value);
}

// Reads (pushes) or sets (pops the value into) a global without metamethods:
// the program's own globals ("_ALERT", "_SCRIPT", ...) are read and written
// raw, so a script's metatable on the globals cannot raise an error there.
void LuaGetGlobal(lua_State* L, const char* name);
void LuaSetGlobal(lua_State* L, const char* name);

// Runs `lua_gettable` on the table (or other value with an "__index") at
// `index` with the key on the top, protected: an error raised by a metamethod
// is logged and reads as nil. The key is replaced by the value.
void LuaProtectedGetTable(lua_State* L, int index);

// Records the stack top and sets it back when it goes.
class TLuaStackGuard {
public:
    explicit TLuaStackGuard(lua_State* L);
    ~TLuaStackGuard();
    TLuaStackGuard(const TLuaStackGuard&) = delete;
    TLuaStackGuard& operator=(const TLuaStackGuard&) = delete;

private:
    lua_State* m_state;
    int m_top;
};

class TLuaObjectWrapper {
public:
    // Takes the value on the top of the stack (it is popped) into the registry.
    explicit TLuaObjectWrapper(lua_State* L);
    // Releases the value (nothing when the state is gone).
    virtual ~TLuaObjectWrapper();

    TLuaObjectWrapper(const TLuaObjectWrapper&) = delete;
    TLuaObjectWrapper& operator=(const TLuaObjectWrapper&) = delete;
    TLuaObjectWrapper(TLuaObjectWrapper&&) = delete;
    TLuaObjectWrapper& operator=(TLuaObjectWrapper&&) = delete;

    // Pushes the pinned value; false (nothing pushed) once the state is gone.
    bool Push() const;
    // The state the value lives in; null once it is gone.
    lua_State* GetState() const;

private:
    lua_State* m_state;
    std::shared_ptr<const bool> m_stateAlive;
};

class TLuaFunction : public TLuaObjectWrapper {
public:
    // The value on the top is expected to be a function.
    explicit TLuaFunction(lua_State* L) : TLuaObjectWrapper(L) { }

    // Calls the function without arguments; an error goes to "_ALERT" and no
    // further. The stack keeps its height. Nothing happens when the value is
    // not a function.
    void Call() const;
};

class TLuaTable : public TLuaObjectWrapper {
public:
    // The value on the top is expected to be a table; the getters of one that
    // is not give their defaults.
    explicit TLuaTable(lua_State* L) : TLuaObjectWrapper(L) { }

    // Pushes the value under the key and returns true; when it is nil (or the
    // pinned value is not a table) pushes nothing and returns false.
    bool PushField(int key) const;
    bool PushField(const char* name) const;

    // The value as text (strings and numbers), else the default.
    TSharedString GetString(int key, const TSharedString& defaultValue) const;
    TSharedString GetString(const char* name, const TSharedString& defaultValue) const;
    // The value as a number (numbers and numeric strings), else the default.
    double GetNumber(int key, double defaultValue) const;
    double GetNumber(const char* name, double defaultValue) const;
    // GetNumber turned into an int (LuaNumberToInt).
    int GetInt(int key, int defaultValue) const;
    int GetInt(const char* name, int defaultValue) const;
    // A new handle on the value when it is a table, else null.
    std::unique_ptr<TLuaTable> GetTable(int key) const;
    std::unique_ptr<TLuaTable> GetTable(const char* name) const;
    // The sub-table {r, g, b, a}; each component that is not a number keeps
    // the default's. Without a sub-table, the default.
    TColorF GetColor(int key, const TColorF& defaultValue) const;
    TColorF GetColor(const char* name, const TColorF& defaultValue) const;

    // Hands the table to the script named by the Lua global "_SCRIPT", which
    // deletes it at its next call into Lua (one that no native function
    // holding a table argument is waiting under: see TLuaTableUse). On success `table` is emptied;
    // false (and `table` kept) when the state has no live script.
    static bool AttachToScript(std::unique_ptr<TLuaTable>& table);

private:
    template <class Key> bool PushFieldOf(Key key) const;
    // read (the state, with the field on the top; null when the field is
    // missing) gives the value; the field is popped afterwards.
    template <class Key, class Read> auto ReadField(Key key, Read read) const -> decltype(read(nullptr));
};

// Marks a native function that holds table arguments as under way. Scripts
// delete the tables they keep only while none is, so a function that calls
// back into Lua still finds its tables afterwards.
class TLuaTableUse {
public:
    TLuaTableUse() { ++s_count; }
    ~TLuaTableUse() { --s_count; }
    TLuaTableUse(const TLuaTableUse&) = delete;
    TLuaTableUse& operator=(const TLuaTableUse&) = delete;

    static bool Any() { return s_count > 0; }

private:
    static inline int s_count = 0;  // main thread only
};

// A coroutine of a state, kept alive while the handle lives.
class TLuaThread {
public:
    // Creates the coroutine on that state and pins it.
    explicit TLuaThread(lua_State* L);
    virtual ~TLuaThread();

    TLuaThread(const TLuaThread&) = delete;
    TLuaThread& operator=(const TLuaThread&) = delete;

    // The coroutine's own state; null when it could not be made.
    lua_State* GetState() const { return m_thread; }
    // False once the state it was made on is gone.
    bool IsAlive() const { return m_pin && m_pin->GetState(); }

private:
    std::unique_ptr<TLuaObjectWrapper> m_pin;  // null when the coroutine could not be made
    lua_State* m_thread = nullptr;
};
