#include "screens/lesson/keyboard/key_text.h"

#include <cmath>
#include <limits>

#include "ui/text_layout.h"

namespace {

// A number truncated toward zero into the int32 range (0 for a NaN).
int32_t TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

std::shared_ptr<BKeyText> BKeyText::Create(int32_t x, int32_t y, const TSharedString& text, int32_t width,
                                           int32_t height, int32_t fontSize, int32_t rotation, int32_t layer,
                                           const TColorF& colour, double scale)
{
    auto cap = std::make_shared<BKeyText>(layer, text, x, y, width, height, fontSize, rotation);
    cap->m_layout = CreateTextLayout(text, width, height, kLayoutFlags, kFont, ScaledFontSize(fontSize, scale), colour);
    // About the box's centre; an upright cap is not laid out again.
    if (rotation != 0)
        cap->m_layout->SetRotation(static_cast<float>(rotation), width / 2, height / 2);
    return cap;
}

BKeyText::BKeyText(int32_t layer, const TSharedString& text, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t fontSize, int32_t rotation)
    : TSprite(layer), m_text(text), m_x(x), m_y(y), m_width(width), m_height(height), m_fontSize(fontSize),
      m_rotation(rotation)
{
}

BKeyText::~BKeyText()
{
    DestroyTextLayout(std::move(m_layout));
}

const void* BKeyText::ClassId()
{
    return reinterpret_cast<const void*>(&BKeyText::ClassId);
}

bool BKeyText::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TSprite::IsKindOf(classId);
}

int32_t BKeyText::ScaledFontSize(int32_t fontSize, double scale)
{
    return TruncateToInt(static_cast<double>(fontSize) * scale + 0.5);
}

void BKeyText::Draw(const TDrawParams& parent, int32_t depth)
{
    if (!IsVisible())
        return;
    if (m_layout) {
        const TDrawParams combined = GetDrawParams().Combine(parent);
        const double tx = TruncateToInt(combined.transform.m[2].x);
        const double ty = TruncateToInt(combined.transform.m[2].y);
        TTextDrawParams params;
        params.rect = TRect(TruncateToInt(tx + m_x - m_width), TruncateToInt(ty + m_y - m_height),
                            TruncateToInt(tx + m_x), TruncateToInt(ty + m_y));
        params.scale = 1.0f;
        params.opacity = combined.alpha;
        m_layout->Draw(params);
    }
    TSprite::Draw(parent, depth);
}
