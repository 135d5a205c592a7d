/*
 * Turns each keyboard block of a source table into picture jobs, a layout XML and, when hands are
 * asked for, hand pictures, a hands XML and a fingers list, then draws and writes them under the
 * staged folder. GenerateKeyboards parses the table and opens the art set. For each block,
 * BuildKeyboard resolves every key token against a key table, places the faces on a unit grid,
 * turns each half about its own pivot and shifts the result into the background's frame.
 * BuildKeyboard fills a BuiltKeyboard completely before anything is drawn or written, and
 * DrawPicture and WriteStaged then put the files on disk. The first failure stops the whole run,
 * and files already written for earlier blocks stay in place.
 */
#include "tools/keyboard_art/keyboard_build.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tutor/key_tables.h"

namespace keyboard_art {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Room around a turned face in its picture, for the smoothed edge.
constexpr double kPictureMargin = 1.5;

// --- Colours -------------------------------------------------------------------

struct Colour {
    double r = 0, g = 0, b = 0;
};

// Accepts only "#" followed by six hex digits, and `*end` rejects text such as "#12G456". Each
// byte is divided by 255, so "#FF8000" gives 1, about 0.502 and 0.
bool ParseColour(const std::string& text, Colour& colour)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (*end != '\0')
        return false;
    colour = {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
    return true;
}

std::string Hex(const Colour& c)
{
    // Each channel is clamped to the range 0 to 1 and then rounded, so 0.5 gives lround(127.5) =
    // 128, written "80". The 8-byte buffer holds '#', six digits and the terminator.
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

Colour Mix(const Colour& a, const Colour& b, double t)
{
    // A linear blend where t = 0 gives a and t = 1 gives b. t is not clamped here, but Hex clamps
    // each channel of the result.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// --- The keys of the table -----------------------------------------------------------

struct KeyCodes {
    // `id` is the key's code. `id2` is the code of the character that shares this key with shift
    // added, and it stays -1 when there is none.
    int id = -1;
    int id2 = -1;
    // Finger -1 means no finger and 0 is the thumb. Wherever a finger is set without a table
    // entry, fingers 5 and up count as the right hand.
    int finger = -1;
    bool right = false;
    // A key has one cap or two. With two, the first is the unshifted character and the second the
    // shifted one.
    std::vector<std::string> caps;
    bool word = false;  // the cap is a word (Shift, Enter), set smaller
};

// Keys that the source names by a word. Both shift keys get codes below zero (-100 and -101), and
// the rest of this file looks them up by those codes.
struct NamedKey {
    const char* name;
    int id;
    int id2;
    int tableCode;       // the table entry that gives its finger; 0 for none
    int finger;          // when the table gives none (-1: no finger)
    const char* legend;  // what a US keyboard prints on the key (mark-up); null: nothing
};
// "enter_space" carries space's code 32 but takes its finger from the table's entry for code 13.
// It is later laid on Enter's face and left out of the duplicate-code check.
constexpr NamedKey kNamedKeys[] = {
    {"backspace", 8, -1, 8, 8, "Backspace"},
    {"tab", 9, -1, 9, 1, "Tab"},
    {"enter", 13, 10, 13, 8, "Enter"},
    {"space", 32, -1, 32, 0, nullptr},
    {"left_shift", -100, -1, 130, 1, "Shift"},
    {"right_shift", -101, -1, 131, 8, "Shift"},
    {"caps", 132, -1, 0, 1, "Caps Lock"},
    {"ctrl", 133, -1, 0, -1, "Ctrl"},
    {"alt", 134, -1, 0, -1, "Alt"},
    {"alt_right", 135, -1, 0, -1, "Alt"},
    {"ctrl_right", 136, -1, 0, -1, "Ctrl"},
    {"numlock", 144, -1, 0, -1, "Num<br>Lock"},
    {"enter_space", 32, -1, 13, 8, nullptr},
};

// The size of a word cap, of the caps' size: a key's word must fit its face.
constexpr double kWordCapScale = 0.64;
// A key of two caps: each this much of the caps' size, their middles this
// much of the face's height above and below its middle. The keyboard scales
// the caps' sizes but not their places, so the caps stay close to the middle:
// both stay on the face from the lesson screen's half size to full size.
constexpr double kTwoCapScale = 0.72;
constexpr double kTwoCapOffset = 0.12;

// A cap's text as the text engine reads it: a backslash escapes.
std::string CapText(char c)
{
    // A backslash is doubled, so the cap text for '\' is two backslashes. Every other character is
    // returned as a single character.
    return c == '\\' ? std::string("\\\\") : std::string(1, c);
}

// A token is "plus" for '+', a single character, or a name from kNamedKeys. A named key's finger
// comes from its table entry when tableCode is set and that entry is placed; otherwise it comes
// from the row's own fallback, so "caps" gets finger 1 on the left hand. A single character must
// be a placed, unshifted printable character other than space. The finger overrides apply only to
// single characters.
bool ResolveKey(const std::string& token, const CKeyTable& table, const std::map<int, int>& fingerOverrides,
                KeyCodes& codes, std::string& message)
{
    int character = -1;
    if (token == "plus") {
        character = '+';
    } else if (token.size() == 1) {
        character = static_cast<unsigned char>(token[0]);
    } else {
        for (const NamedKey& named : kNamedKeys) {
            if (token != named.name)
                continue;
            codes.id = named.id;
            codes.id2 = named.id2;
            if (named.legend != nullptr) {
                codes.caps = {named.legend};
                codes.word = true;
            }
            const CKeyEntry& entry = LookupKey(table, named.tableCode);
            if (named.tableCode != 0 && entry.bits != 0) {
                codes.finger = entry.StoredFinger();
                codes.right = entry.IsRightHand();
            } else {
                codes.finger = named.finger;
                codes.right = named.finger >= 5;
            }
            return true;
        }
        message = "unknown key \"" + token + "\"";
        return false;
    }
    const CKeyEntry& entry = LookupKey(table, character);
    // Space and control codes (32 and below) and anything from 127 up are refused here, as is any
    // character the table does not place. Space is reached only through the named "space" key.
    if (character <= 32 || character >= 127 || entry.bits == 0) {
        message = "\"" + token + "\" has no place in the key table";
        return false;
    }
    if (entry.IsShifted()) {
        message = "\"" + token + "\" is typed with shift: name its key by the character without shift";
        return false;
    }
    codes.id = character;
    codes.finger = entry.StoredFinger();
    codes.right = entry.IsRightHand();
    // The scan keeps the highest code whose entry equals this key's bits with the shift flag
    // added, because each later match overwrites `id2`.
    for (int shifted = 33; shifted < 127; ++shifted) {
        if (LookupKey(table, shifted).bits == (entry.bits | CKeyEntry::kShift))
            codes.id2 = shifted;
    }
    // A letter gets only its capital as a cap: 'a' minus 32 is 'A'. No shifted cap is added even
    // when `id2` was found.
    if (character >= 'a' && character <= 'z') {
        codes.caps = {std::string(1, static_cast<char>(character - 32))};
    } else {
        codes.caps = {CapText(static_cast<char>(character))};
        if (codes.id2 > 0)
            codes.caps.push_back(CapText(static_cast<char>(codes.id2)));
    }
    // Overrides are keyed by the unshifted character. The hand follows the overriding finger, so a
    // finger of 5 or more moves the key to the right hand.
    const auto over = fingerOverrides.find(character);
    if (over != fingerOverrides.end()) {
        codes.finger = over->second;
        codes.right = over->second >= 5;
    }
    return true;
}

// --- Geometry ------------------------------------------------------------------

struct Point {
    double x = 0, y = 0;
};

Point Rotate(Point p, Point pivot, double degrees)
{
    // A standard rotation about `pivot`. With y growing downward, positive degrees turn clockwise
    // on screen: (1, 0) turned 90 degrees about the origin gives (0, 1).
    const double a = degrees * kPi / 180.0;
    const double dx = p.x - pivot.x;
    const double dy = p.y - pivot.y;
    return {pivot.x + dx * std::cos(a) - dy * std::sin(a), pivot.y + dx * std::sin(a) + dy * std::cos(a)};
}

// The size of a w x h box turned by the angle.
void TurnedSize(double w, double h, double degrees, double& tw, double& th)
{
    const double a = degrees * kPi / 180.0;
    // The axis-aligned box that encloses the turned box. 40 x 20 turned 90 degrees gives 20 x 40,
    // and turned 45 degrees gives about 42.4 x 42.4.
    tw = std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a));
    th = std::fabs(w * std::sin(a)) + std::fabs(h * std::cos(a));
}

// A picture's side: whole pixels, even, so that its centre (where a sprite
// is placed) falls on a pixel's corner.
int EvenSide(double length)
{
    // The 1e-9 stops a length that is a hair over a whole number from rounding up. An odd side is
    // then raised by one, so 40.5 gives 41 and then 42, while 40 stays 40.
    const int side = static_cast<int>(std::ceil(length - 1e-9));
    return side + (side & 1);
}

// Each of the five characters that are special in XML becomes a numeric character reference. Every
// other byte passes through unchanged, so UTF-8 text survives.
std::string XmlText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&#60;";
            break;
        case '>':
            out += "&#62;";
            break;
        case '&':
            out += "&#38;";
            break;
        case '"':
            out += "&#34;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The values of a block, read with their lines for messages.
class Block {
public:
    // Holds a reference to the source, so the source must outlive the Block. Text refuses a value
    // that is missing or empty and points the message at the block's line. Numbers reads
    // whitespace-separated numbers and requires exactly `count` of them, the whole text read
    // (eof), and each finite with a magnitude under 100000. For a count of 2, "10 20" passes,
    // while "10 20x" and "10 20 30" fail. Its message points at the value's own line.
    explicit Block(const KeyboardSource& source) : m_source(source) { }

