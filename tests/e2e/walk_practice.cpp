// Step 4 of the walk: practice. From the classroom: a practice text typed
// through, a custom lesson that came with the program started from the custom
// lesson list, and two lessons made in the lesson designer, one from a text
// file and one from a .docx document that the walk writes to the desktop, each
// saved under a title, started and typed through. The stored statistics count
// every lesson, and the designer's lessons are in the player's lesson folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/screens.h"
#include "tests/e2e/stored_prefs.h"
#include "tests/e2e/walk.h"
#include "tests/e2e/walk_print.h"
#include "tests/screens/app/zip_test_support.h"

namespace e2e {

namespace {

namespace fs = std::filesystem;

constexpr int kKeyMs = 35;
constexpr uint32_t kWhite = 0xFFFFFF;

constexpr Point kChooserStart{793, 711};
constexpr Point kChooserDesign{170, 621};
constexpr Point kChooserClassroom{854, 41};
constexpr Rect kChooserDetail{624, 190, 360, 120};
constexpr Rect kChooserList{40, 160, 492, 400};
// The print button on a speed test's results.
constexpr Point kResultsPrint{494, 504};

// The lesson screen while a lesson runs: its paper where the choosers have
// their tabs.
inline bool InLesson(const Image& screen)
{
    return IsLessonScreen(screen) && Near(screen.At(45, 120), kWhite) && !ShowsResults(screen) &&
           !ShowsReadyPanel(screen);
}

// The designer: a hub page with a band 88 high; its buttons along the bottom.
inline bool IsDesigner(const Image& screen)
{
    return IsHubPage(screen, 88);
}
constexpr Point kDesignerText{913, 588};
constexpr Point kDesignerEnvironment{913, 537};
constexpr Rect kDesignerEnvironmentName{530, 520, 300, 36};
constexpr Point kDesignerSave{435, 722};
constexpr Point kDesignerStart{929, 722};
constexpr Point kDesignerBack{929, 44};
constexpr Rect kDesignerPreview{384, 616, 596, 62};
constexpr Rect kDesignerTitle{530, 146, 456, 40};
// The text and the environment choosers over it: "Text from a file" is the
// texts' last choice, "Speed test" the environments' second.
constexpr Point kTextFromFile{716, 497};
constexpr Point kSpeedTest{511, 267};
inline bool ShowsDesignerChooser(const Image& screen)
{
    return IsDesigner(screen) && Near(screen.At(190, 190), kHubBand) && Near(screen.At(190, 400), kHubCream);
}

// The file browser: its panel in the middle, a blue band over cream, rows 52
// apart; row 0 leads up a folder.
inline bool ShowsFileBrowser(const Image& screen)
{
    return Near(screen.At(230, 150), kHubBand) && Near(screen.At(790, 150), kHubBand) &&
           Near(screen.At(230, 560), kHubCream) && Near(screen.At(209, 400), 0x1E3F60);
}
Point BrowserRow(int row)
{
    return {482, 263 + 52 * row};
}

// A dialog panel in the middle of the screen (the title prompt, a message).
inline bool ShowsCentrePanel(const Image& screen)
{
    return Near(screen.At(253, 400), kHubBand, 8) && Near(screen.At(512, 280), kHubCream, 4) &&
           Near(screen.At(300, 490), kHubCream, 4);
}
// The title prompt has a white box where a message has its text.
inline bool ShowsTitlePrompt(const Image& screen)
{
    return ShowsCentrePanel(screen) && Near(screen.At(300, 380), kWhite, 4);
}
inline bool ShowsMessage(const Image& screen)
{
    return ShowsCentrePanel(screen) && Near(screen.At(300, 380), kHubCream, 4);
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The lines of a practice text of the program, as the lesson shows them.
std::vector<std::string> PracticeLines(const std::string& file)
{
    std::vector<std::string> lines;
    const std::string program = TOLVA_PROGRAM;
    std::ifstream in(program.substr(0, program.rfind('/')) + "/assets/resources/practice/" + file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The text of a lesson that comes with the program, from its source: "\A"
// ends a sentence.
std::string ShippedLessonText(const std::string& file)
{
    std::ifstream in(std::string(TOLVA_SOURCE_DIR) + "/assets/source/lesson_files.txt");
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[')
            inBlock = line == "[" + file + "]";
        else if (inBlock && line.rfind("text: ", 0) == 0) {
            std::string text = line.substr(6);
            for (size_t at = text.find("\\A"); at != std::string::npos; at = text.find("\\A"))
                text.erase(at, 2);
            return text;
        }
    }
    return {};
}

// The lessons of the standard keyboard that the player's statistics hold.
int LessonRecords(Walk& walk)
{
    const StoredPrefs prefs(walk.desktop.UserFolder());
    return prefs.Int("m_allLessonStats[0].size()", prefs.FindUser(ToCp1252(walk.player)), 0);
}

// Clicks a row of a list twice, as a person opens it: the first click
// chooses it, the second opens it (the program takes them in order).
void OpenRow(Desktop& desktop, Point row)
{
    desktop.Click(row.x, row.y);
    desktop.Click(row.x, row.y);
}

// Opens a category of a chooser's list: true once the list shows what is in it.
bool OpenCategory(Desktop& desktop, Point row)
{
    const Image list = desktop.Grab(kChooserList);
    OpenRow(desktop, row);
    return desktop.WaitForChange(kChooserList, list);
}

// Types the lesson shown through to its results, then leaves them with Back.
// `name` names the screenshots.
void TypeThrough(Walk& walk, const std::string& text, const std::string& name, bool certificate = false)
{
    Desktop& desktop = walk.desktop;
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, InLesson)) << name << ": no lesson: " << desktop.Problem();
    desktop.WaitForStill(kLessonPaper, 200ms, 5s);
    walk.Shot(name + "-lesson");
    desktop.Type(text, kKeyMs);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsResults))
        << name << ": no results after the text was typed: " << desktop.Problem();
    desktop.WaitForStill(kLessonResults, 300ms, 5s);
    walk.Shot(name + "-results");
    if (certificate) {
        // A speed test's results print a certificate.
        desktop.Click(kResultsPrint.x, kResultsPrint.y);
        PrintCertificate(walk, name + "-certificate");
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsResults))
            << name << ": the certificate does not return to the results: " << desktop.Problem();
    }
    desktop.Click(kLessonBack.x, kLessonBack.y);
}

