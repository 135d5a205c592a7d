#include "tools/keyboard_art/svg_art.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace keyboard_art {

namespace {

// Writes the bytes unless the file holds them already.
bool WriteIfChanged(const std::string& bytes, const std::string& path, std::string& error)
{
    std::string old;
    // A file that cannot be read is simply rewritten.
    if (ReadFile(path, old) && old == bytes)
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checking after close catches a failed open as well as a failed write or flush.
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Each part is trimmed: "a, ,b" gives "a", "" and "b", a trailing separator adds no empty last
// part, and empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(Trim(part));
    return parts;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

std::string Number(double value)
{
    // Tiny magnitudes print as "0", so no "-0" appears.
    if (std::fabs(value) < 0.0005)
        return "0";
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string number = text;
    // Because "%.3f" always writes a point, only fraction zeros go: 2.5 gives "2.500" then "2.5",
    // and 10 gives "10.000", "10." then "10".
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.')
        number.pop_back();
    return number;
}

std::string EscapeXml(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

bool ArtSet::Open(const std::string& folder, std::string& error)
{
    m_folder = folder;
    m_style.clear();
    const std::string path = folder + "/style.txt";
    std::string text;
    if (!ReadFile(path, text)) {
        error = path + ": cannot be read";
        return false;
    }
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        // A line is skipped only when "#" is its very first character; a later "#" stays in the
        // value, so a colour such as "#ffffff" survives.
        const std::string content = Trim(raw.substr(0, raw.find('#') == 0 ? 0 : raw.size()));
        if (content.empty())
            continue;
        const size_t colon = content.find(':');
        if (colon == std::string::npos || Trim(content.substr(0, colon)).empty() ||
            Trim(content.substr(colon + 1)).empty()) {
            error = path + ":" + std::to_string(line) + ": expected \"name: value\"";
            return false;
        }
        // A name given twice keeps its last value.
        m_style[Trim(content.substr(0, colon))] = Trim(content.substr(colon + 1));
    }
    return true;
}

std::string ArtSet::Style(const std::string& name) const
{
    const auto it = m_style.find(name);
    return it == m_style.end() ? std::string() : it->second;
}

double ArtSet::StyleNumber(const std::string& name) const
{
    // A missing or non-numeric style gives 0.
    return std::atof(Style(name).c_str());
}

bool ArtSet::Read(const std::string& name, std::string& text, std::string& error) const
{
    const std::string path = m_folder + "/templates/" + name + ".svg";
    if (!ReadFile(path, text)) {
        error = path + ": cannot be read (no such template)";
        return false;
    }
    return true;
}

bool ArtSet::Lookup(const std::string& mark, const Values& values, std::string& filled) const
{
    // The caller's values are tried before the style, so a value hides a style entry of the same
    // name.
    const auto value = values.find(mark);
    if (value != values.end()) {
        filled = value->second;
        return true;
    }
    const auto style = m_style.find(mark);
    if (style != m_style.end()) {
        filled = style->second;
        return true;
    }
    // "name-4", "width*0.3", "step*-0.1+1": a numeric value (or such a sum)
    // and a number, which may be negative, joined by an operator.
    auto signOfOperand = [&](size_t at) {
        const std::string before = Trim(mark.substr(0, at));
        return mark[at] == '-' && !before.empty() && std::string("+-*/").find(before.back()) != std::string::npos;
    };
    size_t op = mark.find_last_of("+-*/");
    while (op != std::string::npos && op > 0 && signOfOperand(op))
        op = mark.find_last_of("+-*/", op - 1);
    // A mark that starts with its only operator, such as "-4", is no sum and has no value.
    if (op == std::string::npos || op == 0)
        return false;
    std::string base;
    const std::string operand = Trim(mark.substr(op + 1));
    // The left side may itself be a sum resolved recursively, but the right side must be a plain
    // number, not a name.
    if (!Lookup(Trim(mark.substr(0, op)), values, base) || base.empty() || operand.empty())
        return false;
    char* end = nullptr;
    const double left = std::strtod(base.c_str(), &end);
    if (*end != '\0')
        return false;
    const double right = std::strtod(operand.c_str(), &end);
    // Division by zero leaves the mark without a value.
    if (*end != '\0' || (mark[op] == '/' && right == 0))
        return false;
    switch (mark[op]) {
    case '+':
        filled = Number(left + right);
        break;
    case '-':
        filled = Number(left - right);
        break;
    case '*':
        filled = Number(left * right);
        break;
    default:
        filled = Number(left / right);
        break;
    }
    return true;
}

bool ArtSet::Fill(const std::string& name, const Values& values, std::string& svg, std::string& error) const
{
    std::string text;
    return Read(name, text, error) && FillText(text, m_folder + "/templates/" + name + ".svg", values, svg, error);
}

bool ArtSet::FillText(const std::string& text, const std::string& file, const Values& values, std::string& svg,
                      std::string& error) const
{
    svg.clear();
    svg.reserve(text.size());
    // Counts newlines only so that faults can name the template's line.
    int line = 1;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c != '{') {
            if (c == '\n')
                ++line;
            svg += c;
            ++at;
            continue;
        }
        const size_t close = text.find('}', at);
        const std::string mark = close == std::string::npos ? std::string() : text.substr(at + 1, close - at - 1);
        std::string filled;
        // An unclosed "{" gives an empty mark. A mark may neither span lines nor hold another "{",
        // and any of these is a fault; a "}" outside a mark is copied as it stands.
        if (mark.empty() || mark.find_first_of("{\n") != std::string::npos || !Lookup(mark, values, filled)) {
            error = file + ":" + std::to_string(line) + ": no value for \"{" + mark + "}\"";
            return false;
        }
        svg += filled;
        at = close + 1;
    }
    return true;
}

