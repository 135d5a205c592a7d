/*
 * Reads the art manifest into checked rows, one per picture or animation. Each row's values hold
 * its size and, for an animation, its frame count and pivot. A row is drawn by filling its SVG
 * template with those values and rendering the result. A picture becomes one PNG. An animation
 * renders each frame with its own frame index and pulse, packs the frames side by side into one
 * atlas PNG, and writes a sequence XML that names it.
 */
#include "tools/keyboard_art/art_manifest.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace keyboard_art {

bool ParseManifest(const std::string& text, const std::string& file, std::vector<ManifestRow>& rows, std::string& error)
{
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    // Duplicates are caught only within this text; rows is appended to, not cleared, and after a
    // fault it keeps the rows read before the faulty line.
    std::set<std::string> paths;
    while (std::getline(in, raw)) {
        ++line;
        const std::string content = Trim(raw);
        if (content.empty() || content[0] == '#')
            continue;
        auto fail = [&](const std::string& message) {
            error = file + ":" + std::to_string(line) + ": " + message;
            return false;
        };
        const std::vector<std::string> fields = Split(content, '|');
        if (fields.size() < 3 || fields.size() > 4)
            return fail("expected \"path | template | width height | name=value; ...\"");
        ManifestRow row;
        row.path = fields[0];
        row.templateName = fields[1];
        row.line = line;
        if (row.path.empty() || row.templateName.empty() || row.path.find("..") != std::string::npos ||
            row.path[0] == '/')
            return fail("a row needs a path below the staged folder and a template");
        if (!EndsWith(row.path, ".png") && !EndsWith(row.path, ".xml"))
            return fail("a picture ends in \".png\", an animation in \".xml\"");
        if (!paths.insert(row.path).second)
            return fail(row.path + " is given twice");
        std::istringstream size(fields[2]);
        std::string rest;
        if (!(size >> row.width >> row.height) || (size >> rest) || row.width < 1 || row.height < 1 ||
            row.width > 4096 || row.height > 4096)
            return fail("the size is \"width height\", 1 to 4096 pixels");
        if (fields.size() == 4 && !fields[3].empty()) {
            for (const std::string& pair : Split(fields[3], ';')) {
                const size_t equals = pair.find('=');
                if (equals == std::string::npos || Trim(pair.substr(0, equals)).empty())
                    return fail("a value is \"name=value\": " + pair);
                row.values[Trim(pair.substr(0, equals))] = Trim(pair.substr(equals + 1));
            }
        }
        // A name given twice keeps its last value, and width and height given as values are
        // overridden by the size.
        row.values["width"] = std::to_string(row.width);
        row.values["height"] = std::to_string(row.height);
        if (EndsWith(row.path, ".xml")) {
            // A missing frames value is inserted empty by operator[] and reads as 0, as does a
            // non-number, so both fail; atoi reads "8x" as 8.
            row.frames = std::atoi(row.values["frames"].c_str());
            if (row.frames < 1 || row.frames > 64)
                return fail("an animation has \"frames=N\", 1 to 64");
            // The default pivot uses integer division, so a width of 33 gives 16; a given pivot
            // may lie on the right or bottom edge itself.
            row.pivotX = row.width / 2;
            row.pivotY = row.height / 2;
            const auto pivot = row.values.find("pivot");
            if (pivot != row.values.end()) {
                std::istringstream at(pivot->second);
                if (!(at >> row.pivotX >> row.pivotY) || (at >> rest) || row.pivotX < 0 || row.pivotY < 0 ||
                    row.pivotX > row.width || row.pivotY > row.height)
                    return fail("the pivot is \"pivot=x y\", inside the picture");
            }
            row.values["pivot x"] = std::to_string(row.pivotX);
            row.values["pivot y"] = std::to_string(row.pivotY);
        }
        rows.push_back(row);
    }
    return true;
}

bool DrawManifestRow(const ManifestRow& row, const ArtSet& art, const std::string& output, std::string& error)
{
    // Errors from art.Fill pass through unchanged, while render errors gain the row's path and
    // template.
    auto draw = [&](const Values& values, platform::Surface& picture) {
        std::string svg;
        if (!art.Fill(row.templateName, values, svg, error))
            return false;
        if (!RenderSvg(svg, row.width, row.height, picture, error)) {
            error = row.path + " (templates/" + row.templateName + ".svg): " + error;
            return false;
        }
        return true;
    };
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ignored);
    if (row.frames == 0) {
        platform::Surface picture;
        return draw(row.values, picture) && WritePicture(picture, output, error);
    }
    // An animation: the frames side by side, and the sequence.
    platform::Surface atlas(row.width * row.frames, row.height);
    for (int f = 0; f < row.frames; ++f) {
        Values values = row.values;
        values["frame"] = std::to_string(f);
        // With 4 frames, pulse runs 0, 0.5, 1, 0.5 and would return to 0 at frame 4, so a looping
        // animation joins without a jump.
        values["pulse"] = Number(0.5 - 0.5 * std::cos(2 * 3.14159265358979323846 * f / row.frames));
        platform::Surface frame;
        if (!draw(values, frame))
            return false;
        atlas.CopyRect(frame, frame.Bounds(), f * row.width, 0);
    }
    const std::filesystem::path xml(output);
    // The atlas takes the XML's base name and sits beside it: fx/bubble.xml gets fx/bubble.png,
    // and the img element names it without its folder.
    const std::string atlasName = xml.stem().string() + ".png";
    std::ostringstream sequence;
    sequence << "<?xml version=\"1.0\"?>\n<sequence name=\"" << xml.stem().string() << "\">\n  <img name=\""
             << atlasName << "\" w=\"" << atlas.Width() << "\" h=\"" << atlas.Height() << "\"/>\n  <framelist>\n";
    for (int f = 0; f < row.frames; ++f)
        sequence << "    <frame x=\"" << f * row.width << "\" y=\"0\" w=\"" << row.width << "\" h=\"" << row.height
                 << "\" regx=\"" << row.pivotX << "\" regy=\"" << row.pivotY << "\"/>\n";
    sequence << "  </framelist>\n</sequence>\n";
    // The atlas is written first, and a failure there stops the sequence from being written.
    return WritePicture(atlas, (xml.parent_path() / atlasName).string(), error) &&
           WriteText(sequence.str(), output, error);
}

}  // namespace keyboard_art