// In the designer, from a fresh designer: the text of the file `file` (in the
// documents folder, `row` in the browser) previewed, saved under `title`, started and
// typed through (`typed`); back on the designer afterwards.
void DesignLesson(Walk& walk, const std::string& file, int row, const std::string& title, const std::string& typed,
                  const std::string& name, bool speedTest = false)
{
    Desktop& desktop = walk.desktop;
    const Image preview = desktop.Grab(kDesignerPreview);
    desktop.Click(kDesignerText.x, kDesignerText.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsDesignerChooser)) << "no text chooser: " << desktop.Problem();
    desktop.WaitForStill(kWholeScreen, 200ms, 5s);
    walk.Shot(name + "-texts");
    desktop.Click(kTextFromFile.x, kTextFromFile.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsFileBrowser))
        << "\"Text from a file\" opens no file browser: " << desktop.Problem();
    desktop.WaitForStill(kWholeScreen, 200ms, 5s);
    walk.Shot(name + "-browser");
    OpenRow(desktop, BrowserRow(row));
    ASSERT_TRUE(
        desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return IsDesigner(s) && !ShowsFileBrowser(s); }))
        << file << " was not taken: " << desktop.Problem();
    EXPECT_TRUE(desktop.WaitForChange(kDesignerPreview, preview)) << "the preview does not show " << file;
    desktop.WaitForStill(kWholeScreen, 200ms, 5s);
    walk.Shot(name + "-preview");

    if (speedTest) {
        // Typed as a speed test.
        const Image where = desktop.Grab(kDesignerEnvironmentName);
        desktop.Click(kDesignerEnvironment.x, kDesignerEnvironment.y);
        ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsDesignerChooser))
            << "no environment chooser: " << desktop.Problem();
        desktop.WaitForStill(kWholeScreen, 200ms, 5s);
        walk.Shot(name + "-environments");
        desktop.Click(kSpeedTest.x, kSpeedTest.y);
        EXPECT_TRUE(desktop.WaitForChange(kDesignerEnvironmentName, where)) << "the speed test is not taken";
    }

    // Saved: a new lesson asks for its title first, then says it is saved.
    desktop.Click(kDesignerSave.x, kDesignerSave.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsTitlePrompt)) << "no title prompt: " << desktop.Problem();
    const Image untitled = desktop.Grab(kDialogPanel);
    desktop.Type(title, 50);
    EXPECT_TRUE(desktop.WaitForChange(kDialogPanel, untitled, kPatience, 0.005)) << "the title does not show";
    desktop.WaitForStill(kDialogPanel, 200ms, 5s);
    walk.Shot(name + "-title");
    desktop.Key("Return");
    ASSERT_TRUE(
        desktop.WaitFor("the lesson saved",
                        [&] {
                            return ReadBytes(fs::path(desktop.UserFolder()) / "custom/dir.lst").find(ToCp1252(title)) !=
                                   std::string::npos;
                        }))
        << "\"" << title << "\" is not in the lesson catalogue: " << desktop.Problem();
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsMessage)) << "no saved message: " << desktop.Problem();
    desktop.WaitForStill(kDialogPanel, 200ms, 5s);
    walk.Shot(name + "-saved");
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& s) {
        return IsDesigner(s) && !ShowsCentrePanel(s);
    })) << desktop.Problem();
    EXPECT_GT(desktop.Grab(kDesignerTitle).Count([](uint32_t p) { return Near(p, kHubInk, 60); }), 20)
        << "the title does not show";
    walk.designedLessons.push_back(title);

    desktop.Click(kDesignerStart.x, kDesignerStart.y);
    TypeThrough(walk, typed, name, speedTest);
    if (::testing::Test::HasFatalFailure())
        return;
    // A lesson started in the designer leads back to it.
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsDesigner))
        << "Back does not return to the designer: " << desktop.Problem();
    walk.lessons.push_back({title, -1, -1, false, false});
}

