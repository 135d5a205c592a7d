/*
 * Gives the base style's defaults: no Lua table or function attribute. GetInt reads a number and
 * converts it to int, giving 0 for NaN and the int limits beyond range.
 */
#include "ui/style_lookup.h"

#include <cstdint>

#include "ui/lua_handles.h"

std::unique_ptr<TLuaTable> TStyleLookup::GetTable(const char*) const
{
    return nullptr;
}

std::unique_ptr<TLuaFunction> TStyleLookup::GetFunction(const char*) const
{
    return nullptr;
}

int TStyleLookup::GetInt(const char* name, int defaultValue) const
{
    const double value = GetNumber(name, static_cast<double>(defaultValue));
    // NaN and numbers beyond the int range would make the conversion undefined.
    if (value != value)
        return 0;
    // The bounds lie one past the int range, so -2147483648.5 still truncates to INT32_MIN.
    if (value <= -2147483649.0)
        return INT32_MIN;
    if (value >= 2147483648.0)
        return INT32_MAX;
    return static_cast<int>(value);
}
