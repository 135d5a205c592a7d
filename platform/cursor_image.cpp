/*
 * Builds pointer images from cursor pictures and draws them into frames. MakeCursorImage copies
 * the picture row by row, turning key-colour or transparent pixels into 0 and making every other
 * pixel opaque; DrawCursorImage copies only the pixels with nonzero alpha, clipped to the frame.
 */
#include "platform/cursor_image.h"

#include <algorithm>

namespace platform {

Surface MakeCursorImage(const uint32_t* pixels, int width, int height, int pitch, bool hasAlpha)
{
    Surface image;
    // A pitch smaller than the width would make rows overlap, so it also gives the empty image.
    if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width || !image.Reset(width, height))
        return image;
    for (int y = 0; y < height; ++y) {
        const uint32_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        uint32_t* row = image.Row(y);
        for (int x = 0; x < width; ++x)
            row[x] = IsCursorPixelTransparent(source[x], hasAlpha) ? 0u : (source[x] | 0xFF000000u);
    }
    return image;
}

void DrawCursorImage(Surface& frame, const Surface& image, int x, int y)
{
    // Bounds are 64-bit so that negating or subtracting extreme positions cannot overflow; e.g. x
    // = -3 with a 10-wide image on a 100-wide frame gives columns 3 to 9, landing at frame columns
    // 0 to 6.
    const int64_t left = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t top = std::max<int64_t>(0, -static_cast<int64_t>(y));
    const int64_t right = std::min<int64_t>(image.Width(), static_cast<int64_t>(frame.Width()) - x);
    const int64_t bottom = std::min<int64_t>(image.Height(), static_cast<int64_t>(frame.Height()) - y);
    for (int64_t row = top; row < bottom; ++row) {
        const uint32_t* source = image.Row(static_cast<int>(row));
        uint32_t* target = frame.Row(static_cast<int>(row + y));
        for (int64_t column = left; column < right; ++column) {
            const uint32_t pixel = source[column];
            if ((pixel >> 24) != 0)
                target[column + x] = pixel;
        }
    }
}

}  // namespace platform
