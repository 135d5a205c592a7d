// stand_in_art: draws one flat picture of the screens from its row in the
// list of stand-in pictures (rounded boxes in one colour with an edge, some
// with an arrow, and flat icons), until the screens' art is drawn from its
// own sources.
//
//   stand_in_art -o OUTPUT.png SOURCE PATH
//
// Source format (UTF-8): lines whose first character is "#" and blank lines
// are comments; a row is
//
//   path | width height | shape radius | fill | edge
//
// with blanks around the fields ignored. The shape is "box" (a rounded box
// with a two-pixel edge), "up" or "down" (a box with a white arrow in its
// middle), "folder" (a box with a tab on its top left) or "disk" (a flat box
// across the middle with a white light on its right); colours are
// "#RRGGBB". Outside the shape the picture is clear.
// Edges are smoothed by sampling each pixel 4 x 4 times. A fault is reported
// as "source:line: message" and the exit status is 1.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/raster_surface.h"

namespace {

struct Row {
    std::string path;
    int width = 0;
    int height = 0;
    std::string shape;
    double radius = 0;
    uint32_t fill = 0;
    uint32_t edge = 0;
};

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '|'))
        fields.push_back(Trim(field));
    return fields;
}

bool ParseColour(const std::string& text, uint32_t& colour)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (*end != '\0')
        return false;
    colour = 0xFF000000u | static_cast<uint32_t>(value);
    return true;
}

// The row of the path; false with a message naming the line of a bad row.
bool ReadRow(const std::string& source, const std::string& path, Row& row, std::string& error)
{
    std::ifstream in(source);
    if (!in) {
        error = source + ": cannot be read";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = Trim(line);
        if (text.empty() || text[0] == '#')
            continue;
        const std::vector<std::string> fields = Fields(text);
        const std::string where = source + ":" + std::to_string(number) + ": ";
        if (fields.size() != 5) {
            error = where + "a row has five fields";
            return false;
        }
        if (fields[0] != path)
            continue;
        row.path = fields[0];
        std::istringstream size(fields[1]);
        std::istringstream shape(fields[2]);
        if (!(size >> row.width >> row.height) || row.width < 1 || row.height < 1 || row.width > 2048 ||
            row.height > 2048) {
            error = where + "a size is two numbers from 1 to 2048";
            return false;
        }
        const bool read = static_cast<bool>(shape >> row.shape >> row.radius);
        const bool known = row.shape == "box" || row.shape == "up" || row.shape == "down" || row.shape == "folder" ||
                           row.shape == "disk";
        if (!read || !known || row.radius < 0) {
            error = where + "a shape is box, up, down, folder or disk with a radius";
            return false;
        }
        if (!ParseColour(fields[3], row.fill) || !ParseColour(fields[4], row.edge)) {
            error = where + "a colour is #RRGGBB";
            return false;
        }
        return true;
    }
    error = source + ": no row for " + path;
    return false;
}

// Inside the rounded box [0, w] x [0, h] shrunk by `inset`.
bool InBox(double x, double y, double w, double h, double radius, double inset)
{
    const double left = inset, top = inset, right = w - inset, bottom = h - inset;
    if (x < left || y < top || x > right || y > bottom)
        return false;
    const double r = std::fmax(radius - inset, 0.0);
    const double cx = std::fmin(std::fmax(x, left + r), right - r);
    const double cy = std::fmin(std::fmax(y, top + r), bottom - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Inside the arrow, a triangle in the middle third of the box.
bool InArrow(double x, double y, double w, double h, bool up)
{
    const double size = std::fmin(w, h) * 0.4;
    const double cx = w / 2, cy = h / 2;
    double t = (y - (cy - size / 2)) / size;  // 0 at the top of the arrow, 1 at its bottom
    if (t < 0 || t > 1)
        return false;
    if (!up)
        t = 1 - t;
    return std::fabs(x - cx) <= t * size / 2 + 0.5;
}

// Inside the row's shape shrunk by `inset`.
bool InShape(const Row& row, double x, double y, double inset)
{
    const double w = row.width, h = row.height;
    if (row.shape == "folder") {
        const double bodyTop = h * 0.28, tabTop = h * 0.12;
        return InBox(x, y - bodyTop, w, h - bodyTop, row.radius, inset) ||
               InBox(x, y - tabTop, w * 0.45, h * 0.3, row.radius, inset);
    }
    if (row.shape == "disk") {
        const double top = h * 0.22;
        return InBox(x, y - top, w, h - 2 * top, row.radius, inset);
    }
    return InBox(x, y, w, h, row.radius, inset);
}

// Inside the white mark of the shape: the arrow of "up" and "down", the
// light of "disk".
bool InMark(const Row& row, double x, double y)
{
    const double w = row.width, h = row.height;
    if (row.shape == "up" || row.shape == "down")
        return InArrow(x, y, w, h, row.shape == "up");
    if (row.shape == "disk") {
        const double r = h * 0.08, cx = w * 0.78, cy = h * 0.5;
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    }
    return false;
}

uint32_t Mix(uint32_t from, uint32_t to, double share)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = (from >> shift) & 0xFF;
        const double b = (to >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(a + (b - a) * share)) << shift;
    }
    return out;
}

platform::Surface Draw(const Row& row)
{
    platform::Surface surface(row.width, row.height);
    constexpr int kSamples = 4;
    for (int y = 0; y < row.height; ++y) {
        for (int x = 0; x < row.width; ++x) {
            int inside = 0, inner = 0, arrow = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double px = x + (sx + 0.5) / kSamples;
                    const double py = y + (sy + 0.5) / kSamples;
                    if (!InShape(row, px, py, 0))
                        continue;
                    ++inside;
                    if (InShape(row, px, py, 2))
                        ++inner;
                    if (InMark(row, px, py))
                        ++arrow;
                }
            }
            if (inside == 0)
                continue;
            const double all = kSamples * kSamples;
            uint32_t colour = Mix(row.edge, row.fill, inside > 0 ? static_cast<double>(inner) / inside : 0);
            colour = Mix(colour, 0xFFFFFFFFu, static_cast<double>(arrow) / inside);
            const uint32_t alpha = static_cast<uint32_t>(std::lround(255.0 * inside / all));
            surface.SetPixel(x, y, (colour & 0x00FFFFFFu) | (alpha << 24));
        }
    }
    return surface;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || std::string(argv[1]) != "-o") {
        std::fprintf(stderr, "usage: stand_in_art -o OUTPUT.png SOURCE PATH\n");
        return 2;
    }
    Row row;
    std::string error;
    if (!ReadRow(argv[3], argv[4], row, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!platform::WriteSurfacePng(Draw(row), argv[2])) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
