// The lesson made of the user's own text file: a table of files in a
// temporary folder (encodings, binary files, the ".docx" name, the size limit,
// blanks, the at sign, ten-key texts, what is not a regular file), each giving
// the text handed to the lesson preparation or a refusal that leaves the
// current lesson as it was; then the lesson made, and the decoder on its own.
#include "tutor/text_file_lesson.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/ui_hooks.h"
#include "tutor/user_history.h"
#include "tutor/user_stats.h"

namespace {

using tutor_test::Str;

// A document import that answers with a fixed text and records its paths.
class DocxHooks final : public CUiHooks {
public:
    TSharedString ReadDocxText(const TSharedString& path) override
    {
        paths.push_back(Str(path));
        return text.c_str();
    }
    std::string text;
    std::vector<std::string> paths;
};

class TextFileLessonTest : public testing::Test {
protected:
    TextFileLessonTest()
    {
        SetRootDirectories(folder / "user", folder / "user", folder / "user");
        document.progress = &history;
        SetLessonPreparer([this](CLessonRecord& record, CLessonSnapshot& request, const TSharedString& text,
                                 CUserProfile&, CSettings&) {
            requests.push_back(request);
            record.SetContent(text);
        });
        history.Init(&document.settings, &document.profile, &stats, true);
        marker.SetTitle("the lesson before");
        marker.SetContent("typed before");
        history.SetCurrentLesson(marker, false);
    }
    ~TextFileLessonTest() override
    {
        SetUiHooks(nullptr);
        SetLessonPreparer(nullptr);
        SetRootDirectories("", "", "");
    }

    void TenKey()
    {
        document.LoadSettings({{"m_Mode", kModeTenKey}});
        document.LoadProfile({{"m_Mode", kModeTenKey}});
    }

    file_test::TempFolder folder;
    tutor_test::FakeDocument document;
    CUserStats stats;
    CUserHistory history;
    CLessonRecord marker;
    std::vector<CLessonSnapshot> requests;
};

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

TEST_F(TextFileLessonTest, FilesGiveTextsOrRefusals)
{
    using R = TextFileRefusal;
    struct Case {
        const char* name;  // below the temporary folder
        std::string bytes;
        bool tenKey;
        R refusal;
        std::string text;  // handed to the preparation
    };
    const std::string aLot = Repeat('a', 639997);
    const Case cases[] = {
        {"latin.txt", "Caf\xE9 con leche.", false, R::None, "Caf\xE9 con leche."},
        {"utf8.txt",
         "Caf\xC3\xA9 \xE2\x82\xAC"
         "5\n",
         false, R::None,
         "Caf\xE9 \x80"
         "5\n"},
        // The BOM names UTF-8; a character the code page lacks is dropped.
        {"bom.txt", "\xEF\xBB\xBFna\xC3\xAFve \xE2\x80\x9Cq\xE2\x80\x9D \xE4\xB8\xAD", false, R::None,
         "na\xEFve \x93q\x94"},
        // A lone invalid byte: Windows-1252 after all.
        {"mixed.txt", "na\xEFve \xC3\xA9", false, R::None, "na\xEFve \xC3\xA9"},
        {"le.txt", std::string("\xFF\xFEH\0i\0 \0\xAC\x20\x3D\xD8\x00\xDE!\0x", 17), false, R::None, "Hi \x80!"},
        {"be.txt", std::string("\xFE\xFF\0H\0i\0\xE9", 8), false, R::None, "Hi\xE9"},
        {"image.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01", 20), false, R::NotText, ""},
        {"archive.txt", std::string("PK\x03\x04\x14\0\0\0\x08\0word/document.xml", 27), false, R::NotText, ""},
        {"controls.txt",
         "\x01\x02\x03\x04\x05"
         "ab",
         false, R::NotText, ""},
        {"empty.txt", "", false, R::Empty, ""},
        {"blanks.txt", "  \t  ", false, R::Empty, ""},
        // 640,001 bytes: the last character starts at the limit's last byte.
        {"long.txt", "\xC3\xA9" + aLot + "\xC3\xA9", false, R::None, "\xE9" + aLot},
        // However many blanks lead, the word stays.
        {"indented.txt", Repeat(' ', 100) + "word \t", false, R::None, "word"},
        {"at.txt", "write to me@", false, R::None, "write to me@\r"},
        {"digits.txt", "abc 12.5\n", true, R::None, " 12.5\n"},
        {"words.txt", "letters only", true, R::NoDigit, ""},
        {"none.txt", "letters", true, R::NoDigit, ""},  // "?" is all that is left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file_test::WriteBytes(folder / c.name, c.bytes);
        document.LoadSettings({{"m_Mode", c.tenKey ? kModeTenKey : kModeStandard}});
        document.LoadProfile({{"m_Mode", c.tenKey ? kModeTenKey : kModeStandard}});
        requests.clear();
        file_test::LogLines log;

        const TextFileLesson made = LoadTextFile((folder / c.name).c_str(), TextCleanupOptions::FromDocument(),
                                                 history);
        EXPECT_EQ(made.refusal, c.refusal);
        if (c.refusal == R::None) {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(Str(made.lesson.GetContent()), c.text);
            EXPECT_EQ(Str(history.GetCurrentLesson().GetContent()), c.text);
            history.SetCurrentLesson(marker, false);
        } else {
            EXPECT_TRUE(requests.empty());
            EXPECT_EQ(history.GetCurrentLesson(), marker) << "a refusal leaves the current lesson";
            EXPECT_TRUE(log.Has(DescribeTextFileRefusal(c.refusal))) << log.Text();
        }
    }
}

