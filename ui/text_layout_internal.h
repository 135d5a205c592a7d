// Arithmetic that the layout and the drawing of texts share, so that both
// place the same characters at the same positions.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/vec_font.h"

// The nearest integer (halves away from zero), saturated; NaN gives 0.
inline int64_t RoundToInt64(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 9.0e18)
        return INT64_MAX;
    if (value <= -9.0e18)
        return INT64_MIN;
    return std::llround(value);
}

inline int RoundToInt(double value)
{
    const int64_t rounded = RoundToInt64(value);
    return rounded > INT32_MAX ? INT32_MAX : (rounded < INT32_MIN ? INT32_MIN : static_cast<int>(rounded));
}

// Truncated towards zero, saturated; NaN gives 0.
inline int TruncToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int>(value);
}

// A font whose ascent and descent add up to nothing (a broken or empty file)
// has no usable glyphs: its characters fall back to another font.
inline bool HasTextMetrics(const TVecFont* font)
{
    return font != nullptr && font->GetAscent() + font->GetDescent() > 0.0f;
}

inline int FindTextGlyph(const TVecFont* font, char32_t code)
{
    return HasTextMetrics(font) ? font->FindGlyph(static_cast<uint32_t>(code)) : -1;
}

// Quarter pixels per font unit for text `size` pixels high.
inline float TextGlyphScale(const TVecFont* font, int size)
{
    if (!HasTextMetrics(font))
        return 0.0f;
    return 4.0f * static_cast<float>(size) * GetVecFontSpacingFactor() / (font->GetAscent() + font->GetDescent());
}

// Quarter pixels from the top of the line box to the baseline.
inline int TextBaseline(const TVecFont* font, float glyphScale)
{
    if (!HasTextMetrics(font))
        return 0;
    return static_cast<int>((font->GetAscent() + font->GetLineMetric(true)) * glyphScale);
}
