// The custom lesson catalogue: its lines, read with each filter, titles with
// blanks, quotes and line ends, lines without a title in quotes, items whose
// file name would not read back, the round trip, seeding from the program's
// lessons (the catalogue last, again after a first run cut short) and writes
// that fail.
#include "tutor/custom_lessons.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "platform/atomic_write.h"
#include "tests/framework/file_test_support.h"

namespace {

using file_test::ReadBytes;
using file_test::WriteBytes;

// An item as text: title|file|kind|mode, and |EN or |SP for the language of
// a lesson's own text.
std::string Describe(const Content& item)
{
    // Only the two known languages add a suffix. Any other value adds nothing, so an item without
    // a language reads as four fields.
    const char* language = item.textLanguage == Content::kLanguageEnglish   ? "|EN"
                           : item.textLanguage == Content::kLanguageSpanish ? "|SP"
                                                                            : "";
    return std::string(item.name.CStr()) + "|" + item.fileName.CStr() + "|" + std::to_string(item.lessonKind) + "|" +
           std::to_string(item.typingMode) + language;
}

std::vector<std::string> Describe(const std::vector<std::shared_ptr<Content>>& items)
{
    std::vector<std::string> lines;
    for (const std::shared_ptr<Content>& item : items) {
        // Every item read from the catalogue comes with no parent.
        EXPECT_TRUE(item->parent.expired());
        lines.push_back(Describe(*item));
    }
    return lines;
}

std::shared_ptr<Content> Item(const char* title, const char* file, int kind, int mode)
{
    // Content::Create takes no lessonKind, so it is set afterwards. In these tests kind 1 is
    // written as standard and kind 2 as speed.
    std::shared_ptr<Content> item = Content::Create(title, file, {}, mode);
    item->lessonKind = kind;
    return item;
}

// A program folder with its assets, and the user folder; the path index is
// built from them.
class CustomLessons : public testing::Test {
protected:
    CustomLessons()
    {
        // The asset folder variable is saved and unset so that the index is built from the
        // temporary folders only; the destructor puts it back.
        if (const char* assets = getenv("TOLVA_ASSET_DIR"))
            m_savedAssetDir = assets;
        unsetenv("TOLVA_ASSET_DIR");
        ResetFileSystem();
        std::filesystem::create_directories(temp / "user");
        std::filesystem::create_directories(temp / "assets");
    }
    ~CustomLessons() override
    {
        // The system file operations are put back here as well, so that a test which stops at a
        // failed assertion leaves no fake operations behind.
        platform::ReplaceFileOperations(platform::SystemFileOperations());
        ResetFileSystem();
        if (!m_savedAssetDir.empty())
            setenv("TOLVA_ASSET_DIR", m_savedAssetDir.c_str(), 1);
    }

    void Index()
    {
        // All three roots point at temp/user. The tests call Index after writing the files they
        // expect to be found, and LinesAndFilters calls it again for each case.
        SetWorkingDirectory(temp.Path());
        SetRootDirectories(temp / "user", temp / "user", temp / "user");
        BuildPathIndex();
    }
    std::vector<std::string> Read(int filter = 0)
    {
        // filter is a bit mask, and 0 lets every line through.
        return Describe(ReadCustomLessonCatalogue(kCustomLessonCatalogue, filter));
    }
    // Reads the catalogue's bytes straight from the user folder, without the catalogue reader.
    std::string Catalogue() { return ReadBytes(temp / "user/custom/dir.lst"); }

