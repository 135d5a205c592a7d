#include "platform/display_system.h"

#include <cmath>

namespace platform {

void WindowToFrame(int windowWidth, int windowHeight, int frameWidth, int frameHeight, int& x, int& y)
{
    if (windowWidth <= 0 || windowHeight <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return;
    const double frameAspect = static_cast<double>(frameWidth) / frameHeight;
    const double windowAspect = static_cast<double>(windowWidth) / windowHeight;
    double scale = 1.0;
    double left = 0.0;
    double top = 0.0;
    if (std::fabs(frameAspect - windowAspect) < 0.0001) {
        scale = static_cast<double>(windowWidth) / frameWidth;
    } else if (frameAspect > windowAspect) {
        // Bars above and below.
        scale = static_cast<double>(windowWidth) / frameWidth;
        const int shownHeight = static_cast<int>(std::floor(frameHeight * scale));
        top = (windowHeight - shownHeight) / 2;
    } else {
        // Bars left and right.
        scale = static_cast<double>(windowHeight) / frameHeight;
        const int shownWidth = static_cast<int>(std::floor(frameWidth * scale));
        left = (windowWidth - shownWidth) / 2;
    }
    x = static_cast<int>(std::floor((x - left) / scale));
    y = static_cast<int>(std::floor((y - top) / scale));
}

}  // namespace platform