namespace {

// The caller owns a returned handle and must unref it; on failure the result is null with `error`
// set.
RsvgHandle* OpenSvg(const std::string& svg, std::string& error)
{
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
    if (handle == nullptr) {
        error = std::string("not SVG: ") + (gerror != nullptr ? gerror->message : "unknown fault");
        if (gerror != nullptr)
            g_error_free(gerror);
    }
    return handle;
}

// Where an element is drawn: the document at its own size in pixels (a
// picture of width x height shows its top-left part); a document without a
// size fills the picture.
RsvgRectangle ElementViewport(RsvgHandle* handle, int width, int height)
{
    gdouble w = 0;
    gdouble h = 0;
    // A document of 200 x 100 pixels gives that rectangle even in a 300 x 300 picture.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) && w > 0 && h > 0)
        return RsvgRectangle{0, 0, w, h};
    return RsvgRectangle{0, 0, static_cast<double>(width), static_cast<double>(height)};
}

}  // namespace

bool ElementCentre(const std::string& svg, const std::string& id, int width, int height, double& x, double& y,
                   std::string& error)
{
    RsvgHandle* handle = OpenSvg(svg, error);
    if (handle == nullptr)
        return false;
    const std::string ref = "#" + id;
    const RsvgRectangle viewport = ElementViewport(handle, width, height);
    RsvgRectangle ink{};
    RsvgRectangle logical{};
    // The element is looked up first; its geometry is then taken in the viewport's pixels, and its
    // logical box gives the centre.
    const bool found = rsvg_handle_has_sub(handle, ref.c_str()) &&
                       rsvg_handle_get_geometry_for_layer(handle, ref.c_str(), &viewport, &ink, &logical, nullptr);
    g_object_unref(handle);
    if (!found) {
        error = "no element \"" + id + "\"";
        return false;
    }
    x = logical.x + logical.width / 2;
    y = logical.y + logical.height / 2;
    return true;
}

bool RenderSvg(const std::string& svg, int width, int height, platform::Surface& picture, std::string& error,
               const std::string& id)
{
    // Both sides must be from 1 to kMaxSide.
    if (width <= 0 || height <= 0 || width > platform::Surface::kMaxSide || height > platform::Surface::kMaxSide) {
        error = "picture size " + std::to_string(width) + " x " + std::to_string(height) + " out of range";
        return false;
    }
    RsvgHandle* handle = OpenSvg(svg, error);
    if (handle == nullptr)
        return false;
    const std::string ref = "#" + id;
    if (!id.empty() && !rsvg_handle_has_sub(handle, ref.c_str())) {
        g_object_unref(handle);
        error = "no element \"" + id + "\"";
        return false;
    }
    GError* gerror = nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The whole document is stretched over the picture, while a single element is drawn where it
    // lies in the document at the document's own size.
    const RsvgRectangle viewport = id.empty() ? RsvgRectangle{0, 0, static_cast<double>(width), static_cast<double>(height)}
                                              : ElementViewport(handle, width, height);
    const bool drawn = (id.empty() ? rsvg_handle_render_document(handle, cr, &viewport, &gerror)
                                   : rsvg_handle_render_layer(handle, cr, ref.c_str(), &viewport, &gerror)) != 0;
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        error = std::string("SVG not drawn: ") + (gerror != nullptr ? gerror->message : "unknown fault");
        if (gerror != nullptr)
            g_error_free(gerror);
        cairo_surface_destroy(surface);
        return false;
    }
    // Cairo must flush pending drawing before its pixel memory is read.
    cairo_surface_flush(surface);
    picture.Reset(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const uint32_t* from = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint32_t* to = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            // Cairo's words are premultiplied 0xAARRGGBB.
            const uint32_t p = from[x];
            const uint32_t a = p >> 24;
            if (a == 0) {
                // A fully transparent pixel becomes 0, which also avoids dividing by zero below.
                to[x] = 0;
                continue;
            }
            // Undoes the premultiplication with rounding: a = 128 and c = 64 give (16320 + 64) /
            // 128 = 128. The min keeps rounding from going above 255.
            auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            to[x] = (a << 24) | (straight((p >> 16) & 0xFF) << 16) | (straight((p >> 8) & 0xFF) << 8) |
                    straight(p & 0xFF);
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

bool WritePicture(const platform::Surface& picture, const std::string& path, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.Width());
    image.height = static_cast<png_uint_32>(picture.Height());
    // The word 0xAARRGGBB is the bytes B, G, R, A on a little-endian machine.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    // Pitch counts pixels, so four bytes each give the row's byte stride.
    const png_int_32 rowStride = static_cast<png_int_32>(picture.Pitch()) * 4;
    png_alloc_size_t size = 0;
    // With no buffer, this first call only reports the encoded size into `size`.
    if (picture.IsEmpty() ||
        !png_image_write_to_memory(&image, nullptr, &size, 0, picture.Pixels(), rowStride, nullptr)) {
        error = path + ": cannot be encoded";
        png_image_free(&image);
        return false;
    }
    std::string bytes(size, '\0');
    const bool ok = png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.Pixels(), rowStride, nullptr);
    png_image_free(&image);
    if (!ok) {
        error = path + ": cannot be encoded";
        return false;
    }
    // Keeps only the bytes the second call reports as written.
    bytes.resize(size);
    return WriteIfChanged(bytes, path, error);
}

bool WriteText(const std::string& text, const std::string& path, std::string& error)
{
    return WriteIfChanged(text, path, error);
}

}  // namespace keyboard_art