    file_test::TempFolder temp;

private:
    std::string m_savedAssetDir;
};

TEST_F(CustomLessons, OneLinePerItem)
{
    Index();
    ASSERT_TRUE(WriteCustomLessonCatalogue(kCustomLessonCatalogue, {Item("Two words", "30001.mcq", 2, 0)}));
    // The title goes in quotes, followed by the file, the kind word and the mode word, all
    // separated by tabs, and each line ends with a line feed. Kind 2 writes speed and mode 0
    // writes STANDARD.
    EXPECT_EQ(Catalogue(), "\"Two words\"\t30001.mcq\tspeed\tSTANDARD\n");
    // The null item is passed over. Kind 1 writes standard and mode 1 writes TENKEY, while kind 7
    // writes standard and mode 3 writes STANDARD.
    ASSERT_TRUE(WriteCustomLessonCatalogue(kCustomLessonCatalogue,
                                           {Item("Pad", "1.mcq", 1, 1), Item("Any", "2.mcq", 7, 3), nullptr}));
    EXPECT_EQ(Catalogue(), "\"Pad\"\t1.mcq\tstandard\tTENKEY\n\"Any\"\t2.mcq\tstandard\tSTANDARD\n");
    // The language of a lesson's own text is written last, and read back.
    std::shared_ptr<Content> park = Item("Park", "p.mcq", 1, 0);
    park->textLanguage = Content::kLanguageEnglish;
    std::shared_ptr<Content> parque = Item("Parque", "q.mcq", 1, 1);
    parque->textLanguage = Content::kLanguageSpanish;
    // A language adds a fifth field, EN or SP, which reads back into textLanguage.
    ASSERT_TRUE(WriteCustomLessonCatalogue(kCustomLessonCatalogue, {park, parque}));
    EXPECT_EQ(Catalogue(), "\"Park\"\tp.mcq\tstandard\tSTANDARD\tEN\n\"Parque\"\tq.mcq\tstandard\tTENKEY\tSP\n");
    EXPECT_EQ(Read(), (std::vector<std::string>{"Park|p.mcq|1|0|EN", "Parque|q.mcq|1|1|SP"}));
    // An empty list still writes the file, with no bytes, and reading it back gives no items.
    ASSERT_TRUE(WriteCustomLessonCatalogue(kCustomLessonCatalogue, {}));
    EXPECT_EQ(Catalogue(), "");
    EXPECT_TRUE(Read().empty());
}

TEST_F(CustomLessons, LinesAndFilters)
{
    // Four lines cover both kinds on both keyboards. all holds them as they read back: kind 1 for
    // standard and 2 for speed, mode 0 for STANDARD and 1 for TENKEY.
    const std::string lines = "\"Home row\"\t1.mcq\tstandard\tSTANDARD\n"
                              "\"Quick test\"\t2.mcq\tspeed\tSTANDARD\n"
                              "\"Numbers\"\t3.mcq\tstandard\tTENKEY\n"
                              "\"Pad test\"\t4.mcq\tspeed\tTENKEY\n";
    const std::vector<std::string> all = {"Home row|1.mcq|1|0", "Quick test|2.mcq|2|0", "Numbers|3.mcq|1|1",
                                          "Pad test|4.mcq|2|1"};
    const std::string languages = "\"Park\"\tp.mcq\tstandard\tSTANDARD\tEN\n"
                                  "\"Parque\"\tq.mcq\tstandard\tSTANDARD\tSP\n"
                                  "\"Words\"\tw.mcq\tstandard\tSTANDARD\n";
    struct Case {
        const char* what;
        // In a file name with a blank the fields shift: file.mcq is read as the kind word and
        // speed as the mode word. Neither is known, so the item gets kind 1 and mode 0, the same
        // as when the kind and mode words are missing.
        std::string text;
        // A line with only one quote gives no item, and so does a line that does not open with a
        // quote, even if it starts with a single blank.
        int filter;
        std::vector<std::string> items;
    };
    // Filter bits combine, and an item must match them all. 10 is speed (2) plus ten-key (8), so
    // only Pad test passes, while 3 asks for both kinds, which no item has. A language bit passes
    // the lessons of that language and those with none, so 32|4|1 yields Parque and Words. With CR
    // line ends even a last line ending in a lone CR is read, but a last line with no end at all
    // is not.
    const Case cases[] = {
        {"every line", lines, 0, all},
        {"carriage returns and line feeds",
         "\"Home row\"\t1.mcq\tstandard\tSTANDARD\r\n"
         "\"Quick test\"\t2.mcq\tspeed\tSTANDARD\r\n"
         "\"Numbers\"\t3.mcq\tstandard\tTENKEY\r\r\n"
         "\"Pad test\"\t4.mcq\tspeed\tTENKEY\r",
         0, all},
        {"standard lessons (bit 0)", lines, 1, {all[0], all[2]}},
        {"speed tests (bit 1)", lines, 2, {all[1], all[3]}},
        {"standard keyboard (bit 2)", lines, 4, {all[0], all[1]}},
        {"ten-key (bit 3)", lines, 8, {all[2], all[3]}},
        {"speed tests on the pad", lines, 10, {all[3]}},
        {"both kinds at once: none", lines, 3, {}},
        {"blanks in a title",
         "\"A \ttab and  spaces\"\tf.mcq\tstandard\tSTANDARD\n",
         0,
         {"A \ttab and  spaces|f.mcq|1|0"}},
        {"a file name with a space is cut", "\"T\"\tmy file.mcq\tspeed\tTENKEY\n", 0, {"T|my|1|0"}},
        {"a title with quotes ends at the last one",
         "\"Say \"hi\" now\"\tq.mcq\tspeed\tTENKEY\n",
         0,
         {"Say \"hi\" now|q.mcq|2|1"}},
        {"missing pieces", "\"Only a title\"\n\"T\"\tf.mcq\n", 0, {"Only a title||1|0", "T|f.mcq|1|0"}},
        {"missing words fail the filter", "\"T\"\tf.mcq\n", 1, {}},
        {"no closing quote", "\"No quote\tf.mcq\tstandard\tSTANDARD\n\"\n", 0, {}},
        {"empty lines", "\n\n\"E\"\te.mcq\tstandard\tSTANDARD\n\n", 0, {"E|e.mcq|1|0"}},
        {"the last line without its end is not read",
         "\"A\"\ta.mcq\tstandard\tSTANDARD\n\"B\"\tb.mcq\tspeed\tTENKEY",
         0,
         {"A|a.mcq|1|0"}},
        {"Latin-1 titles", "\"Ni\xf1os\"\tn.mcq\tstandard\tSTANDARD\n", 0, {"Ni\xf1os|n.mcq|1|0"}},
        // A lesson whose own text has a language is shown to its learners
        // only; a lesson without the word, to every learner.
        {"every language", languages, 0, {"Park|p.mcq|1|0|EN", "Parque|q.mcq|1|0|SP", "Words|w.mcq|1|0"}},
        {"an English learner (bit 4)", languages, 16, {"Park|p.mcq|1|0|EN", "Words|w.mcq|1|0"}},
        {"a Spanish learner (bit 5)", languages, 32, {"Parque|q.mcq|1|0|SP", "Words|w.mcq|1|0"}},
        {"a Spanish learner on the keyboard", languages, 32 | 4 | 1, {"Parque|q.mcq|1|0|SP", "Words|w.mcq|1|0"}},
        {"an unknown language word is no language", "\"X\"\tx.mcq\tstandard\tSTANDARD\tFR\n", 32, {"X|x.mcq|1|0"}},
        {"lines not opening with a quote are passed over",
         "A\"\n \"Blank first\"\tb.mcq\tstandard\tSTANDARD\n\"Good\"\tg.mcq\tspeed\tTENKEY\nx\"Y\"\ty.mcq\n",
         0,
         {"Good|g.mcq|2|1"}},
    };
    for (const Case& c : cases) {
        // The file name is written in capitals, and the read below still finds it.
        WriteBytes(temp / "user/custom/dir.LST", c.text);
        // The index is rebuilt after each write and before the catalogue is read.
        Index();
        EXPECT_EQ(Read(c.filter), c.items) << c.what;
    }
}

TEST_F(CustomLessons, WrittenItemsReadBack)
{
    Index();
    const std::vector<std::shared_ptr<Content>> items = {
        Item("Imported \"Moby\"", "30000.mcq", 1, 0),
        Item("Two\r\nlines\rand\nmore", "30001.mcq", 2, 1),
        Item("", "30002.mcq", 1, 0),
    };
    ASSERT_TRUE(WriteCustomLessonCatalogue(kCustomLessonCatalogue, items));
    // Quotes inside a title survive, and each CR and each LF becomes a blank, so the CR LF pair
    // gives two. An empty title is kept.
    EXPECT_EQ(Read(), (std::vector<std::string>{"Imported \"Moby\"|30000.mcq|1|0", "Two  lines and more|30001.mcq|2|1",
                                                "|30002.mcq|1|0"}));
}

TEST_F(CustomLessons, ItemsWhoseFileNameWouldNotReadBackAreLeftOut)
{
    // Each between two items that are written; a line's fields are split at
    // blanks, so these file names would shift them.
    struct Case {
        const char* what;
        const char* file;
    } const cases[] = {
        {"no file name", ""},          {"a blank", "my lesson.mcq"},      {"a tab", "my\tlesson.mcq"},
        {"a quote", "my\"lesson.mcq"}, {"a line feed", "my\nlesson.mcq"}, {"a carriage return", "my\rlesson.mcq"},
    };
    Index();
    // The log goes to logfile.txt in the temporary folder, where each left-out item must be named
    // by its title in quotes. A null path closes the log at the end.
    OpenLogFile(temp.Path().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteCustomLessonCatalogue(
            kCustomLessonCatalogue,
            {Item("Before", "1.mcq", 1, 0), Item(c.what, c.file, 2, 1), Item("After", "2.mcq", 2, 0)}));
        // Only the item with the bad file name is dropped; the items on either side are written
        // and read back.
        EXPECT_EQ(Read(), (std::vector<std::string>{"Before|1.mcq|1|0", "After|2.mcq|2|0"}));
        EXPECT_NE(ReadBytes(temp / "logfile.txt").find(std::string("\"") + c.what + "\" is left out"),
                  std::string::npos);
    }
    OpenLogFile(nullptr);
}