    bool Has(const std::string& name) const { return m_source.values.count(name) != 0; }
    bool Text(const std::string& name, std::string& value, std::string& error) const
    {
        value = m_source.Value(name);
        if (value.empty()) {
            error = Where(m_source.line) + "keyboard \"" + m_source.name + "\" needs \"" + name + ":\"";
            return false;
        }
        return true;
    }
    // Numbers of a value: `count` of them.
    bool Numbers(const std::string& name, size_t count, std::vector<double>& numbers, std::string& error) const
    {
        std::string text;
        if (!Text(name, text, error))
            return false;
        std::istringstream in(text);
        numbers.clear();
        double n = 0;
        while (in >> n)
            numbers.push_back(n);
        if (numbers.size() != count || !in.eof() || !std::all_of(numbers.begin(), numbers.end(), [](double v) {
                return std::isfinite(v) && std::fabs(v) < 100000;
            })) {
            error = Where(LineOf(name)) + "\"" + name + "\" takes " + std::to_string(count) + " number" +
                    (count == 1 ? "" : "s");
            return false;
        }
        return true;
    }
    bool Number(const std::string& name, double& value, std::string& error) const
    {
        std::vector<double> numbers;
        if (!Numbers(name, 1, numbers, error))
            return false;
        value = numbers[0];
        return true;
    }
    std::string Where(int line) const { return m_source.file + ":" + std::to_string(line) + ": "; }
    int LineOf(const std::string& name) const
    {
        const auto it = m_source.valueLines.find(name);
        // A value with no recorded line is reported at the block's line.
        return it == m_source.valueLines.end() ? m_source.line : it->second;
    }

private:
    const KeyboardSource& m_source;
};

// The colour class of a finger: mirrored fingers share their colour.
std::string FingerClass(int finger)
{
    // -1 maps to "n" and the thumb to "0". Fingers 1 to 4 keep their number, and fingers 5 to 8
    // map to 9 minus the finger, so 5 shares class 4 and 8 shares class 1.
    if (finger < 0)
        return "n";
    if (finger == 0)
        return "0";
    return std::to_string(finger <= 4 ? finger : 9 - finger);
}

// The colours of one key look: fill and edge when the key is up, and fill and edge when it is
// pressed.
struct Faces {
    std::string fill;
    std::string edge;
    std::string downFill;
    std::string downEdge;
};

// Picks the style key from the faces mode: the finger's colour, or "light face" or "pale face".
// Every colour is then mixed toward "ink". With fill #FFFFFF, ink #000000 and an edge mix of 0.25,
// the edge is #BFBFBF. The pressed edge mixes by the pressed mix plus the edge mix, capped at 1.
bool FaceColours(const ArtSet& art, const std::string& faces, const std::string& fingerClass, Faces& out,
                 std::string& error)
{
    std::string key;
    if (faces == "finger")
        key = fingerClass == "n" ? "neutral" : fingerClass == "0" ? "thumb" : "finger" + fingerClass;
    else if (faces == "light" || faces == "pale")
        key = faces + " face";
    else {
        error = "unknown faces \"" + faces + "\" (finger, light, pale)";
        return false;
    }
    Colour fill, ink;
    if (!ParseColour(art.Style(key), fill) || !ParseColour(art.Style("ink"), ink)) {
        error = "style.txt: \"" + key + "\" and \"ink\" are colours \"#RRGGBB\"";
        return false;
    }
    const double edgeMix = art.StyleNumber("edge mix");
    const double downMix = art.StyleNumber("pressed mix");
    out.fill = Hex(fill);
    out.edge = Hex(Mix(fill, ink, edgeMix));
    out.downFill = Hex(Mix(fill, ink, downMix));
    out.downEdge = Hex(Mix(fill, ink, std::min(1.0, downMix + edgeMix)));
    return true;
}

// --- Hands -----------------------------------------------------------------------

// A hand template's fingertips and extent, in its own units (a left hand).
struct HandShape {
    Point tips[5];
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The number of an attribute of the element that carries an id.
bool ElementNumber(const std::string& svg, const std::string& id, const std::string& attribute, double& value)
{
    // Only the first element that carries the id is read. The element's text runs from the '<'
    // before the id to the next '>'.
    const size_t at = svg.find("id=\"" + id + "\"");
    if (at == std::string::npos)
        return false;
    const size_t start = svg.rfind('<', at);
    const size_t end = svg.find('>', at);
    const std::string element = svg.substr(start, end - start);
    // The leading space keeps the attribute "x" from matching inside "cx". atof reads the leading
    // number of the value, and non-numeric text gives 0.
    const std::string marker = " " + attribute + "=\"";
    const size_t a = element.find(marker);
    if (a == std::string::npos)
        return false;
    value = std::atof(element.c_str() + a + marker.size());
    return true;
}

bool ReadHandShape(const std::string& svg, const std::string& templatePath, HandShape& shape, std::string& error)
{
    // The template must have circles "tip0" to "tip4", each with cx and cy, and a rectangle
    // "extent". The extent's width and height become its right and bottom edges.
    for (int f = 0; f <= 4; ++f) {
        const std::string id = "tip" + std::to_string(f);
        if (!ElementNumber(svg, id, "cx", shape.tips[f].x) || !ElementNumber(svg, id, "cy", shape.tips[f].y)) {
            error = templatePath + ": the circle \"" + id + "\" (a fingertip's anchor) is missing";
            return false;
        }
    }
    double w = 0, h = 0;
    if (!ElementNumber(svg, "extent", "x", shape.left) || !ElementNumber(svg, "extent", "y", shape.top) ||
        !ElementNumber(svg, "extent", "width", w) || !ElementNumber(svg, "extent", "height", h)) {
        error = templatePath + ": the rectangle \"extent\" (the hand's bounds) is missing";
        return false;
    }
    shape.right = shape.left + w;
    shape.bottom = shape.top + h;
    return true;
}

// A hand picture: the template's hand, mirrored for the right hand, scaled
// to the key unit and turned; its typing finger's tip marked.
struct HandPictureMaker {
    // Builds the picture job for one hand picture and records the picture together with its turned
    // fingertips. It reads the template's hand shape and the keyboard's unit, and it writes into
    // the hands folder.
    const ArtSet& art;
    const HandShape& shape;
    double unit;
    std::string folder;

