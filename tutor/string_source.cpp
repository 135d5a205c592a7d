/*
 * Reads the string source into rows and writes each language's string table as spreadsheet XML.
 * ParseStringSource goes line by line: "#!" lines set the encoding of the rows after them, other
 * rows are split at bars that no backslash escapes, and each field is decoded by DecodeField,
 * which checks every character against that encoding through AppendCharacter. Labels named inside
 * texts are collected per row and checked only once every row has been read. EncodeStringTable
 * then writes one row per label, and AppendXmlText turns each byte from 0x80 up into a numeric
 * reference, so the stored UTF-8 or Latin-1 bytes reach the file unchanged.
 */
#include "tutor/string_source.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

// Windows-1252's characters from 0x80 to 0x9F: the fonts hold them too.
constexpr unsigned kCp1252High[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                    0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

std::string CodePoint(unsigned value)
{
    char text[16];
    // The code is padded to at least four hex digits: 0x7 gives "U+0007", while 0x12345 gives
    // "U+12345".
    std::snprintf(text, sizeof text, "U+%04X", value);
    return text;
}

bool IsCp1252High(unsigned value)
{
    return std::find(std::begin(kCp1252High), std::end(kCp1252High), value) != std::end(kCp1252High);
}

void AppendUtf8(std::string& out, unsigned value)
{
    // One, two or three bytes. AppendCharacter only passes values up to 0xFF or values from
    // kCp1252High, and all of these fit the three-byte form.
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        // For example, 0xF1 gives 0xC0|0x03 = 0xC3 and then 0x80|0x31 = 0xB1, matching the
        // "&#195;&#177;" that the header shows for a mark-up label.
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

// Appends one character of a text in the row's encoding; false with a
// message when the encoding cannot hold it.
bool AppendCharacter(std::string& out, unsigned value, StringEncoding encoding, std::string& message)
{
    // C0 and C1 controls are refused in both encodings. A line feed can only come from the \n
    // escape, which DecodeField appends directly and so bypasses this check.
    if (value < 0x20 || value == 0x7F || (value >= 0x80 && value < 0xA0)) {
        message = "control character " + CodePoint(value) + " in the text: write \\n for a line break";
        return false;
    }
    if (encoding == StringEncoding::SingleByte) {
        if (value > 0xFF) {
            message = "character " + CodePoint(value) + " is not Latin-1, and this label's text is single-byte";
            return false;
        }
        // A single-byte text stores the code point itself as one Latin-1 byte, so 0xF1 becomes the
        // byte 0xF1 rather than two UTF-8 bytes.
        out += static_cast<char>(value);
        return true;
    }
    // Mark-up accepts 0xA0 to 0xFF plus the code points listed in kCp1252High. Every other
    // character above 0xFF is refused.
    if (value > 0xFF && !IsCp1252High(value)) {
        message = "character " + CodePoint(value) + " is not one the program's fonts hold";
        return false;
    }
    AppendUtf8(out, value);
    return true;
}

// A field of a row, its escapes resolved; false with a message.
bool DecodeField(std::string_view text, StringEncoding encoding, std::string& out, std::string& message)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned value = 0;
        if (!ReadUtf8Character(text, i, value)) {
            message = "the text is not valid UTF-8";
            return false;
        }
        // Only a character that is not a backslash goes through AppendCharacter. The results of
        // escapes are appended raw below, which is how "\n" can put a line feed into a text.
        if (value != '\\') {
            if (!AppendCharacter(out, value, encoding, message))
                return false;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the field is refused rather
        // than keeping a lone backslash.
        if (i >= text.size()) {
            message = "a backslash ends the field: write \\\\ for a backslash";
            return false;
        }
        const char escape = text[i++];
        switch (escape) {
        case '\\':
        case '|':
        case '#':
            out += escape;
            break;
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        default:
            message = "bad escape \"\\" + std::string(1, escape) + "\" (escapes: \\\\ \\| \\# \\s \\n)";
            return false;
        }
    }
    return true;
}

// The fields of a line split at the bars that no backslash escapes.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    // The byte after a backslash is skipped, so an escaped bar stays inside its field: "a\|b|c"
    // splits into "a\|b" and "c". DecodeField resolves the escape later.
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '|') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    fields.push_back(line.substr(start));
    return fields;
}