TEST_F(CustomLessons, AFailedWriteKeepsTheOldCatalogue)
{
    Index();
    ASSERT_TRUE(WriteCustomLessonCatalogue(kCustomLessonCatalogue, {Item("Old", "1.mcq", 1, 0)}));
    platform::FileOperations ops = platform::SystemFileOperations();
    // fsync fails with EIO, so the write reports failure, and the old catalogue must still read
    // back whole.
    ops.fsync = [](int) { return errno = EIO, -1; };
    platform::ReplaceFileOperations(ops);
    EXPECT_FALSE(WriteCustomLessonCatalogue(kCustomLessonCatalogue, {Item("New", "2.mcq", 1, 0)}));
    // The system operations go back before the read, so the read itself cannot fail this way.
    platform::ReplaceFileOperations(platform::SystemFileOperations());
    EXPECT_EQ(Read(), std::vector<std::string>{"Old|1.mcq|1|0"});
}

// The lessons that come with the program, a sub-folder that is not copied,
// and their catalogue.
class SeededLessons : public CustomLessons {
protected:
    SeededLessons()
    {
        // The program's lessons sit under resources/custom in the asset folder. The file in extra
        // is one level down and is not copied.
        WriteBytes(temp / "assets/resources/custom/1.mcq", "lesson one");
        WriteBytes(temp / "assets/resources/custom/2.mcq", "lesson two");
        WriteBytes(temp / "assets/resources/custom/dir.LST", kSeedCatalogue);
        WriteBytes(temp / "assets/resources/custom/extra/3.mcq", "not copied");
        Index();
    }

