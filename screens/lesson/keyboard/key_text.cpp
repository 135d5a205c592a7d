#include "screens/lesson/keyboard/key_text.h"

#include <cmath>
#include <cstdint>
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

// A side of a cap's box at a scale: above 1 the box grows with the font, so
// that a larger font fits it as the file's font fitted the key.
int32_t BoxSide(int32_t side, double scale)
{
    return scale > 1.0 ? TruncateToInt(static_cast<double>(side) * scale + 0.5) : side;
}

}  // namespace

std::shared_ptr<BKeyText> BKeyText::Create(int32_t x, int32_t y, const TSharedString& text, int32_t width,
                                           int32_t height, int32_t fontSize, int32_t rotation, int32_t layer,
                                           const TColorF& colour, double scale)
{
    auto cap = std::make_shared<BKeyText>(layer, text, x, y, width, height, fontSize, rotation);
    cap->m_boxWidth = BoxSide(width, scale);
    cap->m_boxHeight = BoxSide(height, scale);
    cap->m_layout = CreateTextLayout(text, cap->m_boxWidth, cap->m_boxHeight, kLayoutFlags, kFont,
                                     ScaledFontSize(fontSize, scale), colour);
    // About the box's centre; an upright cap is not laid out again.
    if (rotation != 0)
        cap->m_layout->SetRotation(static_cast<float>(rotation), cap->m_boxWidth / 2, cap->m_boxHeight / 2);
    return cap;
}

BKeyText::BKeyText(int32_t layer, const TSharedString& text, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t fontSize, int32_t rotation)
    : TSprite(layer), m_text(text), m_x(x), m_y(y), m_width(width), m_height(height), m_boxWidth(width),
      m_boxHeight(height), m_fontSize(fontSize), m_rotation(rotation)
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
        // The key-sized box ends at (x, y); a grown box keeps its centre.
        const double left = tx + m_x - m_width - static_cast<double>((int64_t{m_boxWidth} - m_width) / 2);
        const double top = ty + m_y - m_height - static_cast<double>((int64_t{m_boxHeight} - m_height) / 2);
        params.rect = TRect(TruncateToInt(left), TruncateToInt(top), TruncateToInt(left + m_boxWidth),
                            TruncateToInt(top + m_boxHeight));
        params.scale = 1.0f;
        params.opacity = combined.alpha;
        m_layout->Draw(params);
    }
    TSprite::Draw(parent, depth);
}
