/*
 * Fills a label-to-text map from spreadsheet XML and expands place holders on lookup. Loading
 * reads the whole file, unpacks packed bytes and cuts the text at its first zero byte. It then
 * scans the text row by row, taking the first two cells of each row as label and text. Lookup
 * finds the stored text and Expand builds the result from it; any failure yields kMissing and a
 * log line.
 */
#include "framework/string_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/file_handle.h"
#include "framework/log.h"
#include "framework/xml_node.h"

namespace {

bool ReadWholeFile(const TSharedString& name, std::string& bytes)
{
    TFileHandle file;
    if (!file.Open(name, kFileReadBinary)) {
        return false;
    }
    int size = file.Size();
    // A zero or negative size reads nothing; resizing to the count read trims a short read, and
    // the file still counts as opened.
    bytes.resize(static_cast<size_t>(size > 0 ? size : 0));
    int got = size > 0 ? file.Read(bytes.data(), size) : 0;
    bytes.resize(static_cast<size_t>(got > 0 ? got : 0));
    return true;
}

// A cell from `from` on: the text after the ">" that follows "<Data" up to the
// next "<". Missing when there is no "<Data" before the row's end. `after` is
// the position after that "<".
bool ReadCell(std::string_view text, size_t from, size_t limit, std::string& content, size_t& after)
{
    // Only a "<Data" starting before `limit` counts, so a row never takes a cell from the next
    // row; the closing "<" is searched without that limit.
    size_t data = text.find("<Data", from);
    if (data == std::string_view::npos || data >= limit) {
        return false;
    }
    size_t open = text.find('>', data + 5);
    if (open == std::string_view::npos) {
        return false;
    }
    size_t close = text.find('<', open + 1);
    if (close == std::string_view::npos) {
        return false;
    }
    // For "<Data ss:Type="String">Hi</Data>" content is "Hi" and `after` points just past the "<"
    // of "</Data>"; an empty cell gives empty content.
    content.assign(text.substr(open + 1, close - open - 1));
    XmlDecodeEntities(content);
    after = close + 1;
    return true;
}

TSharedString ToShared(const std::string& s)
{
    return TSharedString(s.data(), static_cast<int>(s.size()));
}

}  // namespace

bool TStringTable::LoadFile(const TSharedString& name)
{
    // The map is emptied first, so a file that cannot be opened leaves the table empty.
    m_strings.clear();
    return LoadXml(name);
}

bool TStringTable::LoadXml(const TSharedString& name)
{
    std::string bytes;
    if (!ReadWholeFile(name, bytes)) {
        return false;
    }
    LoadBytes(bytes.data(), bytes.size());
    return true;
}

void TStringTable::LoadBytes(const void* data, size_t size)
{
    std::string unpacked;
    // A null pointer gives an empty view whatever `size` says.
    std::string_view text(static_cast<const char*>(data), data != nullptr ? size : 0);
    if (XmlIsPacked(data, size)) {
        XmlUnpack(data, size, unpacked);
        text = unpacked;
    }
    // The text ends at its first zero byte.
    text = text.substr(0, std::min(text.size(), text.find('\0')));

    std::string label;
    std::string value;
    size_t row = text.find("<Row");
    while (row != std::string_view::npos) {
        // Searching from row + 4 skips the current "<Row" tag; each row's cells are bounded by the
        // next one.
        size_t next = text.find("<Row", row + 4);
        size_t limit = next == std::string_view::npos ? text.size() : next;
        size_t after = 0;
        // The text cell is read from where the label cell ended; a row with fewer than two cells
        // adds nothing, and a repeated label overwrites its earlier text.
        if (ReadCell(text, row, limit, label, after) && ReadCell(text, after, limit, value, after)) {
            m_strings[ToShared(label)] = ToShared(value);
        }
        row = next;
    }
}

const TSharedString* TStringTable::Find(const TSharedString& label) const
{
    auto it = m_strings.find(label);
    return it == m_strings.end() ? nullptr : &it->second;
}

