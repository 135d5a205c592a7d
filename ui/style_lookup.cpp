#include "ui/style_lookup.h"

#include <cstdint>

int TStyleLookup::GetInt(const char* name, int defaultValue) const
{
    const double value = GetNumber(name, static_cast<double>(defaultValue));
    // NaN and numbers beyond the int range would make the conversion undefined.
    if (value != value)
        return 0;
    if (value <= -2147483649.0)
        return INT32_MIN;
    if (value >= 2147483648.0)
        return INT32_MAX;
    return static_cast<int>(value);
}
