// font_converter: turns an outline font (TrueType or CFF, read with FreeType)
// into the program's vector font format (".mvec"), optionally also as a C++
// source that carries the file as a byte array.
//
//   font_converter [--all] [--cpp FILE --symbol NAME] -o OUT.mvec FONT
//
// The font holds the printable ASCII characters, 160-255 and the characters
// that Windows-1252 puts at 0x80-0x9F, keyed by their Unicode code points.
// Every font must have "W" (the format takes its ascent from it); with --all
// a missing character of the set fails the conversion as well.
//
// Conversion: outlines in design units, unhinted, y growing downwards, scaled
// by one power of two per font so that every coordinate fits 16 bits (the
// size of an em in file units is kept in header bytes 6-9 as a float, which
// the reader ignores). The reader draws each quadratic as three chords:
// curves are split until that chord error stays under 1/8 pixel at 100-pixel
// text, and cubics become quadratics within the same tolerance. The program
// fills each group of contours even-odd while fonts fill non-zero: glyphs
// whose contours overlap put some contours into a second group (the two groups
// are drawn as a union); a glyph that two groups cannot express fails the
// conversion. Extents are the exact box of the converted outline, advances
// the design advances. There is no kerning: the format has none.
//
// Only FreeType is linked: the program's own libraries embed this tool's
// output.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

Point Mid(const Point& a, const Point& b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

// One segment of a contour: a line (control unused) or a quadratic.
struct Segment {
    bool curve = false;
    Point control;
    Point end;
};

struct Contour {
    Point start;
    std::vector<Segment> segments;
};

struct Glyph {
    uint32_t code = 0;
    double advance = 0.0;           // design units
    std::vector<Contour> contours;  // design units, y down
    std::vector<int> group;         // 0 or 1 per contour
};

// Windows-1252 0x80-0x9F: the 27 characters it defines there.
const uint32_t kCp1252High[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

std::vector<uint32_t> CharacterSet()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (uint32_t c = 160; c <= 255; ++c)
        codes.push_back(c);
    codes.insert(codes.end(), std::begin(kCp1252High), std::end(kCp1252High));
    std::sort(codes.begin(), codes.end());
    return codes;
}

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "font_converter: %s\n", message.c_str());
    std::exit(1);
}

// ---- Reading outlines --------------------------------------------------------

// The tolerance of a chord or of a cubic's quadratic, in design units; set
// once the font's line height is known.
double g_tolerance = 1.0;

struct Decomposer {
    std::vector<Contour>* contours = nullptr;
    Point pen;
};

Point FromVector(const FT_Vector* v)
{
    return {static_cast<double>(v->x), -static_cast<double>(v->y)};
}

int MoveTo(const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    d->pen = FromVector(to);
    d->contours->push_back(Contour{d->pen, {}});
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    d->pen = FromVector(to);
    d->contours->back().segments.push_back(Segment{false, {}, d->pen});
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    d->pen = FromVector(to);
    d->contours->back().segments.push_back(Segment{true, FromVector(control), d->pen});
    return 0;
}

// A cubic as quadratics: the quadratic through the cubic's end points whose
// control point is (3 (P1 + P2) - P0 - P3) / 4 is off by at most
// |P3 - 3 P2 + 3 P1 - P0| x sqrt(3) / 36; halves until that is within the
// tolerance.
void AddCubic(std::vector<Segment>& out, Point p0, Point p1, Point p2, Point p3, int depth)
{
    const double ex = p3.x - 3.0 * p2.x + 3.0 * p1.x - p0.x;
    const double ey = p3.y - 3.0 * p2.y + 3.0 * p1.y - p0.y;
    const double error = std::sqrt(ex * ex + ey * ey) * std::sqrt(3.0) / 36.0;
    if (error <= g_tolerance || depth >= 16) {
        const Point c{(3.0 * (p1.x + p2.x) - p0.x - p3.x) / 4.0, (3.0 * (p1.y + p2.y) - p0.y - p3.y) / 4.0};
        out.push_back(Segment{true, c, p3});
        return;
    }
    const Point a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3);
    const Point ab = Mid(a, b), bc = Mid(b, c);
    const Point m = Mid(ab, bc);
    AddCubic(out, p0, a, ab, m, depth + 1);
    AddCubic(out, m, bc, c, p3, depth + 1);
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    const Point end = FromVector(to);
    AddCubic(d->contours->back().segments, d->pen, FromVector(c1), FromVector(c2), end, 0);
    d->pen = end;
    return 0;
}

