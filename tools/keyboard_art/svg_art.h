// Pictures from SVG templates: a template is an SVG file whose "{name}"
// marks are filled from the house style (one "name: value" file: colours,
// the corner radius, the outline width) and from the values a picture gives
// (sizes, fills, angles); the filled SVG is drawn by librsvg into a picture
// of a given size and written as an RGBA PNG file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/raster_surface.h"

namespace keyboard_art {

using Values = std::map<std::string, std::string>;

// The text without the blanks around it.
std::string Trim(const std::string& text);
// The parts between separators, each trimmed.
std::vector<std::string> Split(const std::string& text, char separator);
bool EndsWith(const std::string& text, const std::string& end);
// The whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& text);

// A number as a template value: at most three decimals, no trailing zeros.
std::string Number(double value);
// Text with "&", "<" and ">" written as XML entities, for element text.
std::string EscapeXml(const std::string& text);

class ArtSet {
public:
    // The templates' folder (templates/NAME.svg) and the style file in it
    // (style.txt). False with "file:line: message" on a bad style line.
    bool Open(const std::string& folder, std::string& error);
    // A style value, or the empty text.
    std::string Style(const std::string& name) const;
    double StyleNumber(const std::string& name) const;
    // The template filled with the style and the values (the values win).
    // A mark may also be a numeric value and a number joined by "+", "-",
    // "*" or "/" ("{width-4}", "{height/2}"): the result, as Number gives it.
    // False with "file:line: message" naming the mark that has no value, or
    // the template that cannot be read.
    bool Fill(const std::string& name, const Values& values, std::string& svg, std::string& error) const;
    // The same for an SVG text read from `file` (named in the faults).
    bool FillText(const std::string& text, const std::string& file, const Values& values, std::string& svg,
                  std::string& error) const;
    // The template's text as it stands.
    bool Read(const std::string& name, std::string& text, std::string& error) const;

private:
    // A mark's text: a value, a style value or a sum of one and a number.
    bool Lookup(const std::string& mark, const Values& values, std::string& filled) const;

    std::string m_folder;
    Values m_style;
};

// Draws the SVG text into a picture of width x height (straight alpha).
// False with librsvg's message when the text is no SVG.
// With an element id ("hull"), only that element is drawn, where the
// document places it at the document's own size (the picture is the
// top-left width x height of the document).
bool RenderSvg(const std::string& svg, int width, int height, platform::Surface& picture, std::string& error,
               const std::string& id = std::string());
// The centre of an element's box, placed as RenderSvg places it. False with a message when the document has no such element.
bool ElementCentre(const std::string& svg, const std::string& id, int width, int height, double& x, double& y,
                   std::string& error);

// Writes the picture as a PNG file unless the file holds those bytes
// already (a file written again would make the build redo what reads it).
bool WritePicture(const platform::Surface& picture, const std::string& path, std::string& error);
// The same for a text file.
bool WriteText(const std::string& text, const std::string& path, std::string& error);

}  // namespace keyboard_art
