// TDrawParams: the record that goes with every textured draw. It places a
// picture (transform, pivot), colours it (tint, alpha), picks a part of it
// (source rectangle), flips it and may choose the blend mode of the draw.
// Records of nested pictures combine: the child's transform is applied first,
// then the parent's.
#pragma once

#include <cstdint>

#include "framework/math_types.h"

class TDrawParams {
public:
    // Flag bits.
    static constexpr int32_t kFlipHorizontal = 1;
    static constexpr int32_t kFlipVertical = 2;
    static constexpr int32_t kUseSourceRect = 4;
    static constexpr int32_t kUseCentre = 8;

    // Identity transform, centre (0, 0), tint (1, 1, 1, 1), alpha 1, no source
    // rectangle, flags 0, blend mode -1.
    TDrawParams() = default;
    // The identity transform scaled by `scale` (when it is not exactly 1) and
    // moved to `position`; the translation is not scaled.
    TDrawParams(const TVec2& position, float alpha, float scale, int32_t flags);

    // This record placed inside `parent`: transform this x parent, alpha
    // multiplied, the parent's flip bits toggled in, the parent's blend mode
    // when this one is -1. Tint, centre, source rectangle and the other flag
    // bits stay this record's own.
    TDrawParams Combine(const TDrawParams& parent) const;

    // Local-to-screen transform (row vectors, translation in the third row).
    TMat3 transform;
    // Pivot in source pixels, used with kUseCentre.
    TVec2 centre;
    // Multiplied into every vertex colour (red, green and blue; the alpha of
    // the draw is `alpha`).
    TColorF tint{1.0f, 1.0f, 1.0f, 1.0f};
    // Opacity 0..1.
    float alpha = 1.0f;
    // Texel rectangle (left, top, right, bottom), used with kUseSourceRect.
    TRect sourceRect;
    int32_t flags = 0;
    // Blend mode of the draw; -1 keeps the renderer's current mode.
    int32_t blendMode = -1;
};