TEST_F(TextFileLessonTest, WhatIsNotAFileIsRefusedAtOnce)
{
    ASSERT_EQ(mkfifo((folder / "pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_directories(folder / "folder.txt");
    for (const std::string& path : {folder / "pipe.txt", folder / "folder.txt", folder / "missing.txt",
                                    std::string("/dev/null"), std::string()}) {
        const TextFileLesson made = LoadTextFile(path.c_str(), {}, history);
        EXPECT_EQ(made.refusal, TextFileRefusal::CannotOpen) << path;
        EXPECT_EQ(history.GetCurrentLesson(), marker);
    }
    EXPECT_TRUE(requests.empty());
}

// A file longer than a lesson holds gives its first kTextFileLimit bytes,
// and says it was cut, so that the learner can be told; a file that fits
// exactly is whole.
TEST_F(TextFileLessonTest, ALongerFileIsCutAndSaysSo)
{
    struct Case {
        const char* what;
        size_t size;
        bool cut;
    };
    const size_t limit = static_cast<size_t>(kTextFileLimit);
    const Case cases[] = {
        {"short", 100, false},
        {"exactly the limit", limit, false},
        {"one byte more", limit + 1, true},
        {"many times more", limit * 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes(c.size, 'a');
        for (size_t at = 9; at < bytes.size(); at += 10)
            bytes[at] = ' ';
        file_test::WriteBytes(folder / "long.txt", bytes);
        file_test::LogLines log;
        const TextFileLesson made = LoadTextFile((folder / "long.txt").c_str(), {}, history);
        ASSERT_EQ(made.refusal, TextFileRefusal::None);
        EXPECT_EQ(made.cut, c.cut);
        EXPECT_EQ(log.Has("its beginning is used"), c.cut) << log.Text();
        TSharedString text;
        bool cut = !c.cut;
        ASSERT_EQ(ReadUserTextFile((folder / "long.txt").c_str(), {}, text, &cut), TextFileRefusal::None);
        EXPECT_EQ(cut, c.cut);
        EXPECT_EQ(static_cast<size_t>(text.Length()), std::min(c.size, limit) - (std::min(c.size, limit) % 10 == 0));
    }
}

TEST_F(TextFileLessonTest, VirtualNamesAndTheirEncoding)
{
    // A name of the virtual file system, and a path the program wrote in its
    // own code page for a file whose name the disk holds in UTF-8.
    file_test::WriteBytes(folder / "user/practice/mine.txt", "from the user folder");
    EXPECT_EQ(Str(LoadTextFile("user:practice/mine.txt", {}, history).lesson.GetContent()), "from the user folder");
    file_test::WriteBytes(folder / "ni\xC3\xB1o.txt", "el ni\xF1o");
    const std::string latin = folder / "ni\xF1o.txt";
    EXPECT_EQ(Str(LoadTextFile(latin.c_str(), {}, history).lesson.GetContent()), "el ni\xF1o");
}

TEST_F(TextFileLessonTest, DocxNamesGoToTheDocumentImport)
{
    // Zip bytes under a .docx name in any letter case are never read as text.
    for (const char* name : {"x.DOCX", "x.docx", "x.DocX"})
        file_test::WriteBytes(folder / name, std::string("PK\x03\x04", 4));

    const TextFileLesson unread = LoadTextFile((folder / "x.DOCX").c_str(), {}, history);
    EXPECT_EQ(unread.refusal, TextFileRefusal::Empty) << "the default import reads nothing";
    EXPECT_EQ(history.GetCurrentLesson(), marker);

    auto hooks = std::make_shared<DocxHooks>();
    hooks->text = "  Hello world@ ";
    SetUiHooks(hooks);
    for (const char* name : {"x.DOCX", "x.docx", "x.DocX"}) {
        const TextFileLesson made = LoadTextFile((folder / name).c_str(), {}, history);
        ASSERT_TRUE(made.Ok()) << name;
        EXPECT_EQ(Str(made.lesson.GetContent()), "Hello world@\r");
    }
    EXPECT_EQ(hooks->paths, (std::vector<std::string>{folder / "x.DOCX", folder / "x.docx", folder / "x.DocX"}));

    // ".docx" alone, or not at the end, is a plain file name.
    hooks->paths.clear();
    file_test::WriteBytes(folder / "a.docx.txt", "plain too");
    EXPECT_EQ(Str(LoadTextFile(".docx", {}, history).lesson.GetContent()), "");
    EXPECT_EQ(Str(LoadTextFile((folder / "a.docx.txt").c_str(), {}, history).lesson.GetContent()), "plain too");
    EXPECT_TRUE(hooks->paths.empty());
}

TEST_F(TextFileLessonTest, TheLessonMade)
{
    file_test::WriteBytes(folder / "mine.txt", "My own 12 words.");
    CLessonRecord sessionLesson;
    sessionLesson.SetTitle("session");
    const TextFileLesson made = LoadTextFile((folder / "mine.txt").c_str(), TextCleanupOptions::FromDocument(), history,
                                             &sessionLesson);
    ASSERT_TRUE(made.Ok());
    ASSERT_EQ(requests.size(), 1u);
    const CLessonSnapshot& request = requests[0];
    EXPECT_EQ(request.m_lessonType, 0);
    EXPECT_EQ(request.m_contentSource, 0x8000u);
    EXPECT_EQ(request.m_maxTime, 0);
    EXPECT_EQ(request.m_maxErrors, 255);
    EXPECT_EQ(request.m_flags[CLessonRecord::kFlagTimed], 1);
    EXPECT_EQ(request.m_flags[18], 0);
    // The flag block handed over: timed; the number pad in ten-key mode
    // (which the normal form of a type-0 request then clears).
    for (const int mode : {kModeStandard, kModeTenKey}) {
        std::array<int32_t, CLessonRecord::kFlagCount> flags{};
        flags[CLessonRecord::kFlagTimed] = 1;
        flags[18] = mode == kModeTenKey ? 1 : 0;
        EXPECT_EQ(TextFileLessonFlags(mode), flags) << mode;
    }
    EXPECT_EQ(made.lesson.GetCustLessonSource(), CLessonRecord::kNoContentSource);
    EXPECT_TRUE(made.lesson.IsNotKeptInHistory());
    EXPECT_EQ(sessionLesson, made.lesson) << "the session's own lesson was filled";
    EXPECT_EQ(history.GetCurrentLesson(), made.lesson);

    // The ten-key pad: the ten-key filter.
    TenKey();
    requests.clear();
    const TextFileLesson tenKey = LoadTextFile((folder / "mine.txt").c_str(), TextCleanupOptions::FromDocument(),
                                               history);
    ASSERT_TRUE(tenKey.Ok());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].m_mode, kModeTenKey);
    EXPECT_EQ(Str(tenKey.lesson.GetContent()), "  12 .");

    // Nothing prepared (no preparation installed): still not kept.
    SetLessonPreparer(nullptr);
    const TextFileLesson bare = LoadTextFile((folder / "mine.txt").c_str(), {}, history);
    ASSERT_TRUE(bare.Ok());
    EXPECT_TRUE(bare.lesson.IsNotKeptInHistory());
    EXPECT_TRUE(history.GetCurrentLesson().IsNotKeptInHistory());
}

TEST(DecodeUserText, EncodingsAndBinaryBytes)
{
    struct Case {
        std::string bytes;
        bool isText;
        std::string text;
    };
    const Case cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"\xEF\xBB\xBF", true, ""},
        {"\xFF\xFE", true, ""},
        {std::string("\xFF\xFE\0", 3), true, ""},  // a half unit at the end goes
        {std::string("\xFF\xFE\0\0", 4), false, ""},
        {std::string("\xEF\xBB\xBF"
                     "a\0",
                     5),
         false, ""},
        {std::string("a\0b", 3), false, ""},
        {"\xE2\x82", true, "\xE2\x82"},                    // only a cut sequence: no sign of UTF-8
        {"\xC3\xA9\xE2\x82", true, "\xE9"},                // UTF-8 cut at the end
        {"\xC3\xA9\xE2\x82x", true, "\xC3\xA9\xE2\x82x"},  // malformed inside: Windows-1252
        {"\xED\xA0\x80", true, "\xED\xA0\x80"},            // an encoded surrogate is not UTF-8
        {"a\tb\r\n\fc", true, "a\tb\r\n\fc"},
        {"\x1B\x1B"
         "ab",
         true,
         "\x1B\x1B"
         "ab"},  // half control bytes: still text
        {"\x1B\x1B\x1B"
         "ab",
         false, ""},
        {"\x7F\x7F\x7F", false, ""},
    };
    for (const Case& c : cases) {
        std::string text = "left over";
        EXPECT_EQ(DecodeUserText(c.bytes, text), c.isText) << c.bytes;
        EXPECT_EQ(text, c.text) << c.bytes;
    }
}

}  // namespace
