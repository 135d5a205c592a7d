// The certificates: the choice dialog opened as the tutor queues it, the five
// design scripts with the staged pictures, and the printed page, on the real
// window system and script host with a fixed date, printed into a folder
// printer on Letter paper and read back with the PDF tools.
#include "screens/app/certificates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "framework/log.h"
#include "platform/folder_printer.h"
#include "platform/presenter.h"
#include "render/texture.h"
#include "screens/app/command_queue.h"
#include "screens/app/window_printing.h"
#include "tests/platform/print_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/certificate_dialog.h"
#include "tutor/date_source.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"
#include "ui/text_markup.h"
#include "ui/window_renderer.h"

namespace {

using screen_test::Str;

constexpr const char* kDesigns[] = {"professional", "female", "teen", "boy", "girl"};

// The staged files the dialog and the pages read.
std::vector<std::string> StagedFiles()
{
    std::vector<std::string> files = {"scripts/selectcertificate.lua",
                                      "scripts/certparts.lua",
                                      "scripts/hubparts.lua",
                                      "scripts/print_alert.lua",
                                      "scripts/print_alert2.lua",
                                      "cursor/hourglass.png",
                                      "strings/en/strings.xml",
                                      "strings/sp/strings.xml",
                                      "images/settings/choice.png",
                                      "images/settings/choice_checked.png",
                                      "images/settings/choice_over.png",
                                      "images/settings/choice_over_checked.png",
                                      "images/dialog/button.png",
                                      "images/dialog/button_pressed.png",
                                      "images/dialog/button_over.png"};
    for (const char* design : kDesigns) {
        files.push_back(std::string("scripts/") + design + "cert.lua");
        files.push_back(std::string("images/certificates/designs/") + design + ".png");
        for (const char* kind : {"completion", "accomplishment"})
            for (const char* language : {"en", "es"})
                for (const char* unit : {"wpm", "kpm"})
                    files.push_back(std::string("images/certificates/") + kind + "/" + language + "/" + unit + "/" +
                                    design + ".png");
    }
    return files;
}

// The path, once its folder exists.
std::filesystem::path CreateFolderOf(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    return path;
}

// A texture's pixels as a surface (for golden frames).
platform::Surface ToSurface(const std::shared_ptr<TTexture>& texture)
{
    platform::Surface surface;
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!texture || !surface.Reset(static_cast<int>(texture->GetWidth()), static_cast<int>(texture->GetHeight())) ||
        !texture->Lock(pixels, pitch))
        return surface;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            surface.SetPixel(x, y, pixels[static_cast<size_t>(y) * pitch + x] | 0xFF000000u);
    texture->Unlock();
    return surface;
}

class CertificateTest : public ::testing::Test {
protected:
    CertificateTest()
    {
        screen.rig.ui.manager->SetRenderer(GetProgramRenderer());
        // The build's files, copied into the rig's folder.
        for (const std::string& file : StagedFiles())
            std::filesystem::copy_file(std::string(TOLVA_ASSET_DIR) + "/" + file, CreateFolderOf(screen.assets / file));
        BuildPathIndex();
        screen.UseStagedStrings();
        screen.AddUsers({"Ana"}, 0);
        EXPECT_TRUE(screen.Doc().UserLogin());
        screen.tutor.today = CLocalDate{2026, 3, 7};
        SetCertificateFlags({});
    }
    ~CertificateTest() override
    {
        SetCertificateFlags({});
        screen.rig.ui.manager->SetRenderer(&screen.rig.ui.renderer);
    }

    CUserProfile& Profile() { return screen.Doc().GetProfile(); }
    CUserStats& Stats() { return screen.Doc().GetStats(); }
    // The player's language and typing mode (0 standard, 1 ten-key).
    void SetPlayer(bool spanish, int mode)
    {
        Profile().SetSpanish(spanish);
        Profile().SetMode(mode);
        screen.UseStagedStrings(spanish ? "sp" : "en");
    }

