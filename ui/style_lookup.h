// TStyleLookup: how a window reads its description. A style answers named
// attributes (the window's own table first, then the current default style
// and that style's parents); an attribute it does not have yields the default
// the caller gives. The Lua window styles implement it; tests build styles
// from plain values.
#pragma once

#include <memory>

#include "framework/math_types.h"
#include "framework/shared_string.h"

class TLuaFunction;
class TLuaTable;

class TStyleLookup {
public:
    virtual ~TStyleLookup() = default;

    virtual double GetNumber(const char* name, double defaultValue) const = 0;
    virtual TSharedString GetString(const char* name, const TSharedString& defaultValue) const = 0;
    virtual bool GetBool(const char* name, bool defaultValue) const = 0;
    virtual TColorF GetColor(const char* name, const TColorF& defaultValue) const = 0;
    // A table or function attribute as a new handle that the caller owns;
    // null when the attribute is missing or of another type. A style without
    // Lua values has neither.
    virtual std::unique_ptr<TLuaTable> GetTable(const char* name) const;
    virtual std::unique_ptr<TLuaFunction> GetFunction(const char* name) const;

    // GetNumber truncated towards zero.
    int GetInt(const char* name, int defaultValue) const;
};
