/*
 * Builds draw records from a position, alpha, scale and flags, and nests a child record inside its
 * parent's.
 */
#include "render/draw_params.h"

TDrawParams::TDrawParams(const TVec2& position, float alpha_, float scale, int32_t flags_)
    : alpha(alpha_), flags(flags_)
{
    if (scale != 1.0f)
        transform = transform * TMat3(scale, 0.0f, 0.0f, 0.0f, scale, 0.0f, 0.0f, 0.0f, 1.0f);
    // The third row is written last, replacing any translation, so the scale never reaches the
    // position.
    transform.m[2] = TVec3(position.x, position.y, 1.0f);
}

TDrawParams TDrawParams::Combine(const TDrawParams& parent) const
{
    TDrawParams result = *this;
    result.transform = transform * parent.transform;
    result.alpha = alpha * parent.alpha;
    // Each flip bit set in the parent inverts the child's: two horizontal flips cancel out.
    result.flags = flags ^ (parent.flags & (kFlipHorizontal | kFlipVertical));
    if (blendMode == -1)
        result.blendMode = parent.blendMode;
    return result;
}