// The glyph's contours as FreeType gives them (cubics still as cubic points
// are converted once the tolerance is known, so outlines are read twice).
bool LoadOutline(FT_Face face, uint32_t code, Glyph& glyph)
{
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0)
        return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        Fail("cannot load the glyph of U+" + std::to_string(code));
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        Fail("the glyph of U+" + std::to_string(code) + " is not an outline");
    glyph.code = code;
    glyph.advance = static_cast<double>(slot->advance.x);
    glyph.contours.clear();
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    Decomposer decomposer;
    decomposer.contours = &glyph.contours;
    if (FT_Outline_Decompose(&slot->outline, &funcs, &decomposer) != 0)
        Fail("cannot read the outline of U+" + std::to_string(code));
    // Close every contour and drop empty ones.
    std::vector<Contour> closed;
    for (Contour& contour : glyph.contours) {
        if (contour.segments.empty())
            continue;
        const Point last = contour.segments.back().end;
        if (last.x != contour.start.x || last.y != contour.start.y)
            contour.segments.push_back(Segment{false, {}, contour.start});
        closed.push_back(std::move(contour));
    }
    glyph.contours = std::move(closed);
    return true;
}

// ---- Geometry ------------------------------------------------------------------

struct Box {
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    bool Empty() const { return left > right; }
    void Add(const Point& p)
    {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
};

double QuadAt(double p0, double c, double p2, double t)
{
    const double u = 1.0 - t;
    return u * u * p0 + 2.0 * u * t * c + t * t * p2;
}

// The exact box of the outline (curves' extremes included).
Box OutlineBox(const std::vector<Contour>& contours)
{
    Box box;
    for (const Contour& contour : contours) {
        Point pen = contour.start;
        box.Add(pen);
        for (const Segment& s : contour.segments) {
            box.Add(s.end);
            if (s.curve) {
                const double dx = pen.x - 2.0 * s.control.x + s.end.x;
                const double dy = pen.y - 2.0 * s.control.y + s.end.y;
                if (dx != 0.0) {
                    const double t = (pen.x - s.control.x) / dx;
                    if (t > 0.0 && t < 1.0)
                        box.Add({QuadAt(pen.x, s.control.x, s.end.x, t), QuadAt(pen.y, s.control.y, s.end.y, t)});
                }
                if (dy != 0.0) {
                    const double t = (pen.y - s.control.y) / dy;
                    if (t > 0.0 && t < 1.0)
                        box.Add({QuadAt(pen.x, s.control.x, s.end.x, t), QuadAt(pen.y, s.control.y, s.end.y, t)});
                }
            }
            pen = s.end;
        }
    }
    return box;
}

// Splits each quadratic at its middle until the error of the reader's three
// chords, |P0 - 2C + P2| / 36, is within the tolerance.
void SplitCurves(Contour& contour)
{
    std::vector<Segment> out;
    Point pen = contour.start;
    for (const Segment& s : contour.segments) {
        if (!s.curve) {
            out.push_back(s);
            pen = s.end;
            continue;
        }
        std::vector<Segment> pending{s};
        Point from = pen;
        while (!pending.empty()) {
            const Segment q = pending.back();
            pending.pop_back();
            const double dx = from.x - 2.0 * q.control.x + q.end.x;
            const double dy = from.y - 2.0 * q.control.y + q.end.y;
            if (std::sqrt(dx * dx + dy * dy) / 36.0 <= g_tolerance) {
                out.push_back(q);
                from = q.end;
                continue;
            }
            const Point a = Mid(from, q.control), b = Mid(q.control, q.end), m = Mid(a, b);
            pending.push_back(Segment{true, b, q.end});
            pending.push_back(Segment{true, a, m});
        }
        pen = s.end;
    }
    contour.segments = std::move(out);
}

// The contour as the reader draws it: lines, and each quadratic as three
// chords at t = 1/3, 2/3 and 1.
std::vector<Point> Polyline(const Contour& contour)
{
    std::vector<Point> points{contour.start};
    Point pen = contour.start;
    for (const Segment& s : contour.segments) {
        if (s.curve) {
            for (int k = 1; k <= 2; ++k) {
                const double t = k / 3.0;
                points.push_back({QuadAt(pen.x, s.control.x, s.end.x, t), QuadAt(pen.y, s.control.y, s.end.y, t)});
            }
        }
        points.push_back(s.end);
        pen = s.end;
    }
    return points;
}

// Whether filling each group even-odd and drawing the union gives the
// font's non-zero fill, sampled on a grid over the glyph.
class FillCheck {
public:
    FillCheck(const std::vector<Contour>& contours, const Box& box)
    {
        for (const Contour& c : contours)
            m_polylines.push_back(Polyline(c));
        constexpr int kSamples = 128;
        const double width = std::max(box.right - box.left, 1.0);
        const double height = std::max(box.bottom - box.top, 1.0);
        // Sample positions off any round fraction, so that they never lie on
        // shared or touching edges.
        for (int j = 0; j < kSamples; ++j) {
            const double y = box.top + (j + 0.4142135) * height / kSamples;
            Row row;
            for (size_t c = 0; c < m_polylines.size(); ++c)
                Crossings(m_polylines[c], static_cast<int>(c), y, row.crossings);
            std::sort(row.crossings.begin(), row.crossings.end(),
                      [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            for (int i = 0; i < kSamples; ++i)
                row.xs.push_back(box.left + (i + 0.7320508) * width / kSamples);
            m_rows.push_back(std::move(row));
        }
    }

    // group[c] is 0 or 1 for every contour.
    bool Matches(const std::vector<int>& group) const
    {
        const size_t n = m_polylines.size();
        std::vector<int> winding(n);
        for (const Row& row : m_rows) {
            std::fill(winding.begin(), winding.end(), 0);
            size_t next = 0;
            // Sweep left to right: counts of crossings to the left of x.
            for (double x : row.xs) {
                while (next < row.crossings.size() && row.crossings[next].x < x) {
                    winding[static_cast<size_t>(row.crossings[next].contour)] += row.crossings[next].direction;
                    ++next;
                }
                int total = 0;
                int parity[2] = {0, 0};
                for (size_t c = 0; c < n; ++c) {
                    total += winding[c];
                    parity[group[c]] ^= winding[c] & 1;
                }
                if ((total != 0) != (parity[0] != 0 || parity[1] != 0))
                    return false;
            }
        }
        return true;
    }

private:
    struct Crossing {
        double x;
        int contour;
        int direction;
    };
    struct Row {
        std::vector<Crossing> crossings;
        std::vector<double> xs;
    };

    static void Crossings(const std::vector<Point>& points, int contour, double y, std::vector<Crossing>& out)
    {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Point& a = points[i];
            const Point& b = points[i + 1];
            if ((a.y <= y) == (b.y <= y))
                continue;
            const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            out.push_back({x, contour, b.y > a.y ? 1 : -1});
        }
    }

    std::vector<std::vector<Point>> m_polylines;
    std::vector<Row> m_rows;
};

// Puts the contours into the fewest second-group contours that give the
// font's fill; false when no split into two groups does.
bool AssignGroups(Glyph& glyph)
{
    const size_t n = glyph.contours.size();
    glyph.group.assign(n, 0);
    if (n == 0)
        return true;
    const FillCheck check(glyph.contours, OutlineBox(glyph.contours));
    if (check.Matches(glyph.group))
        return true;
    if (n > 16)
        return false;
    // Contour 0 stays in the first group; try second groups by size.
    for (size_t size = 1; size < n; ++size) {
        for (uint32_t mask = 0; mask < (1u << (n - 1)); ++mask) {
            if (static_cast<size_t>(__builtin_popcount(mask)) != size)
                continue;
            for (size_t c = 0; c < n; ++c)
                glyph.group[c] = c > 0 && (mask >> (c - 1)) & 1 ? 1 : 0;
            if (check.Matches(glyph.group))
                return true;
        }
    }
    return false;
}

// ---- Writing ---------------------------------------------------------------------

void Put16(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

class Writer {
public:
    explicit Writer(double scale) : m_scale(scale) { }

    int16_t Unit(double design) const
    {
        const double v = std::round(design * m_scale);
        if (v < -32768.0 || v > 32767.0)
            Fail("a coordinate does not fit 16 bits");
        return static_cast<int16_t>(v);
    }

    void PutPoint(std::vector<uint8_t>& out, const Point& p) const
    {
        Put16(out, Unit(p.x));
        Put16(out, Unit(p.y));
    }

    std::vector<uint8_t> Program(const Glyph& glyph) const
    {
        std::vector<uint8_t> out{2, 1};
        for (int g = 0; g < 2; ++g) {
            bool first = true;
            for (size_t c = 0; c < glyph.contours.size(); ++c) {
                if (glyph.group[c] != g)
                    continue;
                if (g == 1 && first) {
                    out.push_back(1);  // the second group, filled with colour 1 as well
                    out.push_back(2);
                    out.push_back(1);
                }
                first = false;
                const Contour& contour = glyph.contours[c];
                out.push_back(4);
                PutPoint(out, contour.start);
                for (const Segment& s : contour.segments) {
                    if (s.curve) {
                        out.push_back(6);
                        PutPoint(out, s.control);
                    } else {
                        out.push_back(5);
                    }
                    PutPoint(out, s.end);
                }
            }
        }
        out.push_back(8);
        return out;
    }

private:
    double m_scale;
};

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

bool WriteCpp(const std::string& path, const std::string& symbol, const std::string& source,
              const std::vector<uint8_t>& bytes)
{
    std::string text = "// Made by font_converter from " + source +
                       "; rebuilt with the program.\n"
                       "#include <cstddef>\n#include <cstdint>\n\n"
                       "extern const uint8_t " +
                       symbol + "[];\nextern const size_t " + symbol + "Size;\n\nconst uint8_t " + symbol + "[] = {\n";
    char item[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(item, sizeof(item), "%u,", bytes[i]);
        text += item;
        if (i % 24 == 23)
            text += '\n';
    }
    text += "\n};\nconst size_t " + symbol + "Size = sizeof(" + symbol + ");\n";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string output, input, cppOutput, symbol;
    bool requireAll = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--cpp" && i + 1 < argc)
            cppOutput = argv[++i];
        else if (arg == "--symbol" && i + 1 < argc)
            symbol = argv[++i];
        else if (arg == "--all")
            requireAll = true;
        else if (!arg.empty() && arg[0] != '-' && input.empty())
            input = arg;
        else
            Fail("usage: font_converter [--all] [--cpp FILE --symbol NAME] -o OUT.mvec FONT");
    }
    if (output.empty() || input.empty() || (cppOutput.empty() != symbol.empty()))
        Fail("usage: font_converter [--all] [--cpp FILE --symbol NAME] -o OUT.mvec FONT");

    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        Fail("cannot start FreeType");
    FT_Face face;
    if (FT_New_Face(library, input.c_str(), 0, &face) != 0)
        Fail("cannot open " + input);
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        Fail(input + " has no Unicode character map");
    if (face->units_per_EM == 0)
        Fail(input + " has no design grid");

    // First pass: which characters exist, and the line height that fixes the
    // tolerance (the reader's ascent from "W" and descent from ASCII).
    std::vector<Glyph> glyphs;
    for (uint32_t code : CharacterSet()) {
        Glyph glyph;
        if (!LoadOutline(face, code, glyph)) {
            if (requireAll || code == 'W')
                Fail(input + " has no glyph for U+" + std::to_string(code));
            continue;
        }
        glyphs.push_back(std::move(glyph));
    }
    double ascent = 0.0, descent = 0.0;
    for (const Glyph& glyph : glyphs) {
        const Box box = OutlineBox(glyph.contours);
        if (box.Empty())
            continue;
        if (glyph.code == 'W')
            ascent = -box.top;
        if (glyph.code < 128 && glyph.code != '_')
            descent = std::max(descent, box.bottom);
    }
    // At 100-pixel text a design unit is 100 x 0.8 / (ascent + descent)
    // pixels; 1/8 pixel is the allowed error.
    g_tolerance = std::max((ascent + descent) / (8.0 * 100.0 * 0.8), 1e-3);

    // Second pass with cubics turned into quadratics at that tolerance.
    double largest = 1.0;
    for (Glyph& glyph : glyphs) {
        LoadOutline(face, glyph.code, glyph);
        for (Contour& contour : glyph.contours)
            SplitCurves(contour);
        if (!AssignGroups(glyph))
            Fail("the glyph of U+" + std::to_string(glyph.code) + " cannot be drawn from two even-odd groups");
        largest = std::max(largest, std::fabs(glyph.advance));
        for (const Contour& contour : glyph.contours) {
            largest = std::max({largest, std::fabs(contour.start.x), std::fabs(contour.start.y)});
            for (const Segment& s : contour.segments)
                largest = std::max(
                    {largest, std::fabs(s.end.x), std::fabs(s.end.y), std::fabs(s.control.x), std::fabs(s.control.y)});
        }
    }
    // The largest power of two that keeps every coordinate within 16 bits.
    const double scale = std::exp2(std::floor(std::log2(32000.0 / largest)));
    const Writer writer(scale);

    std::vector<uint8_t> file{'M', 'V', 'C', '4'};
    Put16(file, static_cast<int>(glyphs.size()));
    float em = static_cast<float>(face->units_per_EM * scale);
    uint32_t emBits;
    std::memcpy(&emBits, &em, 4);
    Put32(file, emBits);
    Put16(file, 0);
    std::vector<std::vector<uint8_t>> programs;
    size_t offset = 12 + 18 * glyphs.size();
    for (const Glyph& glyph : glyphs) {
        const Box box = OutlineBox(glyph.contours);
        Put32(file, glyph.code);
        if (box.Empty()) {
            for (int i = 0; i < 4; ++i)
                Put16(file, 0);
        } else {
            Put16(file, static_cast<int16_t>(std::floor(box.left * scale)));
            Put16(file, static_cast<int16_t>(std::ceil(box.right * scale)));
            Put16(file, static_cast<int16_t>(std::floor(box.top * scale)));
            Put16(file, static_cast<int16_t>(std::ceil(box.bottom * scale)));
        }
        Put16(file, writer.Unit(glyph.advance));
        Put32(file, static_cast<uint32_t>(offset));
        programs.push_back(writer.Program(glyph));
        offset += programs.back().size();
    }
    for (const std::vector<uint8_t>& program : programs)
        file.insert(file.end(), program.begin(), program.end());

    FT_Done_Face(face);
    FT_Done_FreeType(library);

    if (!WriteFile(output, file))
        Fail("cannot write " + output);
    if (!cppOutput.empty() && !WriteCpp(cppOutput, symbol, BaseName(input), file))
        Fail("cannot write " + cppOutput);
    return 0;
}
