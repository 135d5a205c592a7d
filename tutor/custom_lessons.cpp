/*
 * Reads and writes the custom lesson catalogue and fills the user's custom folder from the
 * program's own copy. Reading runs ReadWhole, then splits the bytes at line ends, then hands each
 * line to ReadLine, which cuts out the quoted title, splits the rest with SplitAtBlanks and
 * applies the filter bits before making a Content. CustomLessonCatalogueBytes writes the same
 * layout back and drops any item whose file name would not split back out. A missing catalogue
 * starts SeedCustomLessons, which copies through CopyFolderFiles and CopyFileData and copies the
 * catalogue only after every other file.
 */
#include "tutor/custom_lessons.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "framework/file_handle.h"
#include "framework/file_system.h"
#include "framework/log.h"

namespace {

// The file that SeedCustomLessons hands to CopyFolderFiles to be copied after all the others.
constexpr const char* kCatalogueFileName = "dir.lst";

// Takes the bytes as they are, with no change of encoding.
TSharedString ToText(std::string_view bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

// "resources/custom" becomes "resources/custom/", while "user:custom/" and an empty name stay as
// they are, so joining a file name adds exactly one separator.
TSharedString WithSlash(const TSharedString& folder)
{
    if (folder.IsEmpty() || folder.CharAt(folder.Length() - 1) == '/')
        return folder;
    return folder + "/";
}

// The whole content of a file of the virtual file system.
bool ReadWhole(const TSharedString& name, std::string& bytes)
{
    // Reads in 4096-byte chunks until Read gives 0 or less; that also ends the loop part way
    // through, and what was read so far is still returned as true.
    TFileHandle file;
    if (!file.Open(name, kFileReadBinary))
        return false;
    bytes.clear();
    char buffer[4096];
    int got = 0;
    while ((got = file.Read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(got));
    return true;
}

// The pieces of a text between blanks.
std::vector<std::string_view> SplitAtBlanks(std::string_view text)
{
    // Only space, tab and line feed separate pieces, so a carriage return stays inside one; runs
    // of blanks give no empty pieces. For example, "\"\ta.txt  speed" gives "\"", "a.txt" and
    // "speed".
    std::vector<std::string_view> pieces;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(" \t\n", at);
        if (start == std::string_view::npos)
            break;
        size_t end = text.find_first_of(" \t\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        pieces.push_back(text.substr(start, end - start));
        at = end;
    }
    return pieces;
}

// The item of one catalogue line; null when the line has no title (logged)
// or fails the filter.
std::shared_ptr<Content> ReadLine(std::string_view line, int filter)
{
    // The title's closing quote: the line's last one, not its opening one.
    const size_t quote = !line.empty() && line[0] == '"' ? line.rfind('"') : 0;
    // One test covers both rejects: quote is 0 when the line does not open with a quote, and also
    // when rfind finds only that opening quote at index 0.
    if (quote == 0) {
        LogPrintf("ReadCustomLessonCatalogue: a line without a title in quotes is passed over: %.*s",
                  static_cast<int>(std::min<size_t>(line.size(), 80)), line.data());
        return nullptr;
    }
    // For the line "Say "hi" now" followed by a tab and x.txt, the title is Say "hi" now, the
    // bytes between the first and the last quote.
    const std::string_view title = line.substr(1, quote - 1);
    // The rest starts at the closing quote itself, so piece 0 is that quote and the fields are
    // pieces 1 to 4; a missing field comes back empty.
    const std::vector<std::string_view> pieces = SplitAtBlanks(line.substr(quote));
    auto piece = [&](size_t i) { return i < pieces.size() ? pieces[i] : std::string_view(); };
    const std::string_view fileName = piece(1);
    const std::string_view kind = piece(2);
    const std::string_view mode = piece(3);
    const std::string_view language = piece(4);
    // A missing fifth field, or any word but EN or SP, gives 0.
    const int32_t textLanguage = language == "EN"   ? Content::kLanguageEnglish
                                 : language == "SP" ? Content::kLanguageSpanish
                                                    : 0;
    // Every set bit must hold, so a filter with both kind bits rejects every line. A language bit
    // turns away only lines marked for the other language; unmarked lines pass. The words are
    // compared case-sensitively.
    if (((filter & kCatalogueStandardKind) && kind != "standard") ||
        ((filter & kCatalogueSpeedKind) && kind != "speed") ||
        ((filter & kCatalogueStandardMode) && mode != "STANDARD") ||
        ((filter & kCatalogueTenKeyMode) && mode != "TENKEY") ||
        ((filter & kCatalogueEnglish) && textLanguage == Content::kLanguageSpanish) ||
        ((filter & kCatalogueSpanish) && textLanguage == Content::kLanguageEnglish))
        return nullptr;
    // Any mode word except "TENKEY" gives typing mode 0, and the empty parent puts each item at
    // the top level.
    std::shared_ptr<Content> item = Content::Create(ToText(title), ToText(fileName), {}, mode == "TENKEY" ? 1 : 0);
    // Any kind word except "speed", a missing one included, counts as a custom lesson.
    item->lessonKind = kind == "speed" ? 2 : 1;
    item->textLanguage = textLanguage;
    return item;
}

}  // namespace

std::string CustomLessonCatalogueBytes(const std::vector<std::shared_ptr<Content>>& items)
{
    std::string text;
    for (const std::shared_ptr<Content>& item : items) {
        if (!item)
            continue;
        // A line's fields are split at blanks after the title's last quote.
        const std::string_view fileName(item->fileName.CStr(), static_cast<size_t>(item->fileName.Length()));
        if (fileName.empty() || fileName.find_first_of(" \t\"\r\n") != std::string_view::npos) {
            LogPrintf("WriteCustomLessonCatalogue: \"%s\" is left out: its file name \"%s\" cannot be written in a "
                      "line",
                      item->name.CStr(), item->fileName.CStr());
            continue;
        }
        std::string title(item->name.CStr(), static_cast<size_t>(item->name.Length()));
        // Quotes inside the title are kept, because the reader ends the title at the line's last
        // quote and no later field can hold one.
        for (char& c : title) {
            if (c == '\r' || c == '\n')
                c = ' ';
        }
        text += '"';
        text += title;
        text += "\"\t";
        text += fileName;
        // Only lessonKind 2 writes "speed" and only typingMode 1 writes "TENKEY"; a text language
        // of 0 writes no fifth field. Example: a title, then tab, num.txt, tab, standard, tab,
        // TENKEY, then a line feed.
        text += item->lessonKind == 2 ? "\tspeed" : "\tstandard";
        text += item->typingMode == 1 ? "\tTENKEY" : "\tSTANDARD";
        if (item->textLanguage == Content::kLanguageEnglish)
            text += "\tEN";
        else if (item->textLanguage == Content::kLanguageSpanish)
            text += "\tSP";
        // Every line ends with a line feed, the last one too, because the reader drops a last line
        // that has none.
        text += '\n';
    }
    return text;
}

bool WriteCustomLessonCatalogue(const TSharedString& name, const std::vector<std::shared_ptr<Content>>& items)
{
    const std::string text = CustomLessonCatalogueBytes(items);
    if (!WriteFileAtomically(name, text.data(), static_cast<int>(text.size()))) {
        LogPrintf("WriteCustomLessonCatalogue: %s could not be written", name.CStr());
        return false;
    }
    return true;
}

std::vector<std::shared_ptr<Content>> ReadCustomLessonCatalogue(const TSharedString& name, int filter)
{
    std::vector<std::shared_ptr<Content>> items;
    // The result of seeding is not checked; if it copied nothing, ReadWhole fails below and the
    // list is empty.
    if (!FileExists(name))
        SeedCustomLessons();
    std::string bytes;
    if (!ReadWhole(name, bytes))
        return items;
    size_t start = 0;
    for (;;) {
        // A CRLF pair ends the line at the carriage return and leaves an empty line before the
        // line feed, which the empty check skips.
        const size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            break;  // a last line without a line end
        const std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        if (std::shared_ptr<Content> item = ReadLine(line, filter))
            items.push_back(std::move(item));
    }
    return items;
}

bool SeedCustomLessons()
{
    return CopyFolderFiles(kCustomLessonSeedFolder, kCustomLessonFolder, kCatalogueFileName);
}

bool CopyFolderFiles(const TSharedString& source, const TSharedString& target, const char* last)
{
    const TSharedString from = WithSlash(source);
    const TSharedString to = WithSlash(target);
    // Keys of the path index are lower-cased, so is `last` compared.
    TSharedString lastName = last != nullptr ? TSharedString(last) : TSharedString();
    lastName.ToLower();
    bool listed = false;
    bool lastListed = false;
    TSharedString cursor;
    while (ListDirectory(from, cursor, false)) {
        listed = true;
        const int slash = cursor.FindChar('/', TSharedString::kBackwards);
        const TSharedString fileName = cursor.Substring(slash + 1);
        if (!lastName.IsEmpty() && fileName == lastName) {
            lastListed = true;
            continue;
        }
        // Each copy's result is ignored, so one unreadable file does not stop the rest.
        CopyFileData(cursor, to + fileName);
    }
    if (lastListed)
        CopyFileData(from + lastName, to + lastName);
    return listed;
}

bool CopyFileData(const TSharedString& source, const TSharedString& target)
{
    std::string bytes;
    // The whole file is held in memory between the read and the atomic write.
    if (!ReadWhole(source, bytes))
        return false;
    return WriteFileAtomically(target, bytes.data(), static_cast<int>(bytes.size()));
}
