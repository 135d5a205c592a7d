/*
 * Turns a text manifest into game art. Each manifest row names an SVG source, a pixel size and
 * template values, and yields either one PNG picture or an animation. An animation is a frame
 * atlas PNG plus a sequence XML holding frame rectangles, registration, anchors and a DoAnim
 * script. ParseManifest checks every row before DrawFolder draws any of them. DrawRow fills the
 * SVG text per frame and renders it, then places the frames (a fixed grid, or cropped parts packed
 * in rows) and writes the files. Every drawing is also collected as a Drawn, which ContactSheet
 * lays out on one sheet, and each failure comes back as one error string, prefixed with its file
 * and line on the way up.
 */
#include "tools/game_art/game_art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace game_art {

namespace {

using keyboard_art::EndsWith;
using keyboard_art::ReadFile;
using keyboard_art::Split;
using keyboard_art::Trim;

// The program's textures are at most 1024 pixels a side: pictures and atlases
// alike.
constexpr int kMaxAtlasSide = 1024;

// ASCII lower-casing, with the char cast to unsigned char first because std::tolower is undefined
// for negative values other than EOF; used to compare output names without regard to case.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Stem(const std::string& name)
{
    // The text before the last dot, e.g. "walk.xml" gives "walk"; with no dot, rfind gives npos
    // and the whole name is kept.
    return name.substr(0, name.rfind('.'));
}

// A whole number of the text, or false.
bool ToInt(const std::string& text, int& value)
{
    // Empty text is refused here, and whatever std::stoi throws (invalid_argument, out_of_range)
    // is caught below.
    if (text.empty())
        return false;
    size_t used = 0;
    try {
        value = std::stoi(text, &used);
    } catch (...) {
        return false;
    }
    // std::stoi stops at the first character it cannot use, so comparing the used count with the
    // length rejects trailing text: "3x" uses 1 of 2 characters and fails.
    return used == text.size();
}

// "a,b*3": the elements of the frames in order.
bool ParseFrames(const std::string& text, std::vector<Frame>& frames)
{
    // Each comma part is "element" or "element*count"; with no star, substr(0, npos) keeps the
    // whole part and the count stays 1.
    for (const std::string& part : Split(text, ',')) {
        const size_t star = part.find('*');
        const std::string element = Trim(part.substr(0, star));
        int count = 1;
        if (star != std::string::npos && !ToInt(Trim(part.substr(star + 1)), count))
            return false;
        // A repeat count must be 1 to 64, and the element id must not be empty.
        if (element.empty() || count < 1 || count > 64)
            return false;
        // Each copy records its step out of count, so "a,b*3" yields a 0/1, then b 0/3, b 1/3, b
        // 2/3. Frames are appended, so the caller starts with an empty vector.
        for (int i = 0; i < count; ++i)
            frames.push_back(Frame{element, i, count});
    }
    // The total over all parts must be 1 to 256 frames.
    return !frames.empty() && frames.size() <= 256;
}

// "0-4,6": frame indices below `count`, in order; ranges run up or down.
bool ParsePlay(const std::string& text, int count, std::vector<int>& play)
{
    for (const std::string& part : Split(text, ',')) {
        // The search starts at index 1, so a leading minus sign is read as part of the first
        // number rather than as a range dash; the range check below then rejects it.
        const size_t dash = part.find('-', 1);
        int first = 0;
        int last = 0;
        // With no dash the conditional sets last to first and yields false, so only the first
        // number can fail to parse.
        if (!ToInt(Trim(part.substr(0, dash)), first) ||
            (dash == std::string::npos ? (last = first, false) : !ToInt(Trim(part.substr(dash + 1)), last)))
            return false;
        // Both ends must be valid frame indices, 0 to count - 1.
        if (first < 0 || last < 0 || first >= count || last >= count)
            return false;
        // Steps towards last in whichever direction is needed, so "4-1" gives 4,3,2,1 and "2-2"
        // gives 2. Both ends are in range, so the loop always reaches last.
        for (int f = first;; f += first <= last ? 1 : -1) {
            play.push_back(f);
            if (f == last)
                break;
        }
    }
    // The whole play list must hold 1 to 1024 entries.
    return !play.empty() && play.size() <= 1024;
}

// Where frame `f` stands in its atlas.
void AtlasPlace(const Row& row, int f, int& x, int& y)
{
    // Columns are as many frame widths as fit in 1024, at least 1. Frames of 300 pixels give 3
    // columns, so frame 4 lands at x 300, one frame height down.
    const int columns = std::max(1, kMaxAtlasSide / row.width);
    x = (f % columns) * row.width;
    y = (f / columns) * row.height;
}

// A frame's rectangle: in the atlas, or the drawn part of a frame.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The part of a frame where something is drawn (any alpha); a frame that
// draws nothing keeps one clear pixel at its top-left.
Box DrawnPart(const platform::Surface& frame)
{
    // The bounds start inverted (left and top at the size, right and bottom at -1), so the first
    // drawn pixel sets all four.
    int left = frame.Width(), top = frame.Height(), right = -1, bottom = -1;
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            if ((frame.Pixel(x, y) >> 24) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // right still -1 means no pixel was drawn.
    if (right < 0)
        return Box{0, 0, 1, 1};
    // Inclusive bounds become a size: drawn columns 10 to 41 give x 10, w 32.
    return Box{left, top, right - left + 1, bottom - top + 1};
}

// Frames of any size in rows, in order, a new row when one would pass the
// atlas's width; false when they fall off its foot.
bool PackRows(const std::vector<Box>& parts, std::vector<Box>& places, int& width, int& height)
{
    // Keeps the layout state: x and y are the next position, and rowHeight is the tallest part in
    // the current row.
    int x = 0, y = 0, rowHeight = 0;
    width = 0;
    places.clear();
    for (const Box& part : parts) {
        // Wraps only when the row already holds something, so a part wider than the atlas still
        // starts a row instead of wrapping forever.
        if (x > 0 && x + part.w > kMaxAtlasSide) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        places.push_back(Box{x, y, part.w, part.h});
        x += part.w;
        // The width is the widest row reached; rows are not padded to the same length.
        width = std::max(width, x);
        rowHeight = std::max(rowHeight, part.h);
    }
    // The foot is the last row's top plus its tallest part; widths 600 then 500 put the second
    // part on a new row.
    height = y + rowHeight;
    return height <= kMaxAtlasSide;
}

void AtlasSize(const Row& row, int& width, int& height)
{
    const int count = static_cast<int>(row.frames.size());
    // Columns are capped by the frame count, so 3 frames of 100 pixels make a 300 wide atlas, not
    // 1000. Positions match AtlasPlace, since every frame index is below the count.
    const int columns = std::min(count, std::max(1, kMaxAtlasSide / row.width));
    width = columns * row.width;
    // Rows are rounded up: 25 frames of 100 by 100 give 10 columns, 3 rows and a height of 300.
    height = ((count + columns - 1) / columns) * row.height;
}

}  // namespace

// Reads the manifest line by line into rows, stopping at the first bad line with "file:line:
// message" in error. Rows before that line stay in rows.
bool ParseManifest(const std::string& text, const std::string& file, std::vector<Row>& rows, std::string& error)
{
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    // Maps each output file name, lower-cased, to the line that first claimed it.
    std::map<std::string, int> names;  // lower-cased name -> line
    auto claim = [&](const std::string& name, std::string& message) {
        // emplace leaves an existing entry untouched, so a clash message names the first line that
        // used the name.
        const auto [it, fresh] = names.emplace(Lower(name), line);
        if (!fresh)
            message = name + " clashes with a name of line " + std::to_string(it->second) +
                      " (names may not differ by case only)";
        return fresh;
    };
    while (std::getline(in, raw)) {
        ++line;
        // Blank lines and lines starting with '#' are skipped, but they still count in the line
        // numbers.
        const std::string content = Trim(raw);
        if (content.empty() || content[0] == '#')
            continue;
        // Records the file and line with the message and returns false, which the caller passes
        // straight out.
        auto fail = [&](const std::string& message) {
            error = file + ":" + std::to_string(line) + ": " + message;
            return false;
        };
        const std::vector<std::string> fields = Split(content, '|');
        // Three fields are required; the fourth, the template values, is optional.
        if (fields.size() < 3 || fields.size() > 4)
            return fail("expected \"name | file.svg | width height | name=value; ...\"");
        Row row;
        row.name = fields[0];
        row.line = line;
        // "file.svg#id" splits into the source and one element id; an empty id after '#' is
        // refused below.
        const size_t hash = fields[1].find('#');
        row.source = fields[1].substr(0, hash);
        if (hash != std::string::npos)
            row.element = fields[1].substr(hash + 1);
        // Names and sources must be bare file names, with no slash or backslash, and names may not
        // start with '.'.
        if (row.name.empty() || row.name.find_first_of("/\\") != std::string::npos || row.name[0] == '.')
            return fail("a name is a file name of the game's folder");
        if (!EndsWith(row.name, ".png") && !EndsWith(row.name, ".xml"))
            return fail("a picture ends in \".png\", an animation in \".xml\"");
        if (!EndsWith(row.source, ".svg") || row.source.find_first_of("/\\") != std::string::npos ||
            (hash != std::string::npos && row.element.empty()))
            return fail("the source is an SVG file beside the manifest, \"file.svg\" or \"file.svg#id\"");
        std::istringstream size(fields[2]);
        std::string rest;
        // Exactly two whole numbers, each 1 to 1024, with no token after them.
        if (!(size >> row.width >> row.height) || (size >> rest) || row.width < 1 || row.height < 1 ||
            row.width > kMaxAtlasSide || row.height > kMaxAtlasSide)
            return fail("the size is \"width height\", 1 to 1024 pixels");
        if (fields.size() == 4 && !fields[3].empty()) {
            for (const std::string& pair : Split(fields[3], ';')) {
                const size_t equals = pair.find('=');
                if (equals == std::string::npos || Trim(pair.substr(0, equals)).empty())
                    return fail("a value is \"name=value\": " + pair);
                // A repeated name overwrites the earlier one, and names and values are trimmed.
                row.values[Trim(pair.substr(0, equals))] = Trim(pair.substr(equals + 1));
            }
        }
        // The row's size always replaces any width or height given as values, so the template sees
        // the real size.
        row.values["width"] = std::to_string(row.width);
        row.values["height"] = std::to_string(row.height);
        const bool animation = EndsWith(row.name, ".xml");
        // take removes the key, so the animation settings below never reach the values handed to
        // the SVG template.
        auto take = [&](const char* key) {
            const auto it = row.values.find(key);
            if (it == row.values.end())
                return std::string();
            std::string value = it->second;
            row.values.erase(it);
            return value;
        };
        const std::string frames = take("frames");
        const std::string reg = take("reg");
        const std::string points = take("points");
        const std::string times = take("ms");
        const std::string atlas = take("atlas");
        const std::string play = take("play");
        const std::string loops = take("loop");
        const std::string crop = take("crop");
        // A picture row may not use any of the animation keys.
        if (!animation) {
            if (!frames.empty() || !reg.empty() || !points.empty() || !times.empty() || !atlas.empty() ||
                !play.empty() || !loops.empty() || !crop.empty())
                return fail("frames, reg, points, ms, atlas, play, loop and crop belong to an animation (\".xml\")");
        } else {
            if (!row.element.empty())
                return fail("an animation names its frames' elements with \"frames=\", not \"#id\"");
            // ParseFrames appends to row.frames, which is still empty here.
            if (!ParseFrames(frames, row.frames))
                return fail("an animation has \"frames=id,id*N\", 1 to 256 frames");
            // Without "loop", row.loops keeps its default from Row.
            if (!loops.empty() && (!ToInt(loops, row.loops) || row.loops < 1 || row.loops > 10000))
                return fail("\"loop\" is the times the frames show, 1 to 10000");
            if (!crop.empty() && crop != "yes")
                return fail("\"crop\" is \"yes\" or left out");
            row.crop = crop == "yes";
            int atlasWidth = 0;
            int atlasHeight = 0;
            // This needs row.frames and row.width already set; a grid taller than 1024 is refused
            // here.
            AtlasSize(row, atlasWidth, atlasHeight);
            // Cropped frames are measured once drawn.
            if (atlasHeight > kMaxAtlasSide && !row.crop)
                return fail("the frames fall off the atlas (1024 x 1024 pixels at most)");
            std::istringstream at(reg);
            // Two whole numbers and nothing more fix the registration point. A single word without
            // a space is an element id, and an empty reg leaves the frame centre as the default in
            // DrawRow.
            if (at >> row.regX >> row.regY && !(at >> rest)) {
                row.fixedRegistration = true;
                if (std::abs(row.regX) > kMaxAtlasSide || std::abs(row.regY) > kMaxAtlasSide)
                    return fail("the registration point is more than 1024 pixels off the frame");
            } else if (reg.find(' ') != std::string::npos) {
                return fail("the registration is \"reg=id\" or \"reg=x y\"");
            } else {
                row.registration = reg;
            }
            // Points are separated by spaces; double spaces give empty words, which are skipped.
            for (const std::string& word : Split(points, ' ')) {
                if (word.empty())
                    continue;
                const size_t colon = word.find(':');
                // "hand" uses the id hand for both name and element, while "hand:grip" names the
                // point hand and takes its place from the element grip.
                Point point{Trim(word.substr(0, colon)),
                            colon == std::string::npos ? word : Trim(word.substr(colon + 1))};
                if (point.name.empty() || point.element.empty())
                    return fail("a point is \"name\" or \"name:id\"");
                row.points.push_back(point);
            }
            // With no "ms", every frame shows for 60 ms.
            const std::vector<std::string> list = times.empty() ? std::vector<std::string>{"60"} : Split(times, ',');
            if (list.size() != 1 && list.size() != row.frames.size())
                return fail("\"ms\" gives one time, or one for each of the " + std::to_string(row.frames.size()) +
                            " frames");
            for (size_t f = 0; f < row.frames.size(); ++f) {
                int ms = 0;
                // A single time is shared by every frame; otherwise frame f takes the f-th time.
                if (!ToInt(list[list.size() == 1 ? 0 : f], ms) || ms < 1 || ms > 60000)
                    return fail("a frame time is 1 to 60000 ms");
                row.times.push_back(ms);
            }
            const int count = static_cast<int>(row.frames.size());
            if (play.empty()) {
                // With no "play", every frame plays once in order.
                for (int f = 0; f < count; ++f)
                    row.play.push_back(f);
            } else if (!ParsePlay(play, count, row.play)) {
                return fail("\"play\" lists frames from 0 to " + std::to_string(count - 1) + ", as \"0-4,6\"");
            }
            // The atlas name defaults to the stem plus "_frames.png", so "walk.xml" gives
            // "walk_frames.png".
            row.atlas = atlas.empty() ? Stem(row.name) + "_frames.png" : atlas;
            if (!EndsWith(row.atlas, ".png") || row.atlas.find_first_of("/\\") != std::string::npos)
                return fail("the atlas is a \".png\" file name of the game's folder");
        }
        std::string clash;
        // Each output file is claimed across all rows, so no two rows write files whose names
        // differ only by case. An atlas name can therefore clash with another row's picture.
        for (const std::string& output : Outputs(row))
            if (!claim(output, clash))
                return fail(clash);
        rows.push_back(row);
    }
    return true;
}

// A picture writes one file; an animation writes its sequence XML and its atlas PNG.
std::vector<std::string> Outputs(const Row& row)
{
    if (!row.IsAnimation())
        return {row.name};
    return {row.name, row.atlas};
}

namespace {

// Replaces &, < and " with entities; the values go into double-quoted XML attributes.
std::string Escape(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The sequence: frames placed in the atlas, registered, with their points,
// and a DoAnim that shows them in order and stays on the last.
std::string Sequence(const Row& row, int atlasWidth, int atlasHeight, const std::vector<Box>& places,
                     const std::vector<int>& regX, const std::vector<int>& regY,
                     const std::vector<std::vector<std::pair<int, int>>>& points)
{
    std::ostringstream xml;
    // The img element names the atlas file and gives its size in pixels.
    xml << "<?xml version=\"1.0\"?>\n<sequence name=\"" << Escape(Stem(row.name)) << "\">\n  <img name=\""
        << Escape(row.atlas) << "\" w=\"" << atlasWidth << "\" h=\"" << atlasHeight << "\"/>\n  <framelist>\n";
    for (size_t f = 0; f < row.frames.size(); ++f) {
        const Box& at = places[f];
        xml << "    <frame x=\"" << at.x << "\" y=\"" << at.y << "\" w=\"" << at.w << "\" h=\"" << at.h << "\" regx=\""
            << regX[f] << "\" regy=\"" << regY[f] << "\"";
        // A frame without points is written as a self-closing element.
        if (row.points.empty()) {
            xml << "/>\n";
            continue;
        }
        xml << ">\n";
        // Anchors follow row.points order; points[f][p] is point p in frame f.
        for (size_t p = 0; p < row.points.size(); ++p)
            xml << "      <anchor name=\"" << Escape(row.points[p].name) << "\" x=\"" << points[f][p].first << "\" y=\""
                << points[f][p].second << "\"/>\n";
        xml << "    </frame>\n";
    }
    xml << "  </framelist>\n  <script>\nfunction DoAnim()\n";
    const char* indent = "  ";
    // Loops above 1 wrap the frames in a Lua for loop; loop 1 plays the list once.
    if (row.loops > 1) {
        xml << "  for i = 1, " << row.loops << " do\n";
        indent = "    ";
    }
    // Runs of frames shown for the same time share one delay.
    const std::vector<int>& play = row.play;
    // Only neighbouring entries share a delay: with play 0,1,2 and times 60,60,120 the script gets
    // delay(60); frames{1,2}; then delay(120); frames{3}.
    for (size_t i = 0; i < play.size();) {
        const int ms = row.times[static_cast<size_t>(play[i])];
        size_t end = i;
        while (end < play.size() && row.times[static_cast<size_t>(play[end])] == ms)
            ++end;
        xml << indent << "delay(" << ms << ");\n" << indent << "frames{";
        for (size_t j = i; j < end; ++j)
            xml << (j == i ? "" : ",") << play[j] + 1;
        xml << "};\n";
        i = end;
    }
    if (row.loops > 1)
        xml << "  end\n";
    xml << "end\n  </script>\n</sequence>\n";
    return xml.str();
}

int Round(double value)
{
    // std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(value));
}

bool DrawRow(const Row& row, const std::string& folder, const keyboard_art::ArtSet& art, const std::string& output,
             std::vector<Drawn>& drawn, std::string& error)
{
    // The source is read from the manifest's folder, since its name has no path of its own.
    const std::string sourcePath = folder + "/" + row.source;
    std::string text;
    if (!ReadFile(sourcePath, text)) {
        error = sourcePath + ": cannot be read";
        return false;
    }
    // FillText writes its own message into error, so a failed fill needs no prefix here.
    auto fill = [&](const keyboard_art::Values& values, std::string& svg) {
        return art.FillText(text, sourcePath, values, svg, error);
    };
    if (!row.IsAnimation()) {
        std::string svg;
        // A picture's frame count is 0, so ContactSheet draws no frame borders on it.
        Drawn picture{row.name, {}, 0};
        keyboard_art::Values values = row.values;
        // emplace keeps any frame, step or steps the row gave, whereas the animation path below
        // overwrites them.
        values.emplace("frame", "0");
        values.emplace("step", "0");
        values.emplace("steps", "1");
        if (!fill(values, svg))
            return false;
        if (!keyboard_art::RenderSvg(svg, row.width, row.height, picture.picture, error, row.element)) {
            error = row.source + ": " + error;
            return false;
        }
        if (!keyboard_art::WritePicture(picture.picture, output + "/" + row.name, error))
            return false;
        drawn.push_back(std::move(picture));
        return true;
    }
    // The strip holds every frame side by side at full size, for the contact sheet only; the atlas
    // layout is separate.
    Drawn strip{row.name, platform::Surface(row.width * static_cast<int>(row.frames.size()), row.height),
                static_cast<int>(row.frames.size())};
    std::vector<platform::Surface> frames;
    std::vector<int> regX;
    std::vector<int> regY;
    std::vector<std::vector<std::pair<int, int>>> points;
    for (size_t f = 0; f < row.frames.size(); ++f) {
        keyboard_art::Values values = row.values;
        // Each frame fills the template with its own index, its step within its element's run and
        // that run's length.
        values["frame"] = std::to_string(f);
        values["step"] = std::to_string(row.frames[f].step);
        values["steps"] = std::to_string(row.frames[f].steps);
        std::string svg;
        platform::Surface frame;
        if (!fill(values, svg))
            return false;
        if (!keyboard_art::RenderSvg(svg, row.width, row.height, frame, error, row.frames[f].element)) {
            error = row.source + ": frame " + std::to_string(f) + ": " + error;
            return false;
        }
        // Frame f goes into the strip at x = f * width.
        strip.picture.CopyRect(frame, frame.Bounds(), static_cast<int>(f) * row.width, 0);
        frames.push_back(std::move(frame));
        // Rounds an element's centre in the filled SVG to whole pixels; the result may lie on the
        // frame's edge (0 to width, 0 to height) but not beyond it.
        auto centre = [&](const std::string& id, int& px, int& py) {
            double cx = 0;
            double cy = 0;
            if (!keyboard_art::ElementCentre(svg, id, row.width, row.height, cx, cy, error)) {
                error = row.source + ": frame " + std::to_string(f) + ": " + error;
                return false;
            }
            px = Round(cx);
            py = Round(cy);
            if (px < 0 || py < 0 || px > row.width || py > row.height) {
                error = row.source + ": frame " + std::to_string(f) + ": \"" + id + "\" is off the frame";
                return false;
            }
            return true;
        };
        // The registration is the frame centre by default, or the fixed point. With an element id
        // it is found again in each frame, so it can move from frame to frame.
        int rx = row.fixedRegistration ? row.regX : row.width / 2;
        int ry = row.fixedRegistration ? row.regY : row.height / 2;
        if (!row.registration.empty() && !centre(row.registration, rx, ry))
            return false;
        regX.push_back(rx);
        regY.push_back(ry);
        // One list of point positions per frame, in row.points order.
        points.emplace_back();
        for (const Point& point : row.points) {
            int px = 0;
            int py = 0;
            if (!centre(point.element, px, py))
                return false;
            points.back().emplace_back(px, py);
        }
    }
    // The frames' parts in the atlas: whole frames in a grid, or the drawn
    // parts in rows, their registration and points moved with them.
    std::vector<Box> parts;
    std::vector<Box> places;
    int atlasWidth = 0;
    int atlasHeight = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        // With crop, each frame keeps only its drawn part; otherwise the whole frame is kept.
        const Box part = row.crop ? DrawnPart(frames[f]) : Box{0, 0, row.width, row.height};
        parts.push_back(part);
        // Registration and points move into the part's coordinates: a part at (10, 20) turns
        // registration (32, 32) into (22, 12). They may go negative when they lie outside the
        // drawn part.
        regX[f] -= part.x;
        regY[f] -= part.y;
        for (auto& [px, py] : points[f]) {
            px -= part.x;
            py -= part.y;
        }
    }
    if (row.crop) {
        // Only cropped frames are checked against the atlas foot here.
        if (!PackRows(parts, places, atlasWidth, atlasHeight)) {
            error = "the frames fall off the atlas (1024 x 1024 pixels at most) even cut to what they draw";
            return false;
        }
    } else {
        // Uncropped frames use the same grid that ParseManifest already checked.
        AtlasSize(row, atlasWidth, atlasHeight);
        for (size_t f = 0; f < frames.size(); ++f) {
            Box place{0, 0, row.width, row.height};
            AtlasPlace(row, static_cast<int>(f), place.x, place.y);
            places.push_back(place);
        }
    }
    // Each part is copied from its frame to its place in the atlas.
    platform::Surface atlas(atlasWidth, atlasHeight);
    for (size_t f = 0; f < frames.size(); ++f)
        atlas.CopyRect(frames[f],
                       platform::Rect{parts[f].x, parts[f].y, parts[f].x + parts[f].w, parts[f].y + parts[f].h},
                       places[f].x, places[f].y);
    // The atlas is written before the sequence, so if the sequence fails to write, the atlas is
    // already on disk.
    if (!keyboard_art::WritePicture(atlas, output + "/" + row.atlas, error) ||
        !keyboard_art::WriteText(Sequence(row, atlasWidth, atlasHeight, places, regX, regY, points),
                                 output + "/" + row.name, error))
        return false;
    // The strip, not the atlas, is what the contact sheet shows.
    drawn.push_back(std::move(strip));
    return true;
}

}  // namespace

bool DrawFolder(const std::string& manifest, const keyboard_art::ArtSet& art, const std::string& output,
                std::vector<Drawn>& drawn, std::string& error)
{
    // Reads and parses the whole manifest before drawing anything, so a bad line stops the run
    // before any file is written.
    std::string text;
    if (!ReadFile(manifest, text)) {
        error = manifest + ": cannot be read";
        return false;
    }
    std::vector<Row> rows;
    if (!ParseManifest(text, manifest, rows, error))
        return false;
    std::error_code ignored;
    // Errors from creating the output folder are discarded here.
    std::filesystem::create_directories(output, ignored);
    // A manifest given as a bare file name has an empty parent, which becomes "." below.
    const std::string folder = std::filesystem::path(manifest).parent_path().string();
    for (const Row& row : rows) {
        if (!DrawRow(row, folder.empty() ? "." : folder, art, output, drawn, error)) {
            // Errors from a row gain the manifest name and the row's line. Drawings made before
            // the failure stay in drawn.
            error = manifest + ":" + std::to_string(row.line) + ": " + error;
            return false;
        }
    }
    return true;
}

void ContactSheet(const std::vector<Drawn>& drawn, int cell, platform::Surface& sheet)
{
    // The sheet is 1600 pixels wide, with an 8 pixel gap around every cell.
    constexpr int kGap = 8;
    constexpr int kWidth = 1600;
    // Each drawing scaled to the cell's height (never up), placed in rows.
    struct Place {
        const Drawn* drawing;
        int x, y, w, h;
    };
    std::vector<Place> places;
    int x = kGap;
    int y = kGap;
    for (const Drawn& d : drawn) {
        const platform::Surface& p = d.picture;
        // The scale never goes above 1, and fits both the cell height and the sheet width. A 2048
        // by 256 strip in a 128 cell gets min(0.5, 1584/2048) = 0.5, giving 1024 by 128.
        double scale = std::min(1.0, static_cast<double>(cell) / p.Height());
        scale = std::min(scale, static_cast<double>(kWidth - 2 * kGap) / p.Width());
        const int w = std::max(1, Round(p.Width() * scale));
        const int h = std::max(1, Round(p.Height() * scale));
        // A drawing moves to a new row only if it would pass the right edge and is not first in
        // its row. Rows are always cell + gap apart, whatever the drawings' heights.
        if (x + w + kGap > kWidth && x > kGap) {
            x = kGap;
            y += cell + kGap;
        }
        places.push_back(Place{&d, x, y, w, h});
        x += w + kGap;
    }
    // The height is the last row's top plus one cell and a gap.
    sheet.Reset(kWidth, y + cell + kGap);
    for (int row = 0; row < sheet.Height(); ++row)
        for (int col = 0; col < sheet.Width(); ++col)
            sheet.SetPixel(col, row, ((col / 8 + row / 8) % 2) ? 0xFFE8E8E8 : 0xFFFFFFFF);
    for (const Place& place : places) {
        const platform::Surface& p = place.drawing->picture;
        for (int row = 0; row < place.h; ++row) {
            for (int col = 0; col < place.w; ++col) {
                // Nearest-neighbour sampling: the sheet pixel col maps to source column col *
                // width / w.
                const uint32_t s = p.Pixel(col * p.Width() / place.w, row * p.Height() / place.h);
                const uint32_t a = s >> 24;
                const uint32_t d = sheet.Pixel(place.x + col, place.y + row);
                uint32_t out = 0xFF000000;
                for (int shift = 0; shift < 24; shift += 8) {
                    // Each colour channel is blended over the opaque sheet by the source alpha:
                    // alpha 128 over white turns a 0 channel into 127. The result is always fully
                    // opaque.
                    const uint32_t c = (((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a)) / 255;
                    out |= c << shift;
                }
                sheet.SetPixel(place.x + col, place.y + row, out);
            }
        }
        // Frame borders of a strip.
        for (int f = 1; f < place.drawing->frames; ++f) {
            const int fx = place.x + f * place.w / place.drawing->frames;
            for (int row = 0; row < place.h; ++row)
                sheet.SetPixel(fx, place.y + row, 0xFFFF00FF);
        }
    }
}

}  // namespace game_art
