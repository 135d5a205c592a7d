// The catalogue of custom lessons, "user:custom/dir.LST": plain 8-bit text,
// one line per lesson, each ending with a line feed:
//     "title"<TAB>file name<TAB>speed|standard<TAB>TENKEY|STANDARD[<TAB>EN|SP]
// The last word, when there, is the language of a lesson whose text is its
// own: a learner of the other language is not shown it.
// The custom lesson list and the lesson designer read it; the designer
// rewrites it whole. The first time it is read and missing, the folder is
// seeded with the lessons that come with the program ("resources/custom"),
// the catalogue last, so that a first run cut short seeds again.
//
// In memory an entry is a Content (tutor/content_tree.h): its name is the
// title, its file name the lesson file's, its lesson kind 1 (custom lesson)
// or 2 (speed test), its typing mode 1 for a ten-key lesson and its text
// language that of the last word.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/shared_string.h"
#include "tutor/content_tree.h"

inline constexpr const char* kCustomLessonCatalogue = "user:custom/dir.LST";
inline constexpr const char* kCustomLessonFolder = "user:custom/";
inline constexpr const char* kCustomLessonSeedFolder = "resources/custom";

// Filter bits of ReadCustomLessonCatalogue; 0 keeps every line.
enum : int {
    kCatalogueStandardKind = 1,  // only "standard" lessons
    kCatalogueSpeedKind = 2,     // only "speed" tests
    kCatalogueStandardMode = 4,  // only "STANDARD" keyboard lessons
    kCatalogueTenKeyMode = 8,    // only "TENKEY" lessons
    kCatalogueEnglish = 16,      // the lessons an English learner sees: none marked "SP"
    kCatalogueSpanish = 32,      // the lessons a Spanish learner sees: none marked "EN"
};

// The filter bit of the lessons a learner of the language sees.
inline int CatalogueLanguageFilter(bool spanish)
{
    return spanish ? kCatalogueSpanish : kCatalogueEnglish;
}

// Writes the items as the catalogue, replacing the file whole; a failed write
// leaves the old one (false). Line ends in a title are written as spaces. An
// item without a file name, or with one holding a blank, a tab, a quote or a
// line end (which would not read back), is left out and logged.
bool WriteCustomLessonCatalogue(const TSharedString& name, const std::vector<std::shared_ptr<Content>>& items);
// The bytes WriteCustomLessonCatalogue writes.
std::string CustomLessonCatalogueBytes(const std::vector<std::shared_ptr<Content>>& items);

// The catalogue's lines that pass the filter, seeding the lessons first when
// the catalogue does not exist; empty when it cannot be read. A carriage
// return or a line feed ends a line; a last line without one is not read. A
// line opens with a double quote and its title ends at the line's last one (a
// title may hold quotes); the rest is split at blanks into the closing quote,
// the file name, the kind word, the mode word and the language word. A line
// that does not open with a quote, or has no second one, is passed over and
// logged.
std::vector<std::shared_ptr<Content>> ReadCustomLessonCatalogue(const TSharedString& name, int filter);

// Copies the lessons that come with the program into "user:custom/"; true when
// the source folder listed a file.
bool SeedCustomLessons();

// Copies every file directly inside the source folder into the target folder
// under its name ("/" is added to either folder name when missing), the file
// named `last` (when given) after all the others. True when a file was
// listed, whether or not the copies worked; a file that cannot be copied is
// passed over.
bool CopyFolderFiles(const TSharedString& source, const TSharedString& target, const char* last = nullptr);

// Copies one file of the virtual file system whole; false when the source
// cannot be read or the target cannot be written (nothing is made then).
bool CopyFileData(const TSharedString& source, const TSharedString& target);
