// credits_build: writes the credits file of one language from the readable
// source of the credits.
//
//   credits_build --language en|sp -o OUTPUT.txt SOURCE
//
// A fault is reported as "source:line: message" and the exit status is 1; the
// output is then not written.
//
// Source format (UTF-8, fields separated by tabs). Lines whose first character
// is "#" are comments, except a section title:
//
//   #! section <TAB> key <TAB> English title <TAB> Spanish title
//
// Blank lines are ignored. Every other line is a row of a section declared
// above it:
//
//   key <TAB> name shown <TAB> Debian package <TAB> licence [<TAB> Spanish name]
//
// "-" for the package or the licence means none. The Spanish name, when
// given, is shown in the Spanish file instead of the name.
//
// Output: each section in the order of its title, as a header line "[Title]",
// then a line a row: "name|licence" (a name in the left column, its licence in
// the right) or, for a row without a licence, the name alone, centred; an
// empty line between sections. The credits screen shows the file as mark-up
// as it stands, so no field may hold "<", ">", "\", "[", "]" or "|", and a
// text of a column is at most 40 characters long and a centred line 72, so
// that no line wraps.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/content_tool_files.h"

namespace {

// A text of one column, and a centred line across both.
constexpr size_t kMaxColumnCharacters = 40;
constexpr size_t kMaxLineCharacters = 72;

struct Row {
    std::string name[2];
    std::string licence;
};

struct Section {
    std::string key;
    std::string title[2];
    std::vector<Row> rows;
};

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// The number of characters of UTF-8 text; -1 when it is not valid UTF-8.
long CountUtf8(const std::string& text)
{
    long count = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return -1;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return -1;
        }
        i += length;
        ++count;
    }
    return count;
}

// Empty when the field may be shown, else why not.
std::string CheckField(const std::string& field, size_t limit = kMaxColumnCharacters)
{
    if (field.empty())
        return "an empty field";
    const long count = CountUtf8(field);
    if (count < 0)
        return "\"" + field + "\" is not UTF-8";
    if (static_cast<size_t>(count) > limit)
        return "\"" + field + "\" is longer than " + std::to_string(limit) + " characters";
    if (field.find_first_of("<>\\[]|\r") != std::string::npos)
        return "\"" + field + "\" holds one of < > \\ [ ] |";
    if (field.front() == ' ' || field.back() == ' ')
        return "\"" + field + "\" begins or ends with a blank";
    return std::string();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string output;
    std::string language;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (std::strcmp(argv[i], "--language") == 0 && i + 1 < argc)
            language = argv[++i];
        else
            sources.push_back(argv[i]);
    }
    const int index = language == "en" ? 0 : language == "sp" ? 1 : -1;
    if (output.empty() || index < 0 || sources.size() != 1) {
        std::fprintf(stderr, "usage: %s --language en|sp -o OUTPUT.txt SOURCE\n", argv[0]);
        return 2;
    }
    const std::string& source = sources.front();
    std::string text;
    if (!content_tool::ReadWholeFile(source, text)) {
        std::fprintf(stderr, "%s:0: cannot be read\n", source.c_str());
        return 1;
    }

    std::vector<Section> sections;
    bool failed = false;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const auto fault = [&](const std::string& message) {
            std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), lineNumber, message.c_str());
            failed = true;
        };
        if (line.empty())
            continue;
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields[0] == "#! section") {
            if (fields.size() != 4) {
                fault("a section title has a key, an English and a Spanish title");
                continue;
            }
            for (const Section& section : sections) {
                if (section.key == fields[1])
                    fault("a second title of the section \"" + fields[1] + "\"");
            }
            for (int i = 2; i <= 3; ++i) {
                if (const std::string why = CheckField(fields[static_cast<size_t>(i)]); !why.empty())
                    fault(why);
            }
            sections.push_back(Section{fields[1], {fields[2], fields[3]}, {}});
            continue;
        }
        if (line.front() == '#')
            continue;
        if (fields.size() != 4 && fields.size() != 5) {
            fault("a row has a section, a name, a package, a licence and maybe a Spanish name, between tabs");
            continue;
        }
        Section* owner = nullptr;
        for (Section& section : sections) {
            if (section.key == fields[0])
                owner = &section;
        }
        if (owner == nullptr) {
            fault("the section \"" + fields[0] + "\" has no title above");
            continue;
        }
        // A row without a licence is a centred line, which may be longer.
        const size_t limit = fields[3] == "-" ? kMaxLineCharacters : kMaxColumnCharacters;
        for (size_t i = 1; i < fields.size(); ++i) {
            if (const std::string why = CheckField(fields[i], i == 1 || i == 4 ? limit : kMaxColumnCharacters);
                !why.empty())
                fault(why);
        }
        Row row;
        row.name[0] = fields[1];
        row.name[1] = fields.size() == 5 ? fields[4] : fields[1];
        row.licence = fields[3] == "-" ? std::string() : fields[3];
        owner->rows.push_back(row);
    }
    if (failed)
        return 1;

    std::string credits;
    for (const Section& section : sections) {
        if (!credits.empty())
            credits += "\n";
        credits += "[" + section.title[index] + "]\n";
        for (const Row& row : section.rows) {
            credits += row.name[index];
            if (!row.licence.empty())
                credits += "|" + row.licence;
            credits += "\n";
        }
    }
    return content_tool::WriteMadeFile("credits_build", output, credits) ? 0 : 1;
}
