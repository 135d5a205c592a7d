// Step 5 of the walk: the reports. From the classroom: the summary, the key
// report (a key pointed at, the capitals shown), the progress graph (a bar
// pointed at), each printed through the test print backend and the PDF it
// made checked (its pages, orientation, title and that it is not blank); then
// from the course map a certificate of the player's level, printed on a
// landscape page. Back to the classroom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "tests/e2e/screens.h"
#include "tests/e2e/walk.h"
#include "tests/e2e/walk_print.h"

namespace e2e {

namespace {

namespace fs = std::filesystem;

// The reports screen: a hub page with a band 120 high (as the classroom's)
// and four tabs under it, the report shown gold; the report's area below.
enum ReportTab { kSummaryTab = 0, kKeysTab = 1, kCourseTab = 2, kProgressTab = 3 };
constexpr int kTabX[] = {181, 401, 621, 842};
constexpr int kTabY = 159;
constexpr Point kReportsBack{212, 731};
constexpr Point kReportsPrint{812, 731};
constexpr Rect kReportArea{82, 194, 861, 500};

bool IsGold(uint32_t p)
{
    const int r = static_cast<int>(p >> 16);
    const int g = static_cast<int>((p >> 8) & 0xFF);
    const int b = static_cast<int>(p & 0xFF);
    return r > 0xE8 && g > 0xC0 && g < 0xE4 && b < 0x80;
}
bool IsReports(const Image& screen, int tab)
{
    if (!IsHubPage(screen, 120))
        return false;
    for (int t = 0; t < 4; ++t) {
        if (IsGold(screen.At(kTabX[t] - 90, 170)) != (t == tab))
            return false;
    }
    return true;
}

// The summary: the player's name and dates right of the speech bubble.
constexpr Rect kSummaryTitle{530, 220, 400, 44};
constexpr Rect kSummaryFigures{110, 540, 800, 60};
// The key report: the keyboard, and the box that tells about the key pointed at.
constexpr Point kKeyF{402, 376};
constexpr Point kKeyLeftShift{200, 424};
constexpr Rect kKeyboard{142, 250, 736, 252};
constexpr Rect kKeyAbout{104, 562, 816, 116};
// The progress graph, and the box that tells about the bar pointed at.
constexpr Rect kGraph{94, 206, 566, 476};
constexpr Rect kBarAbout{674, 206, 256, 212};
// The course map's certificate button of the first level.
constexpr Point kFirstCertificate{838, 274};
constexpr Rect kCertificateButton{742, 252, 192, 44};

// The certificate choice: its panel, the designs' buttons and OK.
constexpr Rect kCertificatePanel{92, 159, 840, 450};
constexpr Point kTeenDesign{512, 495};
constexpr Point kCertificateOk{422, 561};
bool ShowsCertificateChoice(const Image& screen)
{
    return Near(screen.At(94, 300), kHubBand, 8) && Near(screen.At(930, 300), kHubBand, 8) &&
           Near(screen.At(120, 200), kHubCream, 6);
}

// The print alert, a dialog panel in the middle of the screen.
bool ShowsPrintAlert(const Image& screen)
{
    return Near(screen.At(253, 400), kHubBand, 8) && Near(screen.At(512, 280), kHubCream, 4) &&
           Near(screen.At(300, 490), kHubCream, 4);
}

int InkOf(const Image& image)
{
    return image.Count([](uint32_t p) { return Near(p, kHubInk, 70); });
}

std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

std::string Quoted(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What pdfinfo says of a PDF: "Pages", "Title", "Page size" and the rest.
std::map<std::string, std::string> PdfInfo(const std::string& path)
{
    std::map<std::string, std::string> info;
    const std::string text = Run("pdfinfo " + Quoted(path) + " 2>/dev/null");
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const size_t value = line.find_first_not_of(' ', colon + 1);
            info[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
        }
        start = end + 1;
    }
    return info;
}

// The share of a page that is not white, rendered small in grey by pdftoppm.
double PageInk(const std::string& path, int page)
{
    const std::string p = std::to_string(page);
    const std::string pgm = Run("pdftoppm -r 24 -gray -f " + p + " -l " + p + " " + Quoted(path) + " 2>/dev/null");
    // "P5 <w> <h> 255\n" then the bytes.
    int w = 0;
    int h = 0;
    int max = 0;
    int used = 0;
    if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &w, &h, &max, &used) != 3 || w <= 0 || h <= 0)
        return -1;
    const size_t first = static_cast<size_t>(used) + 1;
    if (pgm.size() < first + static_cast<size_t>(w) * h)
        return -1;
    int inked = 0;
    for (size_t i = first; i < first + static_cast<size_t>(w) * h; ++i)
        inked += static_cast<unsigned char>(pgm[i]) < 200 ? 1 : 0;
    return static_cast<double>(inked) / (static_cast<double>(w) * h);
}

