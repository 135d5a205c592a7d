/*
 * Writes and reads syllabus lesson definition files as a flat run of little-endian 32-bit numbers,
 * flags and length-prefixed texts, and holds the syllabus arithmetic around them.
 * EncodeLessonDefinition and DecodeLessonDefinition walk the sixteen fields in the same order, so
 * a field added to one must go at the same place in the other. The other functions map positions
 * to file numbers, item counts and levels, pick one language's line out of a two-language text and
 * look code words up in fixed tables.
 */
#include "tutor/lesson_definition.h"

#include <iterator>
#include <string_view>

#include "tutor/typing_mode.h"

namespace {

constexpr int kStandardFirst[] = {6000, 6001, 6007, 6015, 6023, 6029, 6036, 6044, 6051, 6059, 6066, 6075, 6081,
                                  6090, 6099, 6105, 6114, 6120, 6128, 6135, 6143, 6149, 6159, 6166, 6172, 6183};
constexpr int kTenKeyFirst[] = {8000, 8001, 8007, 8015, 8024, 8032, 8048};
// The asserts tie each table to its mode's last position, so adding a position without its first
// file number fails to compile.
static_assert(std::size(kStandardFirst) == kStandardLastPosition + 1);
static_assert(std::size(kTenKeyFirst) == kTenKeyLastPosition + 1);

struct LocationCode {
    const char* code;
    int type;
};
// Types are neither in table order nor contiguous; both lookups below scan the table and take the
// first match.
constexpr LocationCode kLocationCodes[] = {
    {"LL_INTRO", 0}, {"LL_DRILL", 1},     {"LL_PROF", 2},         {"LL_LAPTOP", 3},     {"LL_CHAMELEON", 4},
    {"LL_FLY", 5},   {"LL_RACE", 6},      {"LL_PENGUIN", 12},     {"LL_SUB", 7},        {"LL_GROC", 8},
    {"LL_SPACE", 9}, {"LL_DOHRAYME", 17}, {"LL_ASTARISBORN", 18}, {"LL_SENSELESS", 16}, {"LL_SNAILSPACE", 19},
};

void PutInt32(std::string& out, int32_t value)
{
    // Bytes go out lowest first whatever the host byte order, so -1 becomes four 0xFF bytes.
    const uint32_t v = static_cast<uint32_t>(value);
    for (int b = 0; b < 4; ++b)
        out += static_cast<char>(v >> (8 * b));
}

void PutText(std::string& out, const TSharedString& text)
{
    PutInt32(out, text.Length());
    out.append(text.CStr(), static_cast<size_t>(text.Length()));
}

// Reads the fields in order; every read checks what is left first.
class DefinitionReader {
public:
    DefinitionReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) { }