// What is wrong with the place holders of a text; empty when nothing is.
// Labels named between percent signs are collected for a check once every
// row has been read.
std::string CheckPlaceHolders(const std::string& text, std::vector<std::string>& labels)
{
    size_t i = 0;
    // Each percent sign is paired with the next one. For example, "50%% of %name%" gives an empty
    // name (a literal percent, skipped) and then "name", which is collected as a label.
    while ((i = text.find('%', i)) != std::string::npos) {
        const size_t closing = text.find('%', i + 1);
        if (closing == std::string::npos)
            return "a lone \"%\": write %% for a percent sign";
        const std::string name = text.substr(i + 1, closing - i - 1);
        i = closing + 1;
        if (name.empty())
            continue;
        // A name made only of digits must be a single digit from 1 to 5, so "%0%" and "%12%" are
        // refused.
        if (name.find_first_not_of("0123456789") == std::string::npos) {
            if (name.size() > 1 || name[0] < '1' || name[0] > '5')
                return "place holder %" + name + "% takes no argument: the arguments are %1% to %5%";
            continue;
        }
        labels.push_back(name);
    }
    return std::string();
}

void AppendXmlText(std::string& xml, const std::string& bytes)
{
    for (char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // The bytes &, < and > become entities. Every byte below 0x20 or from 0x80 up becomes a
        // decimal reference: a line feed is "&#10;" and the Latin-1 byte 0xF1 is "&#241;".
        if (c == '&')
            xml += "&amp;";
        else if (c == '<')
            xml += "&lt;";
        else if (c == '>')
            xml += "&gt;";
        else if (byte >= 0x80 || byte < 0x20)
            xml += "&#" + std::to_string(byte) + ";";
        else
            xml += c;
    }
}

}  // namespace