TSharedString TStringTable::GetString(const TSharedString& label, const TSharedString& a1, const TSharedString& a2,
                                      const TSharedString& a3, const TSharedString& a4,
                                      const TSharedString& a5) const
{
    // With count always 5, %1% to %5% all resolve; an argument left out inserts nothing.
    const TSharedString arguments[5] = {a1, a2, a3, a4, a5};
    return Lookup(label, 5, arguments);
}

TSharedString TStringTable::Lookup(const TSharedString& label, int count, const TSharedString* arguments) const
{
    TSharedString result;
    const TSharedString* text = Find(label);
    // A null argument array counts as none, so any numbered place holder then fails.
    if (text != nullptr && Expand(*text, arguments != nullptr ? count : 0, arguments, result)) {
        return result;
    }
    LogPrintf(" ##### : Missing string for label '%s'", label.CStr());
    return TSharedString(kMissing);
}

bool TStringTable::Expand(const TSharedString& text, int count, const TSharedString* arguments,
                          TSharedString& result) const
{
    const char* p = text.CStr();
    const size_t n = static_cast<size_t>(text.Length());
    std::string out;
    out.reserve(n + 64);
    size_t i = 0;
    while (i < n) {
        const char* percent = static_cast<const char*>(std::memchr(p + i, '%', n - i));
        if (percent == nullptr) {
            out.append(p + i, n - i);
            break;
        }
        out.append(p + i, static_cast<size_t>(percent - (p + i)));
        i = static_cast<size_t>(percent - p) + 1;
        const char* closing = static_cast<const char*>(std::memchr(p + i, '%', n - i));
        if (closing == nullptr) {
            // A "%" that is never closed is an ordinary character, and so is
            // the rest of the text.
            out.append(percent, n - (i - 1));
            break;
        }
        std::string_view name(p + i, static_cast<size_t>(closing - (p + i)));
        i = static_cast<size_t>(closing - p) + 1;

        if (name.empty()) {
            out += '%';
            continue;
        }
        bool digits = true;
        int number = 0;
        for (char c : name) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            // Clamping at 1000 keeps a long digit run from overflowing; "%07%" gives 7, which
            // fails when count is 5, as "%0%" always does.
            number = std::min(number * 10 + (c - '0'), 1000);  // large numbers stay out of range
        }
        if (!digits) {
            // A name that is not all digits is a label; its stored text goes in verbatim, place
            // holders unexpanded.
            const TSharedString* embedded = Find(TSharedString(name.data(), static_cast<int>(name.size())));
            if (embedded == nullptr) {
                return false;
            }
            out.append(embedded->CStr(), static_cast<size_t>(embedded->Length()));
            continue;
        }
        if (number < 1 || number > count) {
            return false;
        }
        const TSharedString& argument = arguments[number - 1];
        const int length = argument.Length();
        // An empty argument reads '\0' here and inserts nothing; "%%" gives one percent sign,
        // "%AB%" the stored text of label AB, and any other argument starting with "%" fails.
        if (argument.CharAt(0) != '%') {
            out.append(argument.CStr(), static_cast<size_t>(length));
        } else if (length == 2 && argument.CharAt(1) == '%') {
            out += '%';
        } else if (length > 2 && argument.CharAt(length - 1) == '%') {
            const TSharedString* embedded = Find(argument.Substring(1, length - 2));
            if (embedded == nullptr) {
                return false;
            }
            out.append(embedded->CStr(), static_cast<size_t>(embedded->Length()));
        } else {
            return false;
        }
    }
    result = TSharedString(out.data(), static_cast<int>(out.size()));
    return true;
}

void TStringTable::GetFlashStrings(std::vector<TSharedString>& labels) const
{
    // Labels are appended in map order without clearing the vector; the numbered form is tried
    // only when no label begins with "FLASH_".
    bool found = false;
    for (const auto& entry : m_strings) {
        if (std::strncmp(entry.first.CStr(), "FLASH_", 6) == 0) {
            labels.push_back(entry.first);
            found = true;
        }
    }
    if (found) {
        return;
    }
    for (const auto& entry : m_strings) {
        int a = 0;
        int b = 0;
        // sscanf only needs both numbers read, so text after the second one, as in "flash1_2x",
        // still matches.
        if (std::sscanf(entry.first.CStr(), "flash%2d_%2d", &a, &b) == 2) {
            labels.push_back(entry.first);
        }
    }
}
