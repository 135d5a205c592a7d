// graph_art: draws the picture laid over every column of the report graphs'
// bars: a translucent gloss that tiles down the column. Across the picture a
// soft white highlight left of the middle, a shade toward the right edge and
// a thin dark left edge; down it a faint light line on the last row, so that
// the tiles show as gentle bands.
//
//   graph_art -o OUTPUT.png
//
// The picture is stretched across the column's width and tiled down its
// height; its top and bottom rows meet seamlessly apart from the band line.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/presenter.h"
#include "platform/raster_surface.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 16;

// A colour with straight alpha, composed layer over layer.
struct Paint {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied

    void Over(double red, double green, double blue, double alpha)
    {
        r = red * alpha + r * (1 - alpha);
        g = green * alpha + g * (1 - alpha);
        b = blue * alpha + b * (1 - alpha);
        a = alpha + a * (1 - alpha);
    }
    uint32_t Argb() const
    {
        auto channel = [this](double premultiplied) {
            const double straight = a > 0 ? premultiplied / a : 0;
            return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(straight, 0.0), 1.0) * 255));
        };
        const uint32_t alpha = static_cast<uint32_t>(std::lround(a * 255));
        return alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
};

double SmoothStep(double from, double to, double x)
{
    const double t = std::fmin(std::fmax((x - from) / (to - from), 0.0), 1.0);
    return t * t * (3 - 2 * t);
}

platform::Surface Draw()
{
    platform::Surface surface(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double u = (x + 0.5) / kWidth;
            Paint paint;
            const double highlight = (u - 0.3) / 0.16;
            paint.Over(1, 1, 1, 0.5 * std::exp(-highlight * highlight));
            paint.Over(0, 0, 0, 0.28 * SmoothStep(0.6, 1.0, u));
            if (x == 0)
                paint.Over(0, 0, 0, 0.3);
            if (y == kHeight - 1)
                paint.Over(1, 1, 1, 0.18);
            surface.SetPixel(x, y, paint.Argb());
        }
    }
    return surface;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::string(argv[1]) != "-o") {
        std::fprintf(stderr, "usage: graph_art -o OUTPUT.png\n");
        return 2;
    }
    if (!platform::WriteSurfacePng(Draw(), argv[2])) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