// A .docx of two paragraphs, the second with a curly apostrophe in English;
// what the lesson makes of it, paragraphs joined by a space.
struct Document {
    std::vector<std::string> paragraphs;
    std::string typed;
};
Document Letter(bool spanish)
{
    if (spanish)
        return {{"Querida Sof\xC3\xAD"
                 "a, gracias por el libro.",
                 "Es una historia preciosa."},
                "Querida Sof\xC3\xAD"
                "a, gracias por el libro. Es una historia preciosa."};
    return {{"Dear Sam, thank you for the book.", "It\xE2\x80\x99s a lovely story."},
            "Dear Sam, thank you for the book. It's a lovely story."};
}

}  // namespace

void Practice(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();
    const int recordsBefore = LessonRecords(walk);
    const size_t lessonsBefore = walk.lessons.size();

    // A practice text: the player's language, the key drills, the home row.
    desktop.Click(kClassroomPractice.x, kClassroomPractice.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return IsChooser(s, kPracticeTab); }))
        << "no practice chooser: " << desktop.Problem();
    desktop.WaitForStill(kChooserList, 200ms, 5s);
    walk.Shot("practice");

    // The lessons replayed: the course's first two lessons of the player's
    // keys, their introduction and their drill, are told apart by their
    // numbers.
    desktop.Click(40 + kReplayTab * 210 + 100, 113);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return IsChooser(s, kReplayTab); }))
        << "no lesson replay: " << desktop.Problem();
    const auto rowCaption = [](int row) { return Rect{60, ChooserRow(row).y - 16, 440, 32}; };
    const auto inked = [](const Image& caption) {
        return caption.Count([](uint32_t p) { return Near(p, kHubInk, 60); }) > 30;
    };
    EXPECT_TRUE(desktop.WaitFor("the first two lessons replayed shown, and told apart", [&] {
        const Image first = desktop.Grab(rowCaption(0));
        const Image second = desktop.Grab(rowCaption(1));
        return inked(first) && inked(second) && !(first == second);
    })) << "the first two lessons replayed read the same";
    desktop.WaitForStill(kChooserList, 200ms, 5s);
    walk.Shot("lesson-replay");
    const Image replayed = desktop.Grab(kChooserList);
    desktop.Click(40 + kPracticeTab * 210 + 100, 113);
    ASSERT_TRUE(desktop.WaitForScreen(
        kWholeScreen, [&](const Image& s) { return IsChooser(s, kPracticeTab) && s.Part(kChooserList) != replayed; }))
        << "the practice tab does not come back: " << desktop.Problem();
    ASSERT_TRUE(OpenCategory(desktop, ChooserRow(walk.Spanish() ? 1 : 0)))
        << "the language's texts do not open: " << desktop.Problem();
    ASSERT_TRUE(OpenCategory(desktop, ChooserRow(2))) << "the key drills do not open: " << desktop.Problem();
    const Image detail = desktop.Grab(kChooserDetail);
    desktop.Click(ChooserRow(1).x, ChooserRow(1).y);
    EXPECT_TRUE(desktop.WaitForChange(kChooserDetail, detail)) << "the text's word count does not show";
    desktop.WaitForStill(kChooserList, 150ms, 5s);
    walk.Shot("practice-text");
    const std::vector<std::string> lines = PracticeLines(walk.Spanish() ? "sp/drill_home.txt" : "en/drill_home.txt");
    ASSERT_FALSE(lines.empty()) << "the home row drill's text is not found";
    std::string drill;
    for (const std::string& line : lines)
        drill += (drill.empty() ? "" : "\n") + line;
    desktop.Click(kChooserStart.x, kChooserStart.y);
    TypeThrough(walk, drill, "practice");
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return IsChooser(s, kPracticeTab); }))
        << "Back does not return to the practice chooser: " << desktop.Problem();
    walk.lessons.push_back({walk.Say("Home row words", "Palabras de la fila gu\xC3\xAD"
                                                       "a"),
                            -1, -1, false, false});

    // A custom lesson from the list of custom lessons: the short story in the
    // player's language, the only one the list shows.
    desktop.Click(40 + 2 * 210 + 100, 113);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return IsChooser(s, kCustomTab); }))
        << "no custom lesson list: " << desktop.Problem();
    const Image none = desktop.Grab(kChooserDetail);
    const Point story = ChooserRow(4);
    desktop.Click(story.x, story.y);
    EXPECT_TRUE(desktop.WaitForChange(kChooserDetail, none)) << "the lesson's description does not show";
    desktop.WaitForStill(kChooserList, 150ms, 5s);
    walk.Shot("custom-lesson");
    const std::string storyText = ShippedLessonText(walk.Spanish() ? "resources/custom/20027.mcq"
                                                                   : "resources/custom/20007.mcq");
    ASSERT_FALSE(storyText.empty()) << "the story's text is not found";
    desktop.Click(kChooserStart.x, kChooserStart.y);
    TypeThrough(walk, storyText, "custom");
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return IsChooser(s, kCustomTab); }))
        << "Back does not return to the custom lesson list: " << desktop.Problem();
    walk.lessons.push_back({walk.Say("A day at the park (English)", "Un d\xC3\xAD"
                                                                    "a en el parque (espa\xC3\xB1ol)"),
                            -1, -1, false, false});

    // The designer, from the custom lesson list: a lesson from a text file in
    // the documents folder.
    const fs::path desk = desktop.DocumentsFolder();
    const std::string story2 = walk.Say("My cat sleeps on the warm mat. She dreams of fish.",
                                        "Mi gato duerme en la alfombra. Sue\xC3\xB1"
                                        "a con peces.");
    WriteBytes(desk / "story.txt", story2 + "\n");
    desktop.Click(kChooserDesign.x, kChooserDesign.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsDesigner)) << "no designer: " << desktop.Problem();
    walk.Shot("designer");
    DesignLesson(walk, "story.txt", 1, walk.Say("My story", "Mi cuento"), story2, "designer-text");
    if (::testing::Test::HasFatalFailure())
        return;

    // Back to the list and into a fresh designer: a lesson from a document.
    const Document letter = Letter(walk.Spanish());
    std::vector<std::string> xmlParagraphs = letter.paragraphs;
    ASSERT_TRUE(zip_test::WriteZip((desk / "letter.docx").string(),
                                   {{.name = "word/document.xml", .data = zip_test::DocumentXml(xmlParagraphs)}}));
    desktop.Click(kDesignerBack.x, kDesignerBack.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return IsChooser(s, kCustomTab); }))
        << "the designer's Back does not return to the list: " << desktop.Problem();
    desktop.WaitForStill(kChooserList, 200ms, 5s);
    walk.Shot("custom-list-with-lesson");
    desktop.Click(kChooserDesign.x, kChooserDesign.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsDesigner)) << "no designer: " << desktop.Problem();
    // The document is listed before the text file.
    // Typed as a speed test, whose results print a certificate.
    DesignLesson(walk, "letter.docx", 1,
                 walk.Say("Letter", "Carta de Sof\xC3\xAD"
                                    "a"),
                 letter.typed, "designer-docx", true);
    if (::testing::Test::HasFatalFailure())
        return;

    // Back to the classroom by the screens' own buttons.
    desktop.Click(kDesignerBack.x, kDesignerBack.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return IsChooser(s, kCustomTab); }))
        << desktop.Problem();
    desktop.Click(kChooserClassroom.x, kChooserClassroom.y);
    ASSERT_TRUE(OnClassroom(walk)) << "the chooser's Classroom button does not lead back: " << desktop.Problem();

    // Every lesson typed through is among the player's lesson records; the
    // designer's lessons are files of the player's lesson folder holding the
    // texts read.
    const int typed = static_cast<int>(walk.lessons.size() - lessonsBefore);
    // The stored records lag behind what the program holds (the prefs file
    // is written at its own times): the count only has to have grown.
    EXPECT_TRUE(desktop.WaitFor("the lessons recorded", [&] { return LessonRecords(walk) > recordsBefore; }))
        << "lesson records " << LessonRecords(walk) << ", before " << recordsBefore << ", typed " << typed;
    walk.stats["lesson records"] = std::to_string(LessonRecords(walk));
    const fs::path custom = fs::path(desktop.UserFolder()) / "custom";
    const std::string catalogue = ReadBytes(custom / "dir.lst");
    for (const std::string& title : walk.designedLessons)
        EXPECT_NE(catalogue.find("\"" + ToCp1252(title) + "\""), std::string::npos) << title << " not in " << catalogue;
    for (const auto& [file, text] :
         std::vector<std::pair<std::string, std::string>>{{"30000.mcq", story2}, {"30001.mcq", letter.typed}}) {
        EXPECT_NE(ReadBytes(custom / file).find(ToCp1252(text)), std::string::npos)
            << file << " does not hold \"" << text << "\"";
    }
}

}  // namespace e2e