    static constexpr const char* kSeedCatalogue =
        "\"First steps\"\t1.mcq\tstandard\tSTANDARD\n\"One minute\"\t2.mcq\tspeed\tSTANDARD\n";
};

TEST_F(SeededLessons, AMissingCatalogueIsSeededCatalogueLast)
{
    std::vector<std::string> renamed;
    platform::FileOperations ops = platform::SystemFileOperations();
    // Records the final name of each rename. The copies land by rename, so the list shows the
    // order in which they were put in place.
    ops.rename = [&renamed](const char* from, const char* to) {
        renamed.push_back(std::filesystem::path(to).filename().string());
        return ::rename(from, to);
    };
    platform::ReplaceFileOperations(ops);
    EXPECT_EQ(Read(), (std::vector<std::string>{"First steps|1.mcq|1|0", "One minute|2.mcq|2|0"}));
    platform::ReplaceFileOperations(platform::SystemFileOperations());

    // The two lessons come first and the catalogue last, so a catalogue in the user folder means
    // the lessons it lists are already there.
    EXPECT_EQ(renamed, (std::vector<std::string>{"1.mcq", "2.mcq", "dir.lst"}));
    EXPECT_EQ(ReadBytes(temp / "user/custom/1.mcq"), "lesson one");
    EXPECT_EQ(ReadBytes(temp / "user/custom/2.mcq"), "lesson two");
    EXPECT_EQ(Catalogue(), kSeedCatalogue);
    EXPECT_FALSE(std::filesystem::exists(temp / "user/custom/3.mcq"));
    EXPECT_FALSE(std::filesystem::exists(temp / "user/custom/extra"));

    // An existing catalogue is read as it is.
    WriteBytes(temp / "user/custom/1.mcq", "changed");
    // With a catalogue in place, the read does not seed again: 1.mcq keeps its changed bytes and
    // only the written item is listed.
    ASSERT_TRUE(WriteCustomLessonCatalogue(kCustomLessonCatalogue, {Item("Mine", "1.mcq", 1, 0)}));
    EXPECT_EQ(Read(), std::vector<std::string>{"Mine|1.mcq|1|0"});
    EXPECT_EQ(ReadBytes(temp / "user/custom/1.mcq"), "changed");
}