    // A dialog made as its window type makes it, with the results of the
    // style (none: the style has neither).
    SelectCertificate* MakeDialog(const std::string& results = "")
    {
        screen.Write("scripts/certdialog_test.lua",
                     "SelectCertificate{ name = 'testdialog', x = 0, y = 0, w = 10, h = 10" + results + " }()\n");
        holder = std::make_unique<TWindow>();
        screen.rig.ui.manager->RunWindowScript(holder.get(), "scripts/certdialog_test.lua");
        TWindow* window = holder->FindChild("testdialog", -1);
        EXPECT_NE(window, nullptr);
        if (window == nullptr || !window->IsKindOf(SelectCertificate::GetClassId()))
            return nullptr;
        auto* dialog = static_cast<SelectCertificate*>(window);
        dialog->SetPrintBackend(&printer);
        return dialog;
    }
    // A radio's command, as the button sends it.
    void Press(SelectCertificate* dialog, const char* radio)
    {
        TMessage message(kButtonPress, radio);
        dialog->OnMessage(message);
    }

    std::string Folder() const { return screen.assets / "printed"; }
    std::string Pdf(int number = 1) const { return printer.FilePath(number, ".pdf"); }
    int PdfCount() const { return screen_test::PdfCount(Folder()); }
    std::string Pointer() const
    {
        TPlatformImpl* impl = TPlatform::Get()->GetImpl();
        return impl->GetCursorImage() ? "busy" : "arrow";
    }
    std::string Text(TWindow* under, const char* name)
    {
        TText* text = CastToText(under->FindChild(name, -1));
        return text != nullptr ? Str(text->GetText()) : "(none)";
    }
    // The file of the picture the page shows.
    std::string Background(TWindow* under)
    {
        TWindow* window = under->FindChild("printcert_background", -1);
        if (window == nullptr || !window->IsKindOf(TImage::GetClassId()))
            return "(none)";
        std::shared_ptr<TTexture> texture = static_cast<TImage*>(window)->GetTexture();
        return texture ? Str(texture->GetFileName()) : "(no texture)";
    }
    // The page of a design filled as BtnOkPressed fills it, drawn.
    platform::Surface DrawPage(SelectCertificate* dialog)
    {
        std::unique_ptr<PrintCertificate> window = dialog->MakePrintWindow();
        window->FillPage();
        TWindow* page = window->FindChild("PrintCertificate", -1);
        EXPECT_NE(page, nullptr);
        return ToSurface(RenderWindowToTexture(page, false));
    }

    screen_test::ScreenRig screen;
    platform::FolderPrinter printer{Folder(), platform::LetterPaper(), nullptr, print_test::FixedDate};
    std::unique_ptr<TWindow> holder;
};

// --- The dialog -------------------------------------------------------------

// The choice as the tutor queues it: the main script opens the dialog with
// the body, the professional design checked, the flags set from the player;
// the golden frame is the dialog over the screen below.
TEST_F(CertificateTest, DialogOpensFromTheQueuedCommand)
{
    SetPlayer(false, 0);
    ASSERT_TRUE(screen.StartMainScript());
    GenerateCertificate(true, true, 96, 41);
    screen.Settle();
    auto* dialog = screen.FindAs<SelectCertificate>("selectcertificate");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetAccuracy(), 96);
    EXPECT_EQ(dialog->GetSpeed(), 41);
    EXPECT_EQ(dialog->GetDesign(), SelectCertificate::kProfessional);
    EXPECT_TRUE(GetCertificateFlags().completion);
    EXPECT_TRUE(GetCertificateFlags().english);
    EXPECT_TRUE(GetCertificateFlags().standard);
    EXPECT_EQ(screen.Lua("return tostring(IsCompletion())"), "true");
    for (int design = 0; design < SelectCertificate::kDesignCount; ++design) {
        auto* radio = screen.FindAs<TButton>(SelectCertificate::GetRadioName(design));
        ASSERT_NE(radio, nullptr) << SelectCertificate::GetRadioName(design);
        EXPECT_EQ(radio->IsChecked(), design == 0) << SelectCertificate::GetRadioName(design);
    }
    EXPECT_EQ(Text(dialog, "certbody"), screen.Lua("return TolvaGetString('selectcertificate_body_first')"));
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "certificate_dialog", "screens"));

    // Cancel: nothing printed.
    ASSERT_TRUE(screen.ClickWindow("certcancel"));
    screen.Settle();
    EXPECT_EQ(screen.FindAs<SelectCertificate>("selectcertificate"), nullptr);
    EXPECT_EQ(PdfCount(), 0);
}