    // The picture and where its fingertips are in it.
    void Make(const std::string& name, bool left, int finger, double angle, BuiltHandPicture& picture, PictureJob& job,
              Point tips[5]) const
    {
        // `place` mirrors x for a right hand, scales by the unit and then turns about the
        // template's origin. The four turned corners of the extent give the picture's size and the
        // (-minX, -minY) offset. The same steps go to the template as an SVG transform, which
        // applies scale, then rotate, then translate, and so matches `place`.
        const double mirror = left ? 1.0 : -1.0;
        auto place = [&](Point p) { return Rotate({p.x * unit * mirror, p.y * unit}, {0, 0}, angle); };
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        for (Point corner : {Point{shape.left, shape.top}, Point{shape.right, shape.top},
                             Point{shape.left, shape.bottom}, Point{shape.right, shape.bottom}}) {
            const Point p = place(corner);
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        const int width = EvenSide(maxX - minX);
        const int height = EvenSide(maxY - minY);
        // The typing finger of the picture (1 to 4, 0 the thumb) counted on
        // a left hand: a right hand's index finger 5 is the template's 4.
        const int templateFinger = finger < 0 ? -1 : finger == 0 ? 0 : left ? finger : 9 - finger;
        job.path = folder + name + ".png";
        job.templateName = "hand";
        job.width = width;
        job.height = height;
        job.values["width"] = std::to_string(width);
        job.values["height"] = std::to_string(height);
        job.values["transform"] = "translate(" + Number(-minX) + " " + Number(-minY) + ") rotate(" + Number(angle) +
                                  ") scale(" + Number(unit * mirror) + " " + Number(unit) + ")";
        // Strokes are drawn inside the scaled transform, so dividing by the unit leaves the
        // outline at the style's width in pixels.
        job.values["line"] = Number(art.StyleNumber("outline") / unit);
        job.values["line2"] = Number(2 * art.StyleNumber("outline") / unit);
        for (int f = 0; f <= 4; ++f) {
            const std::string n = std::to_string(f);
            const bool typing = f == templateFinger;
            // The typing finger is drawn at full tint and the other fingers at 0.35. A rest hand
            // (templateFinger -1) shows all of its fingers at 0.85.
            job.values["tint" + n] = typing ? "1" : templateFinger < 0 ? "0.85" : "0.35";
            job.values["mark" + n] = typing ? "1" : "0";
            const int colourFinger = f == 0 ? 0 : f;
            job.values["f" + n] = art.Style(colourFinger == 0 ? "thumb" : "finger" + n);
            const Point p = place(shape.tips[f]);
            // Tips are stored in the picture's own pixels, which is what placeHand in
            // BuildKeyboard relies on.
            tips[f] = {p.x - minX, p.y - minY};
        }
        picture.name = name;
        picture.left = left;
        picture.finger = finger;
        picture.width = width;
        picture.height = height;
        // A rest hand leaves tipX and tipY at their defaults, and the fingers list writes those
        // defaults.
        if (templateFinger >= 0) {
            picture.tipX = tips[templateFinger].x;
            picture.tipY = tips[templateFinger].y;
        }
    }
};

}  // namespace

// Checks every required value before `kb` is touched, so a block that fails validation leaves `kb`
// as it was. The keys are placed, turned and shifted first. Then come the key pictures, caps and
// wells, the background panels and the layout XML. Hands are built last and only when a hands
// folder is given, and the window checks on hands and background follow them.
bool BuildKeyboard(const KeyboardSource& source, const ArtSet& art, BuiltKeyboard& kb, std::string& error)
{
    const Block block(source);
    std::string folder, layoutName, tableName, faces;
    double unit = 0, gap = 0, border = 0, angle = 0, split = 0, capSize = 0;
    std::vector<double> origin, size;
    if (!block.Text("folder", folder, error) || !block.Text("layout", layoutName, error) ||
        !block.Text("table", tableName, error) || !block.Text("faces", faces, error) ||
        !block.Number("unit", unit, error) || !block.Number("gap", gap, error) ||
        !block.Number("border", border, error) || !block.Numbers("origin", 2, origin, error) ||
        !block.Numbers("size", 2, size, error) || !block.Number("cap", capSize, error))
        return false;
    // "angle" and "split" are optional and stay 0 when absent.
    if (block.Has("angle") && !block.Number("angle", angle, error))
        return false;
    if (block.Has("split") && !block.Number("split", split, error))
        return false;
    // For example, unit 40, gap 4, border 10, cap 20 and angle 8 pass. A gap of 40 with a unit of
    // 40 fails.
    if (unit < 8 || unit > 400 || gap < 0 || gap >= unit || border < 0 || capSize < 4 || std::fabs(angle) > 45) {
        error = block.Where(block.LineOf("unit")) +
                "unit 8 to 400, gap from 0 below the unit, border from 0, cap from 4, angle -45 to 45";
        return false;
    }
    // Text has already refused an empty "folder", so `back()` always has a character to read.
    if (folder.back() != '/')
        folder += '/';
    const CKeyTable* table = tableName == "standard"    ? &GetStyle1KeyTable()
                             : tableName == "ergonomic" ? &GetOtherStylesKeyTable()
                             : tableName == "tenkey"    ? &GetTenKeyTable()
                                                        : nullptr;
    if (table == nullptr) {
        error = block.Where(block.LineOf("table")) + "unknown table \"" + tableName +
                "\" (standard, ergonomic, tenkey)";
        return false;
    }
    std::map<int, int> fingerOverrides;
    {
        // Words have the form "C=F" and are separated by whitespace, so "b=4 n=5" moves 'b' to
        // finger 4 and 'n' to finger 5. A character given twice keeps its last finger.
        std::istringstream in(source.Value("finger overrides"));
        std::string word;
        while (in >> word) {
            if (word.size() < 3 || word[1] != '=' || std::atoi(word.c_str() + 2) < 0 ||
                std::atoi(word.c_str() + 2) > 8) {
                error = block.Where(block.LineOf("finger overrides")) + "expected \"C=F\" (finger 0 to 8): " + word;
                return false;
            }
            fingerOverrides[static_cast<unsigned char>(word[0])] = std::atoi(word.c_str() + 2);
        }
    }
    if (source.rows.empty()) {
        error = block.Where(source.line) + "keyboard \"" + source.name + "\" has no rows";
        return false;
    }
    // `kb` is reset only here, after every value has been checked.
    kb = BuiltKeyboard();
    kb.name = source.name;
    kb.folder = folder;
    kb.layoutPath = folder + layoutName;

    // The keys in the unturned frame, each half about its pivot.
    struct Placed {
        SourceKey key;
        KeyCodes codes;
        Point centre;
        double w = 0, h = 0;
        double angle = 0;
    };
    std::vector<Placed> placed;
    // Every id and id2 must be unique across the keyboard. enter_space is exempt because it shares
    // space's code.
    std::set<int> codesSeen;
    // `leftEdge` grows to the rightmost edge of the left half's keys, and `rightEdge` falls to the
    // leftmost edge of the right half's keys. `bottom` is the lowest edge of any key. These values
    // set the two turning pivots.
    double leftEdge = -1e9, rightEdge = 1e9, bottom = 0;
    for (size_t r = 0; r < source.rows.size(); ++r) {
        for (const SourceKey& key : source.rows[r].keys) {
            Placed p;
            p.key = key;
            std::string message;
            if (!ResolveKey(key.token, *table, fingerOverrides, p.codes, message)) {
                error = block.Where(key.line) + message;
                return false;
            }
            const bool lying = key.token == "enter_space";
            for (int code : {p.codes.id, p.codes.id2}) {
                if (code == -1 || lying)
                    continue;
                if (!codesSeen.insert(code).second) {
                    error = block.Where(key.line) + "key \"" + key.token + "\": its code " + std::to_string(code) +
                            " is given twice";
                    return false;
                }
            }
            // With unit 40 and gap 4, a 1 x 1 key at column 2 of row 1 has its left edge at 82 and
            // its top at 42. Its face is 36 x 36 with its centre at (100, 60). The right half is
            // moved along by `split` units.
            const double left = (key.column + (key.rightHalf ? split : 0)) * unit + gap / 2;
            const double top = static_cast<double>(r) * unit + gap / 2;
            p.w = key.width * unit - gap;
            p.h = key.height * unit - gap;
            p.centre = {left + p.w / 2, top + p.h / 2};
            if (key.rightHalf)
                rightEdge = std::min(rightEdge, left - gap / 2);
            else
                leftEdge = std::max(leftEdge, left + p.w + gap / 2);
            bottom = std::max(bottom, top + p.h + gap / 2);
            placed.push_back(p);
        }
    }
    // The keypad's space key lies on Enter: same place, same pictures.
    for (Placed& p : placed) {
        if (p.key.token != "enter_space")
            continue;
        const auto enter = std::find_if(placed.begin(), placed.end(), [](const Placed& q) { return q.codes.id == 13; });
        if (enter == placed.end()) {
            error = block.Where(p.key.line) + "\"enter_space\" needs an Enter key";
            return false;
        }
        p.centre = enter->centre;
        p.w = enter->w;
        p.h = enter->h;
    }
    // Each half turns about the bottom corner next to its inner edge.
    const Point leftPivot{leftEdge, bottom};
    const Point rightPivot{rightEdge, bottom};
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (Placed& p : placed) {
        // The left half turns by +angle and the right half by -angle, mirroring each other. The
        // bounds include each face's turned box.
        p.angle = p.key.rightHalf ? -angle : angle;
        if (angle != 0)
            p.centre = Rotate(p.centre, p.key.rightHalf ? rightPivot : leftPivot, p.angle);
        double tw = 0, th = 0;
        TurnedSize(p.w, p.h, p.angle, tw, th);
        minX = std::min(minX, p.centre.x - tw / 2);
        minY = std::min(minY, p.centre.y - th / 2);
        maxX = std::max(maxX, p.centre.x + tw / 2);
        maxY = std::max(maxY, p.centre.y + th / 2);
    }
    // Into the background's frame: the keys start at the border.
    const double shiftX = border - minX;
    const double shiftY = border - minY;
    kb.backgroundX = static_cast<int>(std::lround(origin[0]));
    kb.backgroundY = static_cast<int>(std::lround(origin[1]));
    kb.backgroundWidth = EvenSide(maxX - minX + 2 * border);
    kb.backgroundHeight = EvenSide(maxY - minY + 2 * border);

    // Key pictures, one per look.
    std::set<std::string> pictureNames;
    std::string wells;
    for (Placed& p : placed) {
        p.centre.x += shiftX;
        p.centre.y += shiftY;
        BuiltKey key;
        key.name = p.key.token;
        key.id = p.codes.id;
        key.id2 = p.codes.id2;
        key.finger = p.codes.finger;
        key.rightHand = p.codes.right;
        key.centreX = p.centre.x;
        key.centreY = p.centre.y;
        key.faceWidth = p.w;
        key.faceHeight = p.h;
        key.angle = p.angle;
        double tw = 0, th = 0;
        TurnedSize(p.w, p.h, p.angle, tw, th);
        // The picture is the turned face's box plus a margin on each side, made even so that the
        // sprite's centre falls on a pixel corner.
        key.width = EvenSide(tw + 2 * kPictureMargin);
        key.height = EvenSide(th + 2 * kPictureMargin);
        key.x = static_cast<int>(std::lround(p.centre.x - key.width / 2.0));
        key.y = static_cast<int>(std::lround(p.centre.y - key.height / 2.0));
        // When faces is not "finger", every key shares the class "f", and FaceColours does not use
        // the class.
        const std::string fingerClass = faces == "finger" ? FingerClass(p.codes.finger) : "f";
        // Sizes in hundredths of a unit: a picture's name has no dot.
        auto hundredths = [](double units) { return std::to_string(std::lround(units * 100)); };
        const std::string look = "key_" + fingerClass + "_" + hundredths(p.key.width) + "x" + hundredths(p.key.height) +
                                 (p.angle > 0   ? "_l"
                                  : p.angle < 0 ? "_r"
                                                : "");
        key.up = look;
        key.down = look + "_down";
        if (pictureNames.insert(look).second) {
            Faces colours;
            // FaceColours gives no line of its own, so its message is prefixed with the line of
            // "faces".
            if (!FaceColours(art, faces, fingerClass, colours, error)) {
                error = block.Where(block.LineOf("faces")) + error;
                return false;
            }
            for (int down = 0; down <= 1; ++down) {
                PictureJob job;
                job.path = folder + (down ? key.down : key.up) + ".png";
                job.templateName = "key";
                job.width = key.width;
                job.height = key.height;
                job.values = {{"width", std::to_string(key.width)},
                              {"height", std::to_string(key.height)},
                              {"cx", Number(key.width / 2.0)},
                              {"cy", Number(key.height / 2.0)},
                              {"angle", Number(p.angle)},
                              {"fx", Number(-p.w / 2)},
                              {"fy", Number(-p.h / 2)},
                              {"fw", Number(p.w)},
                              {"fh", Number(p.h)},
                              {"fill", down ? colours.downFill : colours.fill},
                              {"edge", down ? colours.downEdge : colours.edge}};
                kb.pictures.push_back(job);
            }
        }
        // Caps: one in the middle, or the unshifted one low and the shifted
        // one high, turned with the key.
        const double radians = p.angle * kPi / 180.0;
        for (size_t c = 0; c < p.codes.caps.size(); ++c) {
            const bool two = p.codes.caps.size() == 2;
            const double d = two ? (c == 0 ? kTwoCapOffset : -kTwoCapOffset) * p.h : 0.0;
            BuiltCap cap;
            cap.text = p.codes.caps[c];
            // With a cap of 20, a word is 13 (12.8 rounded), each of two caps is 14 (14.4
            // rounded), and a single cap is 20.
            cap.fontSize = static_cast<int>(std::lround(p.codes.word ? capSize * kWordCapScale
                                                        : two        ? capSize * kTwoCapScale
                                                                     : capSize));
            // The cap's box is as large as the picture and ends at (x, y)
            // from the key's centre.
            cap.x = key.width / 2 + static_cast<int>(std::lround(-std::sin(radians) * d));
            cap.y = key.height / 2 + static_cast<int>(std::lround(std::cos(radians) * d));
            cap.rotate = static_cast<int>(std::lround(p.angle));
            key.caps.push_back(cap);
        }
        // The key's well in the background, under its face.
        Values well = {{"cx", Number(p.centre.x)}, {"cy", Number(p.centre.y)}, {"angle", Number(p.angle)},
                       {"fx", Number(-p.w / 2)},   {"fy", Number(-p.h / 2)},   {"fw", Number(p.w)},
                       {"fh", Number(p.h)}};
        std::string part;
        if (!art.Fill("key_well", well, part, error))
            return false;
        if (p.key.token != "enter_space")
            wells += part;
        kb.keys.push_back(key);
    }

    // The background: a panel per half, the keys' wells on it.
    std::string panels;
    // For each half, every key's centre is turned back about the pivot in the unshifted frame to
    // find the unturned bounds. The bounds are padded by 0.7 of the border (7 for a border of 10).
    // The box's centre is then turned forward again and shifted back, and the panel template gets
    // that centre, the half's angle and the padded size.
    for (int half = 0; half <= 1; ++half) {
        double l = 1e9, t = 1e9, rr = -1e9, b = -1e9;
        bool any = false;
        for (const Placed& p : placed) {
            if (p.key.rightHalf != (half == 1))
                continue;
            any = true;
            // The unturned face about the half's pivot.
            const Point pivot = half == 1 ? rightPivot : leftPivot;
            const Point c = angle != 0 ? Rotate({p.centre.x - shiftX, p.centre.y - shiftY}, pivot, -p.angle)
                                       : Point{p.centre.x - shiftX, p.centre.y - shiftY};
            l = std::min(l, c.x - p.w / 2);
            t = std::min(t, c.y - p.h / 2);
            rr = std::max(rr, c.x + p.w / 2);
            b = std::max(b, c.y + p.h / 2);
        }
        if (!any)
            continue;
        const Point pivot = half == 1 ? rightPivot : leftPivot;
        const double inset = border * 0.7;
        const Point centre{(l + rr) / 2, (t + b) / 2};
        const Point turned = angle != 0 ? Rotate(centre, pivot, half == 1 ? -angle : angle) : centre;
        const double pw = rr - l + 2 * inset;
        const double ph = b - t + 2 * inset;
        Values values = {{"panel", art.Style(faces + " panel")},
                         {"panel edge", art.Style(faces + " panel edge")},
                         {"cx", Number(turned.x + shiftX)},
                         {"cy", Number(turned.y + shiftY)},
                         {"angle", Number(half == 1 ? -angle : angle)},
                         {"fx", Number(-pw / 2)},
                         {"fy", Number(-ph / 2)},
                         {"fw", Number(pw)},
                         {"fh", Number(ph)}};
        std::string part;
        if (!art.Fill("keyboard_panel", values, part, error))
            return false;
        panels += part;
    }
    {
        // The background holds the panels first and the wells over them.
        PictureJob job;
        job.path = folder + "background.png";
        job.templateName = "keyboard_background";
        job.width = kb.backgroundWidth;
        job.height = kb.backgroundHeight;
        job.values = {{"width", std::to_string(job.width)},
                      {"height", std::to_string(job.height)},
                      {"panels", panels},
                      {"wells", wells}};
        kb.pictures.push_back(job);
    }

    // The layout file.
    std::ostringstream xml;
    // Sprites are placed by their centres: the background's in the window,
    // the keys' and hands' from the background's top left (the registration
    // offset is half the background).
    xml << "<?xml version=\"1.0\"?>\n<keyboard>\n  <background>\n    <image>background</image>\n    <x>"
        << kb.backgroundX + kb.backgroundWidth / 2 << "</x>\n    <y>" << kb.backgroundY + kb.backgroundHeight / 2
        << "</y>\n    <regx>" << -kb.backgroundWidth / 2 << "</regx>\n    <regy>" << -kb.backgroundHeight / 2
        << "</regy>\n"
        << "    <directory>" << folder << "</directory>\n  </background>\n";
    for (const BuiltKey& key : kb.keys) {
        xml << "  <key>\n    <name>" << XmlText(key.name) << "</name>\n    <up>" << key.up << "</up>\n    <down>"
            << key.down << "</down>\n    <id>" << key.id << "</id>\n";
        // A key with no shifted partner writes no id2.
        if (key.id2 > 0)
            xml << "    <id2>" << key.id2 << "</id2>\n";
        xml << "    <x>" << key.x + key.width / 2 << "</x>\n    <y>" << key.y + key.height / 2 << "</y>\n";
        for (const BuiltCap& cap : key.caps) {
            xml << "    <text>\n      <x>" << cap.x << "</x>\n      <y>" << cap.y << "</y>\n      <t>"
                << XmlText(cap.text) << "</t>\n";
            if (cap.rotate != 0)
                xml << "      <rotate>" << cap.rotate << "</rotate>\n";
            xml << "      <fontsize>" << cap.fontSize << "</fontsize>\n    </text>\n";
        }
        xml << "  </key>\n";
    }
    xml << "</keyboard>\n";
    kb.layoutXml = xml.str();

    // The hands.
    std::string handsFolder = source.Value("hands");
    // With no hands, `handsPath` stays empty, and GenerateKeyboards then writes neither hand file.
    if (handsFolder.empty() || handsFolder == "none")
        return true;
    if (handsFolder.back() != '/')
        handsFolder += '/';
    std::string handSvg;
    if (!art.Read("hand", handSvg, error))
        return false;
    HandShape shape;
    if (!ReadHandShape(handSvg, "templates/hand.svg", shape, error))
        return false;
    kb.handsFolder = handsFolder;
    kb.handsPath = folder + "hands.xml";
    kb.handsListPath = handsFolder + "fingers.txt";

    const HandPictureMaker maker{art, shape, unit, handsFolder};
    struct HandPicture {
        BuiltHandPicture picture;
        Point tips[5];
    };
    std::map<std::string, HandPicture> hands;
    // Every call adds one job and one BuiltHandPicture. The right hand turns by -angle, matching
    // its half.
    auto makeHand = [&](const std::string& name, bool left, int finger) {
        HandPicture& hand = hands[name];
        PictureJob job;
        maker.Make(name, left, finger, left ? angle : -angle, hand.picture, job, hand.tips);
        kb.pictures.push_back(job);
        kb.handPictures.push_back(hand.picture);
    };
    makeHand("lrest", true, -1);
    makeHand("rrest", false, -1);
    // Only keys with codes 8, 9, 13 or 32 to 126 get typing pictures. The set keeps one picture
    // for each hand and finger, in order.
    std::set<std::pair<bool, int>> typing;
    for (const BuiltKey& key : kb.keys) {
        if (key.id == 8 || key.id == 9 || key.id == 13 || (key.id >= 32 && key.id < 127))
            typing.insert({!key.rightHand, key.finger});
    }
    for (const auto& [left, finger] : typing) {
        // A key typed by the left thumb stops the build.
        if (left && finger == 0) {
            error = block.Where(source.line) + "a key typed by the left thumb";
            return false;
        }
        makeHand(std::string(left ? "l" : "r") + std::to_string(finger), left, finger);
    }
    // Both shift poses are made when a left shift key (-100) is present.
    const bool shiftKeys = std::any_of(kb.keys.begin(), kb.keys.end(), [](const BuiltKey& k) { return k.id == -100; });
    if (shiftKeys) {
        makeHand("lleftshift", true, 1);
        makeHand("rrightshift", false, 8);
    }

    // enter_space is skipped because its code 32 would otherwise match space.
    auto keyOf = [&](int id) -> const BuiltKey* {
        for (const BuiltKey& key : kb.keys) {
            if (key.id == id && key.name != "enter_space")
                return &key;
        }
        return nullptr;
    };
    // A hand placed with a fingertip on a point.
    auto placeHand = [&](const std::string& picture, int tipFinger, Point at) {
        // The keyboard finger is mapped to the template's tip index, so the right index finger 5
        // becomes 4. The picture is then moved so that tip lands on the point: a tip at (30, 50)
        // placed on (200, 120) puts the picture at (170, 70).
        const HandPicture& hand = hands.at(picture);
        const int f = tipFinger == 0 ? 0 : hand.picture.left ? tipFinger : 9 - tipFinger;
        return BuiltHand{picture, static_cast<int>(std::lround(at.x - hand.tips[f].x)),
                         static_cast<int>(std::lround(at.y - hand.tips[f].y))};
    };
    // Home keys: the index fingers' of the table (the keypad has only the
    // right hand's "4").
    const bool numeric = table == &GetTenKeyTable();
    const BuiltKey* leftHome = keyOf('f');
    const BuiltKey* rightHome = keyOf(numeric ? '4' : 'j');
    if (rightHome == nullptr || (!numeric && leftHome == nullptr)) {
        error = block.Where(source.line) + "the home keys (\"f\", \"j\"; \"4\" on the keypad) are missing";
        return false;
    }
    const BuiltHand rightRest = placeHand("rrest", 5, {rightHome->centreX, rightHome->centreY});
    const BuiltHand leftRest = numeric ? BuiltHand{"lrest", 0, 0}
                                       : placeHand("lrest", 4, {leftHome->centreX, leftHome->centreY});
    // The rest pose takes the id -10.
    kb.poses.push_back({"rest", -10, leftRest, rightRest});
    if (shiftKeys) {
        // `ls` cannot be null here, because `shiftKeys` found a key with id -100.
        const BuiltKey* ls = keyOf(-100);
        const BuiltKey* rs = keyOf(-101);
        if (rs == nullptr) {
            error = block.Where(source.line) + "a keyboard with one shift key";
            return false;
        }
        kb.poses.push_back({"left_shift", -100, placeHand("lleftshift", 1, {ls->centreX, ls->centreY}), rightRest});
        kb.poses.push_back({"right_shift", -101, leftRest, placeHand("rrightshift", 8, {rs->centreX, rs->centreY})});
    }
    for (const BuiltKey& key : kb.keys) {
        if (!(key.id == 8 || key.id == 9 || key.id == 13 || (key.id >= 32 && key.id < 127)))
            continue;
        const bool left = !key.rightHand;
        const std::string picture = std::string(left ? "l" : "r") + std::to_string(key.finger);
        // Enter's pose takes code 10 instead of 13. Every other pose uses the key's own code.
        BuiltPose pose{key.name, key.id == 13 ? 10 : key.id, leftRest, rightRest};
        // The thumb rests over the space bar: it stays where it is. On the
        // keypad it reaches down to the near (left) half of its wide key.
        BuiltHand hand = placeHand(picture, key.finger, {key.centreX, key.centreY});
        // Only the right thumb reaches this point, since the left thumb is refused above. Off the
        // keypad it keeps the right hand's rest position. On the keypad it reaches a quarter of
        // the face's width left of the key's centre.
        if (key.finger == 0)
            hand = numeric ? placeHand(picture, 0, {key.centreX - key.faceWidth / 4, key.centreY})
                           : BuiltHand{picture, rightRest.x, rightRest.y};
        (left ? pose.left : pose.right) = hand;
        kb.poses.push_back(pose);
    }

    // Every hand of every pose inside the window (the numeric keyboard never
    // shows its left hand).
    for (const BuiltPose& pose : kb.poses) {
        for (const BuiltHand* hand : {&pose.left, &pose.right}) {
            if (numeric && hand == &pose.left)
                continue;
            const BuiltHandPicture& picture = hands.at(hand->picture).picture;
            const int x0 = kb.backgroundX + hand->x;
            const int y0 = kb.backgroundY + hand->y;
            if (x0 < 0 || y0 < 0 || x0 + picture.width > size[0] || y0 + picture.height > size[1]) {
                error = block.Where(source.line) + "keyboard \"" + source.name + "\": the hand \"" + hand->picture +
                        "\" of pose " + std::to_string(pose.id) + " (" + pose.name + ") leaves the " + Number(size[0]) +
                        " x " + Number(size[1]) + " window: " + std::to_string(x0) + ", " + std::to_string(y0) +
                        " to " + std::to_string(x0 + picture.width) + ", " + std::to_string(y0 + picture.height);
                return false;
            }
        }
    }
    // The background itself must also fit inside the window.
    if (kb.backgroundX < 0 || kb.backgroundY < 0 || kb.backgroundX + kb.backgroundWidth > size[0] ||
        kb.backgroundY + kb.backgroundHeight > size[1]) {
        error = block.Where(block.LineOf("origin")) + "keyboard \"" + source.name + "\" (" +
                std::to_string(kb.backgroundWidth) + " x " + std::to_string(kb.backgroundHeight) + " at " +
                std::to_string(kb.backgroundX) + ", " + std::to_string(kb.backgroundY) + ") leaves its window";
        return false;
    }

    // Each hand image is placed by its centre in the background's frame, and both hands are
    // written for every pose.
    std::ostringstream hx;
    hx << "<?xml version=\"1.0\"?>\n<hands>\n  <directory>" << handsFolder << "</directory>\n";
    for (const BuiltPose& pose : kb.poses) {
        hx << "  <key>\n    <name>" << XmlText(pose.name) << "</name>\n    <id>" << pose.id << "</id>\n";
        for (const BuiltHand* hand : {&pose.left, &pose.right}) {
            const char* side = hand == &pose.left ? "left" : "right";
            const BuiltHandPicture& picture = hands.at(hand->picture).picture;
            hx << "    <" << side << ">\n      <image>" << hand->picture << "</image>\n      <x>"
               << hand->x + picture.width / 2 << "</x>\n      <y>" << hand->y + picture.height / 2 << "</y>\n    </"
               << side << ">\n";
        }
        hx << "  </key>\n";
    }
    hx << "</hands>\n";
    kb.handsXml = hx.str();
    // Each line holds a picture's name, its finger and its tip in picture pixels.
    std::ostringstream list;
    for (const BuiltHandPicture& picture : kb.handPictures)
        list << picture.name << ' ' << picture.finger << ' ' << Number(picture.tipX) << ' ' << Number(picture.tipY)
             << '\n';
    kb.handsList = list.str();
    return true;
}

// Fills the job's template, renders it at the job's size and writes it under the staged folder.
// Errors from creating the folder are ignored, so a folder that cannot be made surfaces as a write
// failure from WritePicture.
bool DrawPicture(const PictureJob& job, const ArtSet& art, const std::string& stagedFolder, std::string& error)
{
    std::string svg;
    if (!art.Fill(job.templateName, job.values, svg, error))
        return false;
    platform::Surface picture;
    if (!RenderSvg(svg, job.width, job.height, picture, error)) {
        error = job.path + " (templates/" + job.templateName + ".svg): " + error;
        return false;
    }
    const std::filesystem::path path = std::filesystem::path(stagedFolder) / job.path;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return WritePicture(picture, path.string(), error);
}

namespace {

bool WriteStaged(const std::string& staged, const std::string& path, const std::string& text, std::string& error)
{
    // Creates any missing folders before writing. Any error from that step shows up only as
    // WriteText's failure.
    const std::filesystem::path full = std::filesystem::path(staged) / path;
    std::error_code ignored;
    std::filesystem::create_directories(full.parent_path(), ignored);
    return WriteText(text, full.string(), error);
}

}  // namespace

// Reads the whole table in binary mode, parses every block and opens the art folder before any
// drawing starts. Each keyboard is then built, drawn and written in turn, and the first error
// returns with that keyboard's message.
bool GenerateKeyboards(const std::string& tableFile, const std::string& artFolder, const std::string& stagedFolder,
                       std::string& error)
{
    std::ifstream in(tableFile, std::ios::binary);
    if (!in) {
        error = tableFile + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<KeyboardSource> sources;
    if (!ParseKeyboardSource(text.str(), tableFile, sources, error))
        return false;
    ArtSet art;
    if (!art.Open(artFolder, error))
        return false;
    for (const KeyboardSource& source : sources) {
        BuiltKeyboard keyboard;
        if (!BuildKeyboard(source, art, keyboard, error))
            return false;
        for (const PictureJob& job : keyboard.pictures) {
            if (!DrawPicture(job, art, stagedFolder, error))
                return false;
        }
        if (!WriteStaged(stagedFolder, keyboard.layoutPath, keyboard.layoutXml, error))
            return false;
        if (!keyboard.handsPath.empty() &&
            (!WriteStaged(stagedFolder, keyboard.handsPath, keyboard.handsXml, error) ||
             !WriteStaged(stagedFolder, keyboard.handsListPath, keyboard.handsList, error)))
            return false;
    }
    return true;
}

}  // namespace keyboard_art