bool ParseStringSource(std::string_view source, const std::string& fileName, std::vector<StringRow>& rows,
                       std::vector<SourceMessage>& errors)
{
    // Counting from the sizes on entry lets callers append several sources to the same vectors.
    // The duplicate and label checks look only at this call's rows, and the result reports only
    // this call's errors.
    const size_t errorsBefore = errors.size();
    const size_t rowsBefore = rows.size();
    const auto error = [&](int line, const std::string& text) { errors.push_back({fileName, line, text}); };
    bool haveSection = false;
    // No row ever receives this initial value: rows that come before a valid "#!" line are refused
    // further down.
    StringEncoding encoding = StringEncoding::Markup;
    // Per row: the labels its texts name, by language.
    std::vector<std::pair<size_t, std::vector<std::string>>> named;

    const std::vector<std::string_view> lines = SplitSourceLines(source);
    for (size_t index = 0; index < lines.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        const std::string_view line = TrimBlanks(lines[index]);
        // Section lines are tested before the plain "#" comment test, which would otherwise
        // swallow them. An unknown section leaves the previous encoding and haveSection as they
        // were.
        if (line.substr(0, 2) == "#!") {
            const std::string_view option = TrimBlanks(line.substr(2));
            if (option == "mark-up") {
                encoding = StringEncoding::Markup;
            } else if (option == "single-byte") {
                encoding = StringEncoding::SingleByte;
            } else {
                error(number, "unknown section \"" + std::string(option) + "\" (sections: mark-up, single-byte)");
                continue;
            }
            haveSection = true;
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string_view> fields = SplitFields(line);
        // The row's shape is checked before the section, so a malformed row is reported as
        // malformed even when it also comes before the first section.
        if (fields.size() != 1 + kStringLanguageCount) {
            error(number, "a row is \"label | English | Spanish\"; this one has " + std::to_string(fields.size()) +
                              (fields.size() == 1 ? " field" : " fields"));
            continue;
        }
        if (!haveSection) {
            error(number, "a row before the first section (#! mark-up or #! single-byte)");
            continue;
        }
        StringRow row;
        row.encoding = encoding;
        row.file = fileName;
        row.line = number;
        std::string message;
        // The label is decoded as single-byte so each character stays one byte. It is then limited
        // to printable ASCII without "%", so it can never look like a place holder.
        if (!DecodeField(TrimBlanks(fields[0]), StringEncoding::SingleByte, row.label, message)) {
            error(number, "label: " + message);
            continue;
        }
        if (row.label.empty() ||
            std::any_of(row.label.begin(), row.label.end(), [](char c) { return c <= ' ' || c > '~' || c == '%'; })) {
            error(number, "label \"" + row.label + "\": a label is printable ASCII without spaces or \"%\"");
            continue;
        }
        bool sound = true;
        std::vector<std::string> labels;
        // Every language is checked even after one fails, so all faults of a row are reported
        // together. The labels named by both languages' texts go into the one list.
        for (int language = 0; language < kStringLanguageCount; ++language) {
            const std::string what = std::string(kStringLanguages[language]) + " text of \"" + row.label + "\": ";
            std::string& text = row.text[language];
            if (!DecodeField(TrimBlanks(fields[1 + static_cast<size_t>(language)]), encoding, text, message)) {
                error(number, what + message);
                sound = false;
            } else if (text.empty()) {
                error(number, what + "empty");
                sound = false;
            } else if (std::string holders = CheckPlaceHolders(text, labels); !holders.empty()) {
                error(number, what + holders);
                sound = false;
            }
        }
        if (!sound)
            continue;
        const auto same = [&](const StringRow& other) { return other.label == row.label; };
        // When a label repeats, the first row is kept and each later row carrying it is refused.
        if (std::find_if(rows.begin() + static_cast<std::ptrdiff_t>(rowsBefore), rows.end(), same) != rows.end()) {
            error(number, "label \"" + row.label + "\" is given twice");
            continue;
        }
        // The index is taken before push_back, so it is the index the new row will have in rows.
        named.emplace_back(rows.size(), std::move(labels));
        rows.push_back(std::move(row));
    }

    // The set of known labels is built only after every row is in, so a text may name a label that
    // the file gives further down.
    std::set<std::string> known;
    for (size_t r = rowsBefore; r < rows.size(); ++r)
        known.insert(rows[r].label);
    for (const auto& [r, labels] : named) {
        for (const std::string& label : labels) {
            if (known.count(label) == 0)
                error(rows[r].line, "text of \"" + rows[r].label + "\" names the label \"" + label +
                                        "\", which the source does not give (write %% for a percent sign)");
        }
    }
    return errors.size() == errorsBefore;
}

int StringLanguageIndex(std::string_view language)
{
    for (int i = 0; i < kStringLanguageCount; ++i) {
        if (language == kStringLanguages[i])
            return i;
    }
    return -1;
}

std::string EncodeStringTable(const std::vector<StringRow>& rows, int language)
{
    std::string xml = "<?xml version=\"1.0\"?>\n"
                      "<?mso-application progid=\"Excel.Sheet\"?>\n"
                      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                      "<Worksheet ss:Name=\"strings\">\n<Table>\n";
    for (const StringRow& row : rows) {
        xml += "<Row><Cell><Data ss:Type=\"String\">";
        AppendXmlText(xml, row.label);
        xml += "</Data></Cell><Cell><Data ss:Type=\"String\">";
        // language must be a valid index below kStringLanguageCount. The -1 that
        // StringLanguageIndex returns for an unknown language has to be caught by the caller
        // before this point.
        AppendXmlText(xml, row.text[language]);
        xml += "</Data></Cell></Row>\n";
    }
    xml += "</Table>\n</Worksheet>\n</Workbook>\n";
    return xml;
}
