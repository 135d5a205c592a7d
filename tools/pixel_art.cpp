// pixel_art: draws a small picture (a pointer, an icon) from a readable source
// that spells it out pixel by pixel.
//
//   pixel_art -o OUTPUT.png SOURCE
//
// Source format (UTF-8): lines whose first character is "#" and blank lines
// are comments until "rows"; then
//
//   size WIDTH HEIGHT
//   C = #RRGGBB        a character and its colour (opaque), or
//   C = clear          a character of a transparent pixel
//   rows
//
// followed by HEIGHT lines of WIDTH characters, each one of the palette. A
// fault is reported as "source:line: message" and the exit status is 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/raster_surface.h"

namespace {

bool Fail(const std::string& source, int line, const std::string& message)
{
    std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), line, message.c_str());
    return false;
}

bool ParseColour(const std::string& text, uint32_t& colour)
{
    if (text == "clear") {
        colour = 0;
        return true;
    }
    if (text.size() != 7 || text[0] != '#')
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (*end != '\0')
        return false;
    colour = 0xFF000000u | static_cast<uint32_t>(value);
    return true;
}

bool Read(const std::string& source, platform::Surface& surface)
{
    std::ifstream in(source);
    if (!in)
        return Fail(source, 0, "cannot be read");
    int width = 0;
    int height = 0;
    std::map<char, uint32_t> palette;
    std::string line;
    int number = 0;
    bool rows = false;
    while (!rows && std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "rows") {
            rows = true;
        } else if (first == "size") {
            if (!(fields >> width >> height) || width < 1 || height < 1 || width > 256 || height > 256)
                return Fail(source, number, "a size is two numbers from 1 to 256");
        } else {
            std::string equals, colour;
            uint32_t value = 0;
            if (first.size() != 1 || !(fields >> equals >> colour) || equals != "=" || !ParseColour(colour, value))
                return Fail(source, number, "a palette line is \"C = #RRGGBB\" or \"C = clear\"");
            palette[first[0]] = value;
        }
    }
    if (!rows || width == 0)
        return Fail(source, number, "a size and \"rows\" are expected");
    if (!surface.Reset(width, height))
        return Fail(source, number, "no memory for the picture");
    for (int y = 0; y < height; ++y) {
        if (!std::getline(in, line))
            return Fail(source, number, "the picture has fewer rows than its size");
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (static_cast<int>(line.size()) != width)
            return Fail(source, number, "a row is as wide as the picture");
        for (int x = 0; x < width; ++x) {
            const auto colour = palette.find(line[static_cast<size_t>(x)]);
            if (colour == palette.end())
                return Fail(source, number,
                            std::string("\"") + line[static_cast<size_t>(x)] + "\" is not in the palette");
            surface.SetPixel(x, y, colour->second);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "-o") {
        std::fprintf(stderr, "usage: pixel_art -o OUTPUT.png SOURCE\n");
        return 2;
    }
    platform::Surface surface;
    if (!Read(argv[3], surface))
        return 1;
    if (!platform::WriteSurfacePng(surface, argv[2])) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
