// TWindowStyle: a window's description read out of a Lua table. An attribute
// is looked up in the table itself, then in the current default style (the
// table in the Lua global "gCurrentDefaultStyle"), then along that style's
// chain of "parent" tables. The window table's own "parent" is not followed:
// parent chains belong to styles. Every getter leaves the Lua stack as it
// found it.
#pragma once

#include "ui/style_lookup.h"

struct lua_State;
class TLuaTable;

class TWindowStyle : public TStyleLookup {
public:
    // Styles searched at most: the default style and its parents. A longer
    // chain (a cycle) does not have the attribute.
    static constexpr int kMaxChain = 32;

    // Reads the table (not owned: whoever made the style keeps it); null
    // answers every default.
    explicit TWindowStyle(const TLuaTable* table) : m_table(table) { }

    // With the value to search on the top of the stack: on success pushes the
    // attribute above it and returns true; otherwise leaves the stack as it
    // was. `useDefault` goes on to the default style.
    static bool Lookup(lua_State* L, const char* name, bool useDefault);

    // Numbers and numeric strings; other values read 0.
    double GetNumber(const char* name, double defaultValue) const override;
    // Texts and numbers; other values read empty.
    TSharedString GetString(const char* name, const TSharedString& defaultValue) const override;
    // As TScript::PopBool.
    bool GetBool(const char* name, bool defaultValue) const override;
    // {r, g, b, a} as they stand, missing components 0; not a table: the default.
    TColorF GetColor(const char* name, const TColorF& defaultValue) const override;
    std::unique_ptr<TLuaTable> GetTable(const char* name) const override;
    std::unique_ptr<TLuaFunction> GetFunction(const char* name) const override;

private:
    static bool LookupAt(lua_State* L, const char* name, bool useDefault, int depth);
    // Looks the attribute up and hands read the state with the value on the
    // top, or null when there is none; the stack is put back afterwards.
    template <class Read> auto ReadAttribute(const char* name, Read read) const -> decltype(read(nullptr));

    const TLuaTable* m_table;
};
