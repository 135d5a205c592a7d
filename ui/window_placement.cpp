#include "ui/window_placement.h"

#include "ui/style_lookup.h"
#include "ui/window.h"

namespace {

// Codes and results are kept within this magnitude, so that no sum of a
// position and a size can overflow, whatever a style holds.
constexpr int64_t kPlaceLimit = int64_t(1) << 28;

int32_t Clamp(int64_t value)
{
    if (value < -kPlaceLimit)
        return static_cast<int32_t>(-kPlaceLimit);
    if (value > kPlaceLimit)
        return static_cast<int32_t>(kPlaceLimit);
    return static_cast<int32_t>(value);
}

// A position code to pixels (P the parent's extent, s the window's size).
int64_t ResolvePosition(int64_t pos, int64_t size, int64_t parentExtent, bool alignGiven)
{
    if (pos > kPlaceCentreMax)
        return pos + parentExtent - kPlaceFarEdge;
    if (pos > kPlacePixelsMax)
        return parentExtent / 2 - size / 2 + pos - kPlaceCentre;
    if (pos < 0 && !alignGiven)
        return parentExtent + pos;
    return pos;
}

// A centred or far-edge position together with a relative size: the window
// keeps the same distance d from both edges of the parent.
void ResolveCombined(int64_t& pos, int64_t& size, int64_t parentExtent)
{
    const int64_t d = pos > kPlaceCentreMax ? pos + parentExtent - kPlaceFarEdge : pos - kPlaceCentre;
    if (d >= 0) {
        size = size + parentExtent - 2 * d - kPlaceFarEdge;
        pos = 2 * d;
    } else {
        size = size + parentExtent + 2 * d - kPlaceFarEdge;
        pos = 0;
    }
}

}  // namespace

void ResolveAxis(int32_t& posCode, int32_t& sizeCode, int32_t parentExtent, bool centreAnchor, bool farAnchor,
                 bool alignGiven, bool hasParent)
{
    int64_t pos = posCode;
    int64_t size = sizeCode;
    const int64_t extent = parentExtent;

    // The anchor moves a plain or far-edge position from the window's centre
    // or far edge to its near edge.
    if (pos < kPlacePixelsMax || pos > kPlaceCentreMax) {
        if (centreAnchor) {
            if (size == 0)
                return;
            pos -= size / 2;
        } else if (farAnchor) {
            if (size == 0)
                return;
            pos -= size;
        }
    }
    if (hasParent) {
        if (size > kPlaceCentre) {
            if (pos > kPlacePixelsMax) {
                ResolveCombined(pos, size, extent);
            } else {
                pos = ResolvePosition(pos, size, extent, alignGiven);
                size = size + extent - pos - kPlaceFarEdge;
            }
        } else if (size >= 0) {
            pos = ResolvePosition(pos, size, extent, alignGiven);
        } else {
            size = -size;
            if (size > kPlaceCentre) {
                if (pos > kPlacePixelsMax) {
                    ResolveCombined(pos, size, extent);
                } else {
                    // A relative size backwards: from the parent's near edge
                    // (plus the offset) up to the resolved position.
                    pos = ResolvePosition(pos, size, extent, alignGiven);
                    int64_t reach = pos + (size - kPlaceFarEdge);
                    if (reach < 0)
                        reach = 0;
                    size = reach;
                    pos -= reach;
                }
            } else {
                pos = ResolvePosition(pos, size, extent, alignGiven);
                pos -= size;
            }
        }
    }
    posCode = Clamp(pos);
    sizeCode = Clamp(size);
}

void TWindow::ApplyPlacement(const TStyleLookup& style)
{
    int32_t x = Clamp(style.GetInt("x", 0));
    int32_t y = Clamp(style.GetInt("y", 0));
    int32_t w = Clamp(style.GetInt("w", GetWidth()));
    int32_t h = Clamp(style.GetInt("h", GetHeight()));

    // Codes that need the parent's size wait until the parent has one.
    const TWindow* parent = GetParent();
    if (parent) {
        if ((w < 0 || x < 0 || w > kPlaceCentre || x > kPlacePixelsMax) && parent->GetWidth() == 0)
            return;
        if ((h < 0 || y < 0 || h > kPlaceCentre || y > kPlacePixelsMax) && parent->GetHeight() == 0)
            return;
    }
    // Codes that need the window's own size wait until it has one.
    if ((x > kPlacePixelsMax || x < 0) && w == 0)
        return;
    if ((y > kPlacePixelsMax || y < 0) && h == 0)
        return;

    const int32_t alignCode = style.GetInt("align", -1);
    const bool alignGiven = alignCode != -1;
    const int32_t align = alignGiven ? alignCode : 0;
    const int32_t parentWidth = parent ? parent->GetWidth() : 0;
    const int32_t parentHeight = parent ? parent->GetHeight() : 0;
    ResolveAxis(x, w, parentWidth, (align & 1) != 0, (align & 2) != 0, alignGiven, parent != nullptr);
    ResolveAxis(y, h, parentHeight, (align & 4) != 0, (align & 8) != 0, alignGiven, parent != nullptr);

    // Only what is still 0 is filled in.
    const TRect& rect = GetRect();
    SetPosition(rect.left != 0 ? rect.left : x, rect.top != 0 ? rect.top : y);
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    SetSize(width != 0 ? width : w, height != 0 ? height : h);
}