    bool Int32(int32_t& value)
    {
        if (m_size - m_position < 4)
            return false;
        const uint8_t* p = m_data + m_position;
        value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
        m_position += 4;
        return true;
    }
    bool Flag(bool& value)
    {
        int32_t raw = 0;
        if (!Int32(raw))
            return false;
        value = raw != 0;
        return true;
    }
    bool Text(TSharedString& text)
    {
        int32_t length = 0;
        // The length is checked against the bytes left before anything is copied; a negative
        // length fails the whole decode.
        if (!Int32(length) || length < 0 || static_cast<size_t>(length) > m_size - m_position)
            return false;
        text = TSharedString(reinterpret_cast<const char*>(m_data + m_position), length);
        m_position += static_cast<size_t>(length);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

}  // namespace

std::string EncodeLessonDefinition(const LessonDefinition& d)
{
    std::string out;
    PutInt32(out, d.position);
    PutInt32(out, d.item);
    PutText(out, d.title);
    PutText(out, d.description);
    PutText(out, d.content);
    PutInt32(out, d.contentFromCode ? 1 : 0);
    PutInt32(out, d.evaluation ? 1 : 0);
    PutInt32(out, d.syllabusLessonNumber);
    PutInt32(out, d.reservedNumber);
    PutInt32(out, d.reservedFlag ? 1 : 0);
    PutInt32(out, d.textLength);
    PutText(out, d.locationCode);
    PutText(out, d.characters);
    PutInt32(out, d.problemKeys ? 1 : 0);
    PutInt32(out, d.level);
    PutText(out, d.gameCode);
    return out;
}

bool DecodeLessonDefinition(const void* data, size_t size, LessonDefinition& definition)
{
    // Null data is read as zero bytes, so the first read fails and false comes back.
    if (data == nullptr)
        size = 0;
    DefinitionReader in(static_cast<const uint8_t*>(data), size);
    LessonDefinition d;
    // The && chain stops at the first failing read; all fields go into a local, so the caller's
    // definition stays as it was on failure.
    const bool read = in.Int32(d.position) && in.Int32(d.item) && in.Text(d.title) && in.Text(d.description) &&
                      in.Text(d.content) && in.Flag(d.contentFromCode) && in.Flag(d.evaluation) &&
                      in.Int32(d.syllabusLessonNumber) && in.Int32(d.reservedNumber) && in.Flag(d.reservedFlag) &&
                      in.Int32(d.textLength) && in.Text(d.locationCode) && in.Text(d.characters) &&
                      in.Flag(d.problemKeys) && in.Int32(d.level) && in.Text(d.gameCode);
    if (!read)
        return false;
    definition = std::move(d);
    return true;
}

TSharedString LessonDefinitionFileName(int n, bool spanish)
{
    // The number follows a literal 0: n = 6001 gives "resources/lescont/06001.LSN".
    return TSharedString::Format(spanish ? "resources/lescont_sp/0%d.LSN" : "resources/lescont/0%d.LSN", n);
}

TSharedString LanguageLine(const TSharedString& text, bool spanish)
{
    const std::string_view bytes(text.CStr(), static_cast<size_t>(text.Length()));
    const size_t lineFeed = bytes.find('\n');
    if (lineFeed == std::string_view::npos)
        return text;
    // Only the first line feed splits: "Home\nInicio" gives "Home" for English and "Inicio" for
    // Spanish, and any later line feed stays in the Spanish part.
    const std::string_view line = spanish ? bytes.substr(lineFeed + 1) : bytes.substr(0, lineFeed);
    return TSharedString(line.data(), static_cast<int>(line.size()));
}

LessonDefinition LanguageDefinition(const LessonDefinition& definition, bool spanish)
{
    LessonDefinition d = definition;
    d.title = LanguageLine(d.title, spanish);
    d.description = LanguageLine(d.description, spanish);
    if (!d.contentFromCode)
        d.content = LanguageLine(d.content, spanish);
    return d;
}

int FirstLessonNumber(int mode, int position)
{
    if (ModeIndex(mode) == 1)
        return position >= 0 && position <= kTenKeyLastPosition ? kTenKeyFirst[position] : kTenKeyFirst[1];
    return position >= 0 && position <= kStandardLastPosition ? kStandardFirst[position] : kStandardFirst[1];
}

int LastPosition(int mode)
{
    return ModeIndex(mode) == 1 ? kTenKeyLastPosition : kStandardLastPosition;
}

int ItemCount(int mode, int position)
{
    const int last = LastPosition(mode);
    if (position < 0 || position > last)
        return 0;
    // The last position has no next first number to subtract, so its count comes from the last
    // item index: standard 41 + 1 = 42.
    if (position == last)
        return (ModeIndex(mode) == 1 ? kTenKeyLastItem : kStandardLastItem) + 1;
    // Counts are gaps between first numbers: standard position 1 has 6007 - 6001 = 6 items,
    // ten-key position 5 has 8048 - 8032 = 16.
    return FirstLessonNumber(mode, position + 1) - FirstLessonNumber(mode, position);
}

int PositionLevel(int mode, int position)
{
    // Negative positions fall into level 0 and positions past the last into level 2.
    if (ModeIndex(mode) == 1)
        return position <= 4 ? 0 : position == 5 ? 1 : 2;
    return position <= 10 ? 0 : position <= 24 ? 1 : 2;
}

int AgeTextLength(int length, int age)
{
    // The product is truncated toward zero: a length of 250 gives 150 for age 0, and 101 gives 80
    // for age 1.
    if (age == 0)
        return static_cast<int>(length * 0.6);
    if (age == 1)
        return static_cast<int>(length * 0.8);
    return length;
}

int LocationCodeType(const TSharedString& code)
{
    for (const LocationCode& entry : kLocationCodes) {
        if (code == entry.code)
            return entry.type;
    }
    return -1;
}

const char* LocationCodeOfType(int type)
{
    for (const LocationCode& entry : kLocationCodes) {
        // For a type named once, this inverts LocationCodeType: type 3 gives "LL_LAPTOP".
        if (entry.type == type)
            return entry.code;
    }
    return nullptr;
}

const ContentCodeWord* FindContentCodeWord(const TSharedString& word)
{
    for (const ContentCodeWord& entry : kContentCodeWords) {
        if (word == entry.word)
            return &entry;
    }
    return nullptr;
}