// Choosing a design and pressing Print: the page goes to the printer, the
// dialog closes and the print alert that closes itself opens.
TEST_F(CertificateTest, PrintButtonPrintsTheChosenDesignAndOpensTheAlert)
{
    SetPlayer(false, 0);
    ASSERT_TRUE(screen.StartMainScript());
    GenerateCertificate(false, false, 96, 41);
    screen.Settle();
    auto* dialog = screen.FindAs<SelectCertificate>("selectcertificate");
    ASSERT_NE(dialog, nullptr);
    dialog->SetPrintBackend(&printer);
    ASSERT_TRUE(screen.ClickWindow("rad_girl"));
    screen.Pass();
    ASSERT_TRUE(screen.ClickWindow("rad_teen"));
    screen.Pass();
    EXPECT_EQ(dialog->GetDesign(), SelectCertificate::kTeen);
    screen.Lua("gRealDoModal = DoModal DoModal = function(s) gOpened = s local r = gRealDoModal(s) gAfter = 'back' "
               "return r end");
    ASSERT_TRUE(screen.ClickWindow("certok"));
    screen.Settle();
    EXPECT_EQ(PdfCount(), 1);
    EXPECT_EQ(screen.FindAs<SelectCertificate>("selectcertificate"), nullptr);
    EXPECT_NE(screen.Find("printalertcloser"), nullptr) << "the alert that closes itself is open";
    EXPECT_EQ(Pointer(), "arrow");
    // Three seconds later the alert is gone and the main script sleeps again.
    for (int pass = 0; pass * TScript::kFrameInterval < 3100; ++pass)
        screen.Pass();
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_TRUE(screen.Waits());
}

// The design printed is that of the radio pressed last; any other command
// changes nothing, and the message goes on to the script.
TEST_F(CertificateTest, RadioSequencesChooseTheDesign)
{
    const struct {
        std::vector<const char*> pressed;
        int design;
    } cases[] = {
        {{}, SelectCertificate::kProfessional},
        {{"rad_girl", "rad_teen"}, SelectCertificate::kTeen},
        {{"rad_boy"}, SelectCertificate::kBoy},
        {{"rad_female", "certok", "rad_unknown"}, SelectCertificate::kFemale},
        {{"rad_teen", "rad_professional"}, SelectCertificate::kProfessional},
        {{"rad_girl"}, SelectCertificate::kGirl},
    };
    for (const auto& c : cases) {
        SelectCertificate* dialog = MakeDialog();
        ASSERT_NE(dialog, nullptr);
        for (const char* radio : c.pressed) {
            TMessage message(kButtonPress, radio);
            EXPECT_FALSE(dialog->OnMessage(message)) << radio;
        }
        EXPECT_EQ(dialog->GetDesign(), c.design);
        // The script run is the chosen design's: its picture is on the page.
        std::unique_ptr<PrintCertificate> window = dialog->MakePrintWindow();
        EXPECT_EQ(Background(window.get()),
                  std::string("images/certificates/accomplishment/en/wpm/") + kDesigns[c.design] + ".png.");
    }
}

// --- The page's texts ---------------------------------------------------------

// The style's results, or the player's whole history when there is no speed.
TEST_F(CertificateTest, ResultsComeFromTheStyleOrTheHistory)
{
    SetPlayer(false, 0);
    Stats().AddSession(0, 6, 120000, 600, 1, "Lesson", "", 30);
    Stats().AddPracticeTime(0, 5430000);
    const std::string historyAccuracy = std::to_string(Stats().GetTotalAccuracyPercent(0)) + "%";
    const std::string historySpeed = std::to_string(Stats().GetTotalWpm(0));
    ASSERT_NE(historySpeed, "0");
    const struct {
        const char* style;
        std::string accuracy;
        std::string speed;
    } cases[] = {
        {"", historyAccuracy, historySpeed},
        {", accuracy = 96", historyAccuracy, historySpeed},
        {", accuracy = 96, AWPM = -1", historyAccuracy, historySpeed},
        {", accuracy = 96, AWPM = 41", "96%", "41"},
        {", accuracy = 96.9, AWPM = 41.7", "96%", "41"},
        {", AWPM = 0", "-1%", "0"},
    };
    for (const auto& c : cases) {
        SelectCertificate* dialog = MakeDialog(c.style);
        ASSERT_NE(dialog, nullptr);
        std::unique_ptr<PrintCertificate> window = dialog->MakePrintWindow();
        window->FillPage();
        EXPECT_EQ(Text(window.get(), "accuracy"), c.accuracy) << c.style;
        EXPECT_EQ(Text(window.get(), "wpm"), c.speed) << c.style;
        EXPECT_EQ(Text(window.get(), "date"), "3/7/2026");
    }
}