bool HavePoppler()
{
    return Run("pdfinfo -v 2>&1").find("pdfinfo") != std::string::npos &&
           Run("pdftoppm -v 2>&1").find("pdftoppm") != std::string::npos;
}

// The next document the print folder gets, as the folder printer numbers them.
std::string NextPrintFile(Walk& walk)
{
    char name[32];
    std::snprintf(name, sizeof name, "%04d.pdf", static_cast<int>(walk.printed.size()) + 1);
    return name;
}

bool OpenTab(Walk& walk, int tab)
{
    Desktop& desktop = walk.desktop;
    const Image before = desktop.Grab(kReportArea);
    desktop.Click(kTabX[tab], kTabY);
    // Off the tab, so that it shows as chosen rather than pointed at.
    desktop.MoveTo(1010, 300);
    // The tab chosen, and its report in place of the one before.
    const bool shown = desktop.WaitForScreen(kWholeScreen, [tab](const Image& s) { return IsReports(s, tab); }) &&
                       desktop.WaitForChange(kReportArea, before, kPatience, 0.05);
    return shown;
}

}  // namespace

// Print pressed (or the certificate's OK): the alert shows, the document
// arrives in the print folder, the alert goes. Then the PDF is looked at.
void CheckPrint(Walk& walk, const PrintedDocument& expected, const std::string& name)
{
    Desktop& desktop = walk.desktop;
    const std::string file = NextPrintFile(walk);
    const std::string path = desktop.PrintFolder() + "/" + file;
    EXPECT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsPrintAlert))
        << name << ": no print alert: " << desktop.Problem();
    walk.Shot(name + "-alert");
    ASSERT_TRUE(desktop.WaitForFile(path)) << name << ": nothing printed: " << desktop.Problem();
    walk.printed.push_back(file);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return !ShowsPrintAlert(s); }))
        << name << ": the print alert stays: " << desktop.Problem();
    if (!HavePoppler()) {
        walk.notes.push_back("no pdfinfo or pdftoppm (poppler-utils): " + file + " not looked into");
        return;
    }
    // The document is whole once pdfinfo reads it.
    std::map<std::string, std::string> info;
    EXPECT_TRUE(desktop.WaitFor("a readable PDF", [&] { return !(info = PdfInfo(path))["Pages"].empty(); })) << name;
    EXPECT_EQ(info["Pages"], std::to_string(expected.pages)) << name;
    // A document's name holds 31 characters at most.
    EXPECT_EQ(info["Title"], expected.title.substr(0, 31)) << name;
    double width = 0;
    double height = 0;
    EXPECT_EQ(std::sscanf(info["Page size"].c_str(), "%lf x %lf", &width, &height), 2) << info["Page size"];
    EXPECT_EQ(width > height, expected.landscape) << name << ": page size " << info["Page size"];
    for (int page = 1; page <= expected.pages; ++page) {
        const double ink = PageInk(path, page);
        EXPECT_GT(ink, 0.01) << name << ": page " << page << " is blank";
        EXPECT_LT(ink, 0.9) << name << ": page " << page << " is dark all over";
    }
    // A small picture of the first page beside the screenshots.
    const std::string picture = desktop.OutputFolder() + "/shots/" + walk.language + "-" + name + "-page";
    Run("pdftoppm -r 30 -f 1 -l 1 -png -singlefile " + Quoted(path) + " " + Quoted(picture));
}

void PrintCertificate(Walk& walk, const std::string& name)
{
    Desktop& desktop = walk.desktop;
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsCertificateChoice))
        << name << ": no certificate choice: " << desktop.Problem();
    desktop.Click(kTeenDesign.x, kTeenDesign.y);
    desktop.WaitForStill(kCertificatePanel, 200ms, 5s);
    walk.Shot(name + "-choice");
    desktop.Click(kCertificateOk.x, kCertificateOk.y);
    CheckPrint(walk, {1, true, walk.Say("Tolva certificate", "Certificado de Tolva")}, name);
}

