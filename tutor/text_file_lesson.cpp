/*
 * Turns a user's file into a lesson. ReadUserTextFile reads a .docx through the UI hooks, or at
 * most kTextFileLimit bytes of any other file. DecodeUserText converts those bytes to single-byte
 * text, and the blank trimmers and the ten-key filter shape it. LoadTextFile then has the user
 * history build the lesson and install it as current. Each step can stop with a TextFileRefusal,
 * which LoadTextFile logs before returning without building anything. The cut flag is carried from
 * the read to the result, so a truncated file is logged once its lesson exists.
 */
#include "tutor/text_file_lesson.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "framework/file_data.h"
#include "framework/file_handle.h"
#include "framework/log.h"
#include "platform/text_encoding.h"
#include "tutor/special_keys.h"
#include "tutor/typing_mode.h"
#include "tutor/ui_hooks.h"
#include "tutor/user_history.h"

namespace {

// The lesson made of a text file.
constexpr int kTextLessonType = 0;
constexpr int kTextContentSource = 0x8000;
constexpr int kTextMaxErrors = 255;
// An index into the flag array, set by TextFileLessonFlags for ten-key documents.
constexpr int kFlagNumberPad = 18;
// A text ending in the at sign gets a carriage return.
constexpr int kSpecialKeyAtSign = 20;

std::string_view View(const TSharedString& text)
{
    return std::string_view(text.CStr(), static_cast<size_t>(text.Length()));
}

bool IsDocxName(std::string_view name)
{
    constexpr std::string_view kSuffix = ".docx";
    // A name that is only ".docx" has no stem and is not taken as a document.
    if (name.size() <= kSuffix.size())
        return false;
    const std::string_view end = name.substr(name.size() - kSuffix.size());
    for (size_t i = 0; i < kSuffix.size(); ++i) {
        char c = end[i];
        // Only ASCII capitals are lowered, so ".DOCX" and ".DocX" match as well.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kSuffix[i])
            return false;
    }
    return true;
}

// Reads at most kTextFileLimit bytes from an open file; `cut` tells whether
// the file went on past them.
template <typename File> std::string ReadLimited(File& file, bool& cut)
{
    std::string bytes;
    char buffer[65536];
    cut = false;
    // A read of zero or less ends the loop early, with cut left false.
    while (bytes.size() < static_cast<size_t>(kTextFileLimit)) {
        // Each read asks for no more than the room left, so the bytes never exceed kTextFileLimit.
        const size_t want = std::min(sizeof buffer, static_cast<size_t>(kTextFileLimit) - bytes.size());
        const int got = file.Read(buffer, static_cast<int>(want));
        if (got <= 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    // Only after exactly the limit has been read is a one-byte probe made, to tell whether more
    // remains.
    cut = file.Read(buffer, 1) > 0;
    return bytes;
}

// The file's first bytes: through the virtual file system, else as a disk
// file. Only regular files open either way, so nothing waits on a pipe.
bool ReadFileBytes(const TSharedString& path, std::string& bytes, bool& cut)
{
    TFileHandle handle;
    // The virtual file system is tried first; if it opens the file, the disk attempts are skipped.
    if (handle.Open(path, kFileReadBinary)) {
        bytes = ReadLimited(handle, cut);
        return true;
    }
    const std::string given(View(path));
    if (given.empty())
        return false;
    // The path as given is tried before its UTF-8 conversion from Windows-1252; the first one that
    // opens is used.
    for (const std::string& name : {given, platform::Cp1252ToUtf8(given)}) {
        TDiskFileData disk;
        if (disk.Open(TFileLocation::Disk(name), kFileReadBinary)) {
            bytes = ReadLimited(disk, cut);
            return true;
        }
    }
    return false;
}

// The bytes from `pos` on are the start of one UTF-8 sequence that the end
// of the data cut short.
bool IsCutSequence(std::string_view bytes, size_t pos)
{
    const uint8_t lead = static_cast<uint8_t>(bytes[pos]);
    // The lead byte gives the sequence length; continuation bytes and invalid leads give 0, so
    // they never count as cut.
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    // A sequence with all its bytes present was not cut short, so its decoding failure stands.
    if (length == 0 || bytes.size() - pos >= length)
        return false;
    // Every byte after the lead must be a continuation byte; for example, E2 82 at the end is a
    // 3-byte sequence cut after two bytes.
    for (size_t i = pos + 1; i < bytes.size(); ++i) {
        if ((static_cast<uint8_t>(bytes[i]) & 0xC0) != 0x80)
            return false;
    }
    return true;
}

// Valid UTF-8 (but for a sequence cut at the end) holding at least one
// multi-byte sequence.
bool LooksLikeUtf8(std::string_view bytes)
{
    bool multiByte = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t start = pos;
        char32_t code;
        // DecodeUtf8 advances pos past each sequence; start keeps the failing position so it can
        // be judged as a cut tail.
        if (!platform::DecodeUtf8(bytes, pos, code))
            return multiByte && IsCutSequence(bytes, start);
        multiByte = multiByte || pos - start > 1;
    }
    // Pure ASCII returns false, so it is taken as Windows-1252, which reads those bytes the same
    // way.
    return multiByte;
}

std::string Utf16ToCp1252(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Bytes are paired into units; an odd last byte is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<uint8_t>(bytes[i]);
        const auto second = static_cast<uint8_t>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    // A zero unit becomes a one-byte zero string, which the zero check in DecodeUserText then
    // rejects.
    if (units.find(u'\0') != std::u16string::npos)
        return std::string(1, '\0');  // a zero character: not text
    return platform::Utf8ToCp1252(platform::Utf16ToUtf8(units));
}

bool IsControl(uint8_t c)
{
    // Tab, line feed, form feed and carriage return are not counted as control bytes; 127 is.
    return (c < ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') || c == 127;
}

}  // namespace

const char* DescribeTextFileRefusal(TextFileRefusal refusal)
{
    switch (refusal) {
    case TextFileRefusal::None:
        return "made a lesson";
    case TextFileRefusal::CannotOpen:
        return "cannot be opened";
    case TextFileRefusal::NotText:
        return "is not text";
    case TextFileRefusal::Empty:
        return "holds no text";
    case TextFileRefusal::NoDigit:
        return "holds no digit for the ten-key pad";
    }
    return "?";
}

bool DecodeUserText(std::string_view bytes, std::string& text)
{
    // A byte-order mark chooses the decoder and is stripped. Without one, UTF-8 is assumed only
    // for zero-free bytes that LooksLikeUtf8 accepts.
    if (bytes.starts_with("\xFF\xFE"))
        text = Utf16ToCp1252(bytes.substr(2), false);
    else if (bytes.starts_with("\xFE\xFF"))
        text = Utf16ToCp1252(bytes.substr(2), true);
    else if (bytes.starts_with("\xEF\xBB\xBF"))
        text = platform::Utf8ToCp1252(bytes.substr(3));
    else if (bytes.find('\0') == std::string_view::npos && LooksLikeUtf8(bytes))
        text = platform::Utf8ToCp1252(bytes);
    else
        text.assign(bytes);

    size_t controls = 0;
    for (const char c : text)
        controls += IsControl(static_cast<uint8_t>(c)) ? 1 : 0;
    // Rejects text that is more than half control bytes: of 10 bytes, 6 controls give 12 > 10 and
    // fail, while 5 give 10 and pass.
    if (text.find('\0') != std::string::npos || controls * 2 > text.size()) {
        text.clear();
        return false;
    }
    return true;
}

std::array<int32_t, CLessonRecord::kFlagCount> TextFileLessonFlags(int documentMode)
{
    // Value-initialised, so every flag not set here is zero.
    std::array<int32_t, CLessonRecord::kFlagCount> flags{};
    flags[CLessonRecord::kFlagTimed] = 1;
    if (documentMode == kModeTenKey)
        flags[kFlagNumberPad] = 1;
    return flags;
}

TextFileRefusal ReadUserTextFile(const TSharedString& path, const TextCleanupOptions& options, TSharedString& text,
                                 bool* cut)
{
    // The outputs are reset first, so a refusal leaves text empty and cut false.
    text = TSharedString();
    bool longer = false;
    if (cut != nullptr)
        *cut = false;
    if (IsDocxName(View(path))) {
        text = GetUiHooks()->ReadDocxText(path);
        // A document's length is counted in characters after import, then cut to the limit.
        longer = text.Length() > kTextFileLimit;
        if (longer)
            text = text.Substring(0, kTextFileLimit);
    } else {
        std::string bytes;
        if (!ReadFileBytes(path, bytes, longer))
            return TextFileRefusal::CannotOpen;
        std::string decoded;
        if (!DecodeUserText(bytes, decoded))
            return TextFileRefusal::NotText;
        text = TSharedString(decoded.data(), static_cast<int>(decoded.size()));
    }
    if (text.IsEmpty())
        return TextFileRefusal::Empty;

    // Trailing blanks go before leading ones. The ten-key filter then turns a text with no digit,
    // point, space or line break into "?".
    text = FilterTextForTenKey(TrimLeadingBlanks(TrimTrailingBlanks(text)), options.profileMode);
    if (!text.IsEmpty() && static_cast<uint8_t>(text.CharAt(text.Length() - 1)) == GetSpecialKey(kSpecialKeyAtSign))
        text += static_cast<char>(GetSpecialKey(kSpecialKeyCarriageReturn));
    // Checked again because trimming empties a text made only of blanks.
    if (text.IsEmpty())
        return TextFileRefusal::Empty;
    // The digit test uses the settings' mode, not the profile's mode that chose the filter.
    if (options.settingsMode == kModeTenKey && View(text).find_first_of("0123456789") == std::string_view::npos)
        return TextFileRefusal::NoDigit;
    // cut is set only on success, so a refused file reports false.
    if (cut != nullptr)
        *cut = longer;
    return TextFileRefusal::None;
}

TextFileLesson LoadTextFile(const TSharedString& path, const TextCleanupOptions& options, CUserHistory& history,
                            CLessonRecord* sessionLesson)
{
    TextFileLesson result;
    TSharedString text;
    result.refusal = ReadUserTextFile(path, options, text, &result.cut);
    if (!result.Ok()) {
        LogPrintf("LoadTextFile: %s %s", path.CStr(), DescribeTextFileRefusal(result.refusal));
        return result;
    }

    CLessonRecord temporary;
    // Builds into the session's lesson when one is given, otherwise into a local record that ends
    // with this call.
    CLessonRecord& record = sessionLesson != nullptr ? *sessionLesson : temporary;
    history.BuildLessonFromText(record, kTextLessonType, TextFileLessonFlags(options.documentMode), kTextContentSource,
                                text, kTextFileLimit, 0, kTextMaxErrors, 1, 1, CLessonRecord::kNoContentSource);
    if (result.cut)
        LogPrintf("LoadTextFile: %s is longer than %d bytes; its beginning is used", path.CStr(), kTextFileLimit);
    record.SetNotKeptInHistory(true);
    history.SetCurrentLesson(record, false);
    // The result holds its own copy, so it stays intact after a temporary record is gone.
    result.lesson.CopyFrom(record);
    return result;
}