// Practice time is kept in milliseconds: hours and zero-padded minutes.
TEST(CertificateTimeTest, PracticeTimeIsHoursAndMinutes)
{
    const struct {
        int32_t ms;
        const char* text;
    } cases[] = {
        {0, "0:00"},       {29999, "0:00"},       {59999, "0:00"},   {60000, "0:01"},
        {5430000, "1:30"}, {3599999, "0:59"},     {3600000, "1:00"}, {36000000 + 65 * 60000, "11:05"},
        {-5, "0:00"},      {INT32_MAX, "596:31"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str(PrintCertificate::FormatPracticeTime(c.ms)), c.text) << c.ms;
}

// The name typed by the player is text, whatever mark-up it looks like; the
// typing time is written on a certificate of completion only.
TEST_F(CertificateTest, NameIsEscapedAndTimeOnlyOnCompletion)
{
    SetPlayer(false, 0);
    Profile().SetName("<b>Zo\xEB\"");
    Stats().AddPracticeTime(0, 5430000);
    for (const bool completion : {false, true}) {
        SelectCertificate* dialog = MakeDialog(", accuracy = 96, AWPM = 41");
        ASSERT_NE(dialog, nullptr);
        dialog->SetIsCompletion(completion);
        std::unique_ptr<PrintCertificate> window = dialog->MakePrintWindow();
        window->FillPage();
        // "<" and the Latin-1 letter as the text engine shows them as text.
        EXPECT_EQ(Text(window.get(), "awarded_to"), "\\<b>Zo\xC3\xAB\"");
        EXPECT_EQ(Text(window.get(), "typing_time"), completion ? "1:30" : "") << completion;
    }
}

// --- Backgrounds --------------------------------------------------------------

TEST(CertificateBackgroundTest, BareNameInTheFlagsFolder)
{
    const struct {
        const char* file;
        CertificateFlags flags;
        const char* path;
    } cases[] = {
        {"images/certificates/accomplishment/en/wpm/boy.png.",
         {true, true, true},
         "images/certificates/completion/en/wpm/boy"},
        {"images/certificates/accomplishment/en/wpm/boy.png.",
         {false, false, false},
         "images/certificates/accomplishment/es/kpm/boy"},
        {"girl.png.mask", {true, false, true}, "images/certificates/completion/es/wpm/girl"},
        {"a.b/c/teen", {false, true, false}, "images/certificates/accomplishment/en/kpm/teen"},
        {"", {false, true, true}, "images/certificates/accomplishment/en/wpm/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str(PrintCertificate::BackgroundFor(c.file, c.flags)), c.path) << c.file;
}

// Every design, for every language, mode and kind, shows the picture of its
// folder, and each of the 40 loads. The pages here start from small pictures
// of the designs' names, so that only the 40 are read.
TEST_F(CertificateTest, FlagsAndPlayersChooseTheFolder)
{
    for (const char* design : kDesigns) {
        const std::string picture = std::string("small/") + design + ".png";
        screen.rig.AddPicture(picture, 2, 2, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu});
        screen.Write(std::string("scripts/") + design + "cert.lua",
                     "PrintCertificate{ name = 'PrintCertificate', x = 0, y = 0, w = 1024, h = 768,\n"
                     "  Bitmap{ name = 'printcert_background', image = '" +
                         picture + "', x = 0, y = 0 } }()\n");
    }
    for (const bool spanish : {false, true}) {
        for (const int mode : {0, 1}) {
            for (const bool completion : {false, true}) {
                SetPlayer(spanish, mode);
                SelectCertificate* dialog = MakeDialog(", accuracy = 90, AWPM = 30");
                ASSERT_NE(dialog, nullptr);
                dialog->SetIsCompletion(completion);
                EXPECT_EQ(GetCertificateFlags().english, !spanish);
                EXPECT_EQ(GetCertificateFlags().standard, mode == 0);
                const std::string folder = std::string("images/certificates/") +
                                           (completion ? "completion/" : "accomplishment/") +
                                           (spanish ? "es/" : "en/") + (mode == 0 ? "wpm/" : "kpm/");
                for (int design = 0; design < SelectCertificate::kDesignCount; ++design) {
                    Press(dialog, SelectCertificate::GetRadioName(design));
                    std::unique_ptr<PrintCertificate> window = dialog->MakePrintWindow();
                    window->FillPage();
                    EXPECT_EQ(Background(window.get()), folder + kDesigns[design] + ".png.");
                    auto* image = static_cast<TImage*>(window->FindChild("printcert_background", -1));
                    ASSERT_NE(image->GetTexture(), nullptr);
                    EXPECT_EQ(image->GetTexture()->GetWidth(), 1024u);
                    EXPECT_EQ(image->GetTexture()->GetHeight(), 768u);
                }
            }
        }
    }
}

// --- Spanish room -------------------------------------------------------------

TEST_F(CertificateTest, SpanishMovesTheResultsPerDesign)
{
    const struct {
        int design;
        int resultsDx;
        int timeDx;
        int timeDy;
    } cases[] = {
        {0, 100, -76, 70}, {1, 0, -200, 70}, {2, 0, 125, 0}, {3, 0, 0, 0}, {4, 0, -20, 0},
    };
    for (const auto& c : cases) {
        TRect english[3];
        TRect spanish[3];
        for (const bool isSpanish : {false, true}) {
            SetPlayer(isSpanish, 0);
            SelectCertificate* dialog = MakeDialog();
            ASSERT_NE(dialog, nullptr);
            Press(dialog, SelectCertificate::GetRadioName(c.design));
            std::unique_ptr<PrintCertificate> window = dialog->MakePrintWindow();
            TRect* rects = isSpanish ? spanish : english;
            int i = 0;
            for (const char* name : {"accuracy", "wpm", "typing_time"}) {
                TWindow* field = window->FindChild(name, -1);
                ASSERT_NE(field, nullptr) << name;
                rects[i++] = field->GetRect();
            }
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(spanish[i].left - english[i].left, c.resultsDx) << kDesigns[c.design];
            EXPECT_EQ(spanish[i].top, english[i].top) << kDesigns[c.design];
        }
        EXPECT_EQ(spanish[2].left - english[2].left, c.timeDx) << kDesigns[c.design];
        EXPECT_EQ(spanish[2].top - english[2].top, c.timeDy) << kDesigns[c.design];
    }
}

// --- Faults of a design script -------------------------------------------------

// Controls that are missing or of another kind are left out; a picture that
// does not load leaves the script's; a script without a page prints nothing.
TEST_F(CertificateTest, MissingControlsPageOrPictureAreSkipped)
{
    SetPlayer(true, 0);
    screen.Write("scripts/professionalcert.lua", R"(
PrintCertificate{ name = 'PrintCertificate', x = 0, y = 0, w = 1024, h = 768,
  Bitmap{ name = 'printcert_background', image = 'images/settings/choice.png', x = 0, y = 0 },
  RWindow{ name = 'accuracy', x = 10, y = 10, w = 20, h = 20 },
  Text{ name = 'wpm', label = '', x = 40, y = 10, w = 80, h = 20, font = { '__DEFAULT', 12, Color(0, 0, 0) } },
}()
)");
    SelectCertificate* dialog = MakeDialog(", accuracy = 96, AWPM = 41");
    ASSERT_NE(dialog, nullptr);
    dialog->SetIsCompletion(true);
    std::unique_ptr<PrintCertificate> window = dialog->MakePrintWindow();
    // "accuracy" is no text: nothing moves for Spanish.
    EXPECT_EQ(window->FindChild("wpm", -1)->GetRect().left, 40);
    screen.rig.log.Clear();
    window->FillPage();
    EXPECT_EQ(Text(window.get(), "wpm"), "41");
    EXPECT_EQ(Background(window.get()), "images/settings/choice.png.");
    EXPECT_TRUE(screen.rig.log.Has("images/certificates/completion/es/wpm/choice"));
    window.reset();

    dialog->BtnOkPressed();
    EXPECT_EQ(PdfCount(), 1) << "a page with missing controls still prints";

    screen.Write("scripts/professionalcert.lua", "Window{ name = 'elsewhere', x = 0, y = 0, w = 10, h = 10 }()\n");
    dialog->BtnOkPressed();
    EXPECT_EQ(PdfCount(), 1) << "no page, no job";
    EXPECT_EQ(Pointer(), "arrow");
    // Nothing of the page left behind: the print window is gone with it.
    EXPECT_EQ(screen.Lua("MoveWindow('wpm', 5, 5) return 'called'"), "called");
}

// --- Printing -------------------------------------------------------------------

// One landscape page titled by the string table, the picture's shape kept, the
// page as the golden frame shows it; the queued alert; the pointer back.
TEST_F(CertificateTest, PrintsOneLandscapePage)
{
    ASSERT_TRUE(print_test::HasTool("pdfinfo"));
    ASSERT_TRUE(print_test::HasTool("qpdf"));
    SetPlayer(false, 0);
    Profile().SetName("Ana Ruiz");
    SelectCertificate* dialog = MakeDialog(", accuracy = 96, AWPM = 41");
    ASSERT_NE(dialog, nullptr);
    dialog->SetIsCompletion(false);
    const platform::Surface golden = DrawPage(dialog);
    EXPECT_TRUE(raster_test::MatchesGolden(golden, "certificate_professional_en", "screens"));

    screen.Lua("gCommandQueue = {}");
    dialog->BtnOkPressed();
    EXPECT_EQ(Pointer(), "arrow");
    EXPECT_EQ(screen.Lua("return table.getn(gCommandQueue)"), "1");
    // The page went to the printer: the queued command says what it does and
    // opens the alert that closes itself.
    EXPECT_EQ(screen.Lua("local open, say = DoModal, DebugOut "
                         "DoModal = function(s) gOpened = s end DebugOut = function(s) gSaid = s end "
                         "gCommandQueue[1]() DoModal, DebugOut = open, say return gSaid .. '|' .. gOpened"),
              "Printing Certificate...|scripts/print_alert2.lua");
    ASSERT_EQ(PdfCount(), 1);
    const std::string info = print_test::RunCommand("pdfinfo '" + Pdf() + "'").output;
    EXPECT_EQ(print_test::InfoField(info, "Pages"), "1");
    EXPECT_EQ(print_test::InfoField(info, "Title"), "Tolva certificate");
    EXPECT_EQ(print_test::InfoField(info, "Page size"), "792 x 612 pts (letter)");
    EXPECT_EQ(print_test::RunCommand("qpdf --check '" + Pdf() + "' >/dev/null 2>&1").status, 0);
    // Equal resolutions across and down: the shape is kept.
    const std::string list = print_test::RunCommand("pdfimages -list '" + Pdf() + "'").output;
    int page = 0, number = 0, width = 0, height = 0, xppi = 0, yppi = 0;
    char type[16] = "";
    bool found = false;
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        char rest[256] = "";
        if (std::sscanf(line.c_str(), "%d %d %15s %d %d %255[^\n]", &page, &number, type, &width, &height, rest) == 6 &&
            std::string(type) == "image") {
            std::istringstream fields(rest);
            std::vector<std::string> words;
            for (std::string word; fields >> word;)
                words.push_back(word);
            ASSERT_GE(words.size(), 8u);
            xppi = std::atoi(words[words.size() - 4].c_str());
            yppi = std::atoi(words[words.size() - 3].c_str());
            found = true;
        }
    }
    ASSERT_TRUE(found) << list;
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(xppi, yppi) << list;

    // The page at 50 dpi against the golden frame scaled: 525 x 394 from the
    // margin (12.5). The viewer resamples edges and thin lines its own way,
    // so cells of 5 x 5 page pixels are compared by their mean colour, and a
    // few cells on lines may stray; another page would differ almost
    // everywhere.
    const auto pages = print_test::RenderPages(Pdf(), 50, screen.assets / "cert");
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].width, 550);
    constexpr double kScale = 1024.0 / 525.0;
    int compared = 0;
    int off = 0;
    for (int top = 13; top + 5 <= 12 + 393; top += 5) {
        for (int left = 13; left + 5 <= 12 + 525; left += 5) {
            int page[3] = {0, 0, 0};
            for (int y = top; y < top + 5; ++y)
                for (int x = left; x < left + 5; ++x)
                    for (int c = 0; c < 3; ++c)
                        page[c] += (pages[0].At(x, y) >> (8 * c)) & 0xFF;
            int picture[3] = {0, 0, 0};
            int n = 0;
            for (int y = static_cast<int>((top - 12.5) * kScale); y < static_cast<int>((top + 5 - 12.5) * kScale); ++y)
                for (int x = static_cast<int>((left - 12.5) * kScale); x < static_cast<int>((left + 5 - 12.5) * kScale);
                     ++x, ++n)
                    for (int c = 0; c < 3; ++c)
                        picture[c] += (golden.Pixel(std::min(x, 1023), std::min(y, 767)) >> (8 * c)) & 0xFF;
            bool near = n > 0;
            for (int c = 0; c < 3 && near; ++c)
                near = std::abs(page[c] / 25 - picture[c] / n) <= 32;
            off += !near;
            ++compared;
        }
    }
    EXPECT_LT(off * 100, compared * 5) << off << " of " << compared << " cells differ";
    // White outside the picture.
    EXPECT_TRUE(print_test::Near(pages[0].At(530, 415), print_test::kWhite));
}