void Reports(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();

    // The summary comes first.
    desktop.Click(kClassroomReports.x, kClassroomReports.y);
    desktop.MoveTo(1010, 300);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return IsReports(s, kSummaryTab); }))
        << "no reports screen: " << desktop.Problem();
    EXPECT_TRUE(desktop.WaitForScreen(kSummaryTitle, [](const Image& title) { return InkOf(title) > 100; }))
        << "the summary names nobody";
    EXPECT_TRUE(desktop.WaitForScreen(kSummaryFigures, [](const Image& figures) { return InkOf(figures) > 200; }))
        << "the summary shows no figures";
    desktop.WaitForStill(kReportArea, 300ms, 10s);
    walk.Shot("summary");
    desktop.Click(kReportsPrint.x, kReportsPrint.y);
    CheckPrint(walk,
               {3, false,
                walk.Say("Typing summary", "Resumen de mecanograf\xC3\xAD"
                                           "a")},
               "summary-print");
    if (::testing::Test::HasFatalFailure())
        return;

    // The key report: a key pointed at is described; a Shift key shows the
    // capitals.
    ASSERT_TRUE(OpenTab(walk, kKeysTab)) << "no key report: " << desktop.Problem();
    const Image before = desktop.Grab(kKeyAbout);
    desktop.MoveTo(kKeyF.x, kKeyF.y);
    EXPECT_TRUE(desktop.WaitForChange(kKeyAbout, before)) << "pointing at f tells nothing";
    desktop.WaitForStill(kKeyAbout, 200ms, 5s);
    walk.Shot("keys");
    const Image lower = desktop.Grab(kKeyboard);
    desktop.Click(kKeyLeftShift.x, kKeyLeftShift.y);
    EXPECT_TRUE(desktop.WaitForChange(kKeyboard, lower)) << "Shift does not show the capitals";
    desktop.MoveTo(1010, 300);
    desktop.WaitForStill(kKeyboard, 200ms, 5s);
    walk.Shot("keys-capitals");
    desktop.Click(kReportsPrint.x, kReportsPrint.y);
    CheckPrint(walk, {1, false, walk.Say("Key proficiency report", "Informe de dominio de las teclas")}, "keys-print");
    if (::testing::Test::HasFatalFailure())
        return;

    // The progress graph: a bar for every lesson; one pointed at is described.
    ASSERT_TRUE(OpenTab(walk, kProgressTab)) << "no progress graph: " << desktop.Problem();
    const Image about = desktop.Grab(kBarAbout);
    // The first bar, a column of the graph in a bar's blue, pointed at.
    const Image graph = desktop.Grab(kGraph);
    const int barY = kGraph.h - 110;
    int bar = -1;
    for (int x = 50; x < kGraph.w - 10 && bar < 0; ++x) {
        const uint32_t p = graph.At(x, barY);
        bar = (p & 0xFF) > ((p >> 16) & 0xFF) + 60 ? x : -1;
    }
    EXPECT_GE(bar, 0) << "the graph shows no bar";
    desktop.MoveTo(kGraph.x + std::max(bar, 50) + 6, kGraph.y + barY);
    EXPECT_TRUE(desktop.WaitForChange(kBarAbout, about)) << "no bar tells about its lesson";
    desktop.WaitForStill(kBarAbout, 200ms, 5s);
    walk.Shot("progress");
    desktop.Click(kReportsPrint.x, kReportsPrint.y);
    CheckPrint(walk, {1, false, walk.Say("Progress report", "Informe de progreso")}, "progress-print");
    if (::testing::Test::HasFatalFailure())
        return;

    // The course map: the certificate of the player's level.
    ASSERT_TRUE(OpenTab(walk, kCourseTab)) << "no course map: " << desktop.Problem();
    desktop.WaitForStill(kReportArea, 300ms, 10s);
    walk.Shot("course-map");
    // The button of the level reached shows where the stars are; at the
    // beginner's level none does.
    const int buttonInk = desktop.Grab(kCertificateButton).Count([](uint32_t p) { return !Near(p, kHubCream, 10); });
    if (buttonInk < kCertificateButton.w * kCertificateButton.h / 2) {
        walk.notes.push_back("Reports: the course map offers no certificate at the player's level");
    } else {
        desktop.Click(kFirstCertificate.x, kFirstCertificate.y);
        PrintCertificate(walk, "certificate");
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE(IsReports(desktop.Grab(), kCourseTab)) << "the certificate does not return to the course map";
    }
    walk.stats["printed documents"] = std::to_string(walk.printed.size());

    desktop.Click(kReportsBack.x, kReportsBack.y);
    desktop.MoveTo(1010, 300);
    ASSERT_TRUE(desktop.WaitForScreen(
        kWholeScreen, [](const Image& s) { return IsClassroom(s) && !IsGold(s.At(kTabX[0] - 90, 170)); }))
        << "Back does not lead to the classroom: " << desktop.Problem();
}

}  // namespace e2e