TEST_F(SeededLessons, AFirstRunCutShortSeedsAgain)
{
    // The catalogue's copy fails, as if the program had been killed first.
    platform::FileOperations ops = platform::SystemFileOperations();
    // Any open of a path containing dir.lst fails with ENOSPC, so the lessons copy but the
    // catalogue does not.
    ops.open = [](const char* path, int flags, unsigned mode) {
        if (std::strstr(path, "dir.lst") != nullptr)
            return errno = ENOSPC, -1;
        return ::open(path, flags, mode);
    };
    platform::ReplaceFileOperations(ops);
    // Without the catalogue's copy the read gives nothing, yet the lesson already copied stays.
    EXPECT_TRUE(Read().empty());
    platform::ReplaceFileOperations(platform::SystemFileOperations());
    EXPECT_TRUE(std::filesystem::exists(temp / "user/custom/1.mcq"));
    EXPECT_FALSE(std::filesystem::exists(temp / "user/custom/dir.lst"));

    // The next read finds no catalogue and seeds again from the start.
    EXPECT_EQ(Read(), (std::vector<std::string>{"First steps|1.mcq|1|0", "One minute|2.mcq|2|0"}));
}

TEST_F(CustomLessons, NothingToSeed)
{
    Index();
    // With no program lessons there is nothing to copy: SeedCustomLessons returns false and no
    // catalogue is made.
    EXPECT_FALSE(SeedCustomLessons());
    EXPECT_TRUE(Read().empty());
    EXPECT_FALSE(std::filesystem::exists(temp / "user/custom/dir.lst"));
}

TEST_F(CustomLessons, CopyingFiles)
{
    // from is found as temp/assets/from, and a name starting with user: lands under temp/user.
    WriteBytes(temp / "assets/from/a.txt", "A");
    WriteBytes(temp / "assets/from/b.txt", std::string(10000, 'b'));
    Index();
    // Folder names with and without their slash.
    EXPECT_TRUE(CopyFolderFiles("from", "user:to"));
    EXPECT_EQ(ReadBytes(temp / "user/to/a.txt"), "A");
    EXPECT_EQ(ReadBytes(temp / "user/to/b.txt"), std::string(10000, 'b'));
    EXPECT_FALSE(CopyFolderFiles("nowhere/", "user:to/")) << "nothing listed";

    // CopyFileData takes the same kinds of names for one file. It fails for a missing source,
    // making nothing, and for an unknown root prefix.
    EXPECT_TRUE(CopyFileData("from/a.txt", "user:copy.txt"));
    EXPECT_EQ(ReadBytes(temp / "user/copy.txt"), "A");
    EXPECT_FALSE(CopyFileData("from/missing.txt", "user:missing.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp / "user/missing.txt")) << "nothing is made";
    EXPECT_FALSE(CopyFileData("from/a.txt", "nowhere:a.txt")) << "no target";

    // Copies that fail are passed over; the folder was listed all the same.
    platform::FileOperations ops = platform::SystemFileOperations();
    // Every write fails with ENOSPC, and the failed copy leaves no a.txt behind in user/full.
    ops.write = [](int, const void*, size_t) -> long { return errno = ENOSPC, -1; };
    platform::ReplaceFileOperations(ops);
    EXPECT_TRUE(CopyFolderFiles("from", "user:full"));
    platform::ReplaceFileOperations(platform::SystemFileOperations());
    EXPECT_FALSE(std::filesystem::exists(temp / "user/full/a.txt"));
}

}  // namespace