// No printer: nothing is written, the window is gone, the pointer is back,
// and instead of the alert that the page is on its way the user is told
// that nothing was printed and why; MoveWindow then reaches nothing.
TEST_F(CertificateTest, NoPrinterPrintsNothing)
{
    SetPlayer(false, 0);
    screen.Write("blocked", "a file where the folder would be");
    platform::FolderPrinter refusing(screen.assets / "blocked/printed", platform::LetterPaper(), nullptr);
    SelectCertificate* dialog = MakeDialog(", accuracy = 96, AWPM = 41");
    ASSERT_NE(dialog, nullptr);
    dialog->SetPrintBackend(&refusing);
    screen.Lua("gCommandQueue = {}");
    dialog->BtnOkPressed();
    EXPECT_EQ(PdfCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(screen.assets / "blocked/printed"));
    EXPECT_EQ(Pointer(), "arrow");
    EXPECT_EQ(screen.Lua("return table.getn(gCommandQueue)"), "1");
    EXPECT_EQ(screen.Lua("DisplayDialog = function(t) gShown = t[1] .. ' ' .. t.title .. '/' .. t.body end "
                         "gCommandQueue[1]() return gShown"),
              "scripts/error.lua print_failed_title/print_failed_no_printer");
    screen.rig.log.Clear();
    EXPECT_EQ(screen.Lua("MoveWindow('wpm', 5, 5) return 'called'"), "called");
    EXPECT_TRUE(screen.rig.log.Has("Lua function MoveWindow called after its object was destroyed"));
}

// --- Golden pages -----------------------------------------------------------------

// Each design in English (accomplishment, words per minute) and the
// professional design in Spanish, ten-key, of completion.
TEST_F(CertificateTest, PagesOfEachDesign)
{
    Profile().SetName("Ana Ruiz");
    Stats().AddPracticeTime(1, 5430000);
    for (int design = 0; design < SelectCertificate::kDesignCount; ++design) {
        SetPlayer(false, 0);
        SelectCertificate* dialog = MakeDialog(", accuracy = 96, AWPM = 41");
        ASSERT_NE(dialog, nullptr);
        dialog->SetIsCompletion(false);
        Press(dialog, SelectCertificate::GetRadioName(design));
        EXPECT_TRUE(raster_test::MatchesGolden(DrawPage(dialog), std::string("certificate_") + kDesigns[design] + "_en",
                                               "screens"));
    }
    SetPlayer(true, 1);
    SelectCertificate* dialog = MakeDialog(", accuracy = 97, AWPM = 152");
    ASSERT_NE(dialog, nullptr);
    dialog->SetIsCompletion(true);
    EXPECT_TRUE(raster_test::MatchesGolden(DrawPage(dialog), "certificate_professional_es_kpm_completion", "screens"));
}

}  // namespace
