/*
 * Prints the long summary page by page and builds the paragraphs it shows. PrintLongSummary opens
 * one print job, then for each page runs its print script, fills the page's graph and text, sets
 * the footer and prints the window tree. Each paragraph is a string-table template whose tags
 * ReplaceTags fills in one pass, and its wording is drawn at random from three variants, so two
 * prints can read differently. The key paragraph is laid out only once, rendered to a texture for
 * page 3's picture box, and continued on repeated page-4 layouts by moving the layout's first line
 * forward by the count CountFittingLines returns.
 */
#include "screens/app/reports/long_summary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "render/texture.h"
#include "screens/app/bar_graph.h"
#include "screens/app/print_job.h"
#include "screens/app/report_summary.h"
#include "screens/app/reports/report_graphs.h"
#include "screens/app/window_printing.h"
#include "screens/lesson/keyboard/key_proficiency_keyboard.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/image.h"
#include "ui/text.h"
#include "ui/text_layout.h"
#include "ui/text_markup.h"

namespace {

// Falls back to TStringTable::kMissing when there is no platform or no string table, so callers
// always get a string back; a1 is handed on to the table with the label.
TSharedString GetString(const char* label, const TSharedString& a1 = TSharedString())
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    return table != nullptr ? table->GetString(label, a1) : TSharedString(TStringTable::kMissing);
}

// The text is passed by its length rather than as a C string, and escaped so that user text cannot
// be read as mark-up.
TSharedString Escaped(const TSharedString& text)
{
    return EscapeMarkup(std::string_view(text.CStr(), static_cast<size_t>(text.Length())));
}

TSharedString Number(int value)
{
    return TSharedString::Format("%i", value);
}

// One of a template's three wordings: 1, 2 or 3.
int DrawVariant()
{
    // Random() % 3 gives 0 to 2, and adding 1 gives 1 to 3; for example a draw of 7 gives 7 % 3 =
    // 1, so variant 2. Without a platform the variant is always 1.
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr ? static_cast<int>(platform->Random() % 3) + 1 : 1;
}

CTolvaDoc* CurrentDocument()
{
    // Null when no application state exists; every caller checks for null before it uses the
    // document.
    CAppState* app = CAppState::GetExisting();
    return app != nullptr ? app->GetDocument() : nullptr;
}

VBarGraph* CastToBarGraph(TWindow* window)
{
    // IsKindOf is checked before the static_cast, so a window of another class gives null instead
    // of a wrongly typed pointer.
    return window != nullptr && window->IsKindOf(VBarGraph::GetClassId()) ? static_cast<VBarGraph*>(window) : nullptr;
}

TImage* CastToImage(TWindow* window)
{
    return window != nullptr && window->IsKindOf(TImage::GetClassId()) ? static_cast<TImage*>(window) : nullptr;
}

void SetText(TWindow* root, const char* name, const TSharedString& text)
{
    // root must not be null, because FindChild is called on it; a child that is missing or is not
    // a text is skipped without notice.
    if (TText* window = CastToText(root->FindChild(name, -1)))
        window->SetText(text);
}

// The labels of the error kinds 1 to 15.
constexpr const char* kErrorKindLabels[] = {
    "IDS_PROG_ERR_MIRROR", "IDS_PROG_ERR_DOUB",  "IDS_PROG_ERR_DROP",  "IDS_PROG_ERR_FING",  "IDS_PROG_ERR_HAND",
    "IDS_PROG_ERR_NUMB",   "IDS_PROG_ERR_SYMB",  "IDS_PROG_ERR_OVERL", "IDS_PROG_ERR_RECOV", "IDS_PROG_ERR_SHIFT",
    "IDS_PROG_ERR_SUBST",  "IDS_PROG_ERR_TRANS", "IDS_PROG_ERR_ROW",   "IDS_PROG_ERR_COL",   "IDS_PROG_ERR_DATA",
};

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

namespace long_summary {

TSharedString PageScript(int kind)
{
    // For example, kind 3 gives "scripts/reportsummarylong3_print.lua"; the kind is not
    // range-checked.
    return TSharedString::Format("scripts/reportsummarylong%i_print.lua", kind);
}

TSharedString PageRoot(int kind)
{
    // This is the name of the root window that the script of the same kind is expected to build,
    // and it is looked up after the script runs.
    return TSharedString::Format("reportsummarylong%i_print", kind);
}

TSharedString ReplaceTags(const TSharedString& text, const TTags& tags)
{
    const std::string_view source(text.CStr(), static_cast<size_t>(text.Length()));
    std::string out;
    // The 64 bytes are only slack for values longer than their tags; the string still grows past
    // it when needed.
    out.reserve(source.size() + 64);
    size_t i = 0;
    while (i < source.size()) {
        bool replaced = false;
        // Tags are tried only where a '<' stands, and in list order, so the first listed match
        // wins. For example, "Goal <goal>." with {"<goal>", "40"} gives "Goal 40.".
        if (source[i] == '<') {
            for (const auto& [tag, value] : tags) {
                const size_t length = std::strlen(tag);
                // compare reads only the characters left in the source, so a tag cut short at the
                // end, such as a trailing "<go", compares unequal and stays as literal text.
                if (source.compare(i, length, tag) == 0) {
                    out.append(value.CStr(), static_cast<size_t>(value.Length()));
                    // The scan jumps past the tag, so the inserted value is never scanned for tags
                    // again.
                    i += length;
                    replaced = true;
                    break;
                }
            }
        }
        // Every character that starts no tag, including a '<' that matches nothing, is copied as
        // it stands.
        if (!replaced)
            out += source[i++];
    }
    return TSharedString(out.data(), static_cast<int>(out.size()));
}

int CountFittingLines(const TTextLayout& layout, int first, int height)
{
    const std::vector<TTextLine>& lines = layout.GetLines();
    // A negative first is treated as 0; a first at or past the end leaves the loop empty, so the
    // result is 0.
    if (first < 0)
        first = 0;
    // Heights are summed in 64 bits so that a long run of lines cannot overflow. Counting stops at
    // the first line that would go past the height, and a line that fills the box exactly still
    // counts. For example, lines of 20 pixels in a box 50 high: totals 20 and 40 fit, 60 does not,
    // so the result is 2.
    int64_t used = 0;
    int count = 0;
    for (size_t i = static_cast<size_t>(first); i < lines.size(); ++i) {
        used += lines[i].height;
        if (used > height)
            break;
        ++count;
    }
    return count;
}

int GetGoalPercent(int adjustedSpeed, int goalSpeed)
{
    if (goalSpeed <= 0)
        return 100;
    // The product is taken in 64 bits so that speed * 100 cannot overflow an int, and the division
    // truncates. For example, 45 against a goal of 60 gives 4500 / 60 = 75; 90 against 60 gives
    // 150.
    const int64_t percent = static_cast<int64_t>(adjustedSpeed) * 100 / goalSpeed;
    // The clamp keeps the 64-bit result within the int range before it is narrowed.
    return static_cast<int>(std::clamp<int64_t>(percent, INT32_MIN, INT32_MAX));
}

}  // namespace long_summary

using long_summary::ReplaceTags;

void FillSummaryBarGraph(VBarGraph* graph)
{
    CTolvaDoc* doc = CurrentDocument();
    if (graph == nullptr || doc == nullptr)
        return;
    const CUserStats& stats = doc->GetStats();
    const int mode = doc->GetProfile().GetMode();
    // The graph is cleared first so that a repeated fill does not pile up bars, and Rebuild runs
    // only after the group has been added.
    graph->Clear();
    const VBarGraph::TColumns columns = {
        {0,
         {static_cast<double>(stats.GetTotalAdjustedWpm(mode)), static_cast<double>(stats.GetTotalWpm(mode)),
          static_cast<double>(doc->GetProfile().GetGoalSpeed(mode))}},
    };
    graph->AddGroup(TSharedString(), columns, 0);
    graph->Rebuild();
}

// ---------------------------------------------------------------------------
// The paragraphs

void ReportSummary::GetTypingTime(int& hours, int& minutes) const
{
    // The page's rule: the printed figure is the one on the screen.
    const TTypingTime time = ::GetTypingTime(m_stats != nullptr ? m_stats->GetTotalPracticeTime(m_mode) : 0);
    // Without stats the practice time is taken as 0, so both outputs come from ::GetTypingTime(0).
    hours = time.hours;
    minutes = time.minutes;
}

TSharedString ReportSummary::GetLevelText() const
{
    const int level = m_profile != nullptr ? m_profile->GetLevel(m_mode) : 0;
    // Level 1 gives intermediate, level 2 advanced, and any other value, including the 0 used when
    // there is no profile, gives beginner.
    const char* label = "certificate_beginner";
    if (level == 1)
        label = "certificate_intermediate";
    else if (level == 2)
        label = "certificate_advanced";
    // The texts are UTF-8: only ASCII capitals are lowered.
    std::string text(GetString(label).CStr());
    // The text is copied from CStr, so it ends at the first NUL character.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return TSharedString(text.data(), static_cast<int>(text.size()));
}

bool ReportSummary::GetErrorKindTexts(int kind, TSharedString& name, TSharedString& problem, TSharedString& solution)
{
    // Kinds 1 to 15 map to entries 0 to 14; outside that range the function returns false and
    // leaves the three outputs unchanged.
    if (kind < 1 || kind > static_cast<int>(std::size(kErrorKindLabels)))
        return false;
    const std::string label = kErrorKindLabels[kind - 1];
    // The problem and solution labels are the name label plus "_PROB" or "_SOLU"; for example,
    // kind 3 gives "IDS_PROG_ERR_DROP", "IDS_PROG_ERR_DROP_PROB" and "IDS_PROG_ERR_DROP_SOLU".
    name = GetString(label.c_str());
    problem = GetString((label + "_PROB").c_str());
    solution = GetString((label + "_SOLU").c_str());
    return true;
}

TSharedString ReportSummary::BuildGoalParagraph() const
{
    if (m_profile == nullptr || m_stats == nullptr)
        return TSharedString();
    const int adjusted = m_stats->GetTotalAdjustedWpm(m_mode);
    const int goal = m_profile->GetGoalSpeed(m_mode);
    // The goal counts as met when the adjusted speed is at least the goal. For example, an unmet
    // goal with variant 2 picks "reports_summary_long_goal_working_2".
    const bool met = adjusted >= goal;
    const int variant = DrawVariant();
    const TSharedString label = TSharedString::Format(
        met ? "reports_summary_long_goal_met_%i" : "reports_summary_long_goal_working_%i", variant);
    int hours = 0;
    int minutes = 0;
    GetTypingTime(hours, minutes);
    // <initAdjust> is record 1's adjusted speed only when some record after the placeholder 0
    // exists; otherwise it is 0.
    const int last = m_stats->GetLastLessonStatIndex(m_mode);
    // Mode 0 uses the wpm abbreviations; any other mode uses the kpm ones.
    const bool tenKey = m_mode != 0;
    // Every tag is offered to whichever variant was drawn, and a tag the template does not contain
    // is simply unused. Only the name and the start date are escaped; the string-table values go
    // in as they are.
    return ReplaceTags(GetString(label.CStr()),
                       {
                           {"<name>", Escaped(m_profile->GetName())},
                           {"<goal>", Number(goal)},
                           {"<hours>", Number(hours)},
                           {"<min>", Number(minutes)},
                           {"<startDate>", Escaped(m_profile->GetRegisterDate())},
                           {"<initAdjust>", Number(last > 0 ? m_stats->GetLessonStatAdjustedWpm(1, m_mode) : 0)},
                           {"<curAdjust>", Number(adjusted)},
                           {"<curSpeed>", Number(m_stats->GetTotalWpm(m_mode))},
                           {"<acc>", Number(m_stats->GetTotalAccuracyPercent(m_mode))},
                           {"<adjust>", GetString(tenKey ? "reports_akpm" : "reports_awpm")},
                           {"<speed>", GetString(tenKey ? "reports_kpm" : "reports_wpm")},
                           {"<percent>", Number(long_summary::GetGoalPercent(adjusted, goal))},
                           {"<level>", GetLevelText()},
                       });
}

TSharedString ReportSummary::BuildProgressParagraph() const
{
    if (m_profile == nullptr || m_stats == nullptr)
        return TSharedString();
    const int variant = DrawVariant();
    const TSharedString label = TSharedString::Format("reports_summary_long_progress_%i", variant);
    // Record 0 is the placeholder a reset leaves: it is not counted.
    int quizzes = 0;
    int speedTests = 0;
    const int last = m_stats->GetLastLessonStatIndex(m_mode);
    // Records 1 to last are scanned: type 2 counts into speedTests, types 1, 3, 4 and 5 into
    // quizzes, and any other type into neither. With last at 0 both counts stay 0.
    for (int i = 1; i <= last; ++i) {
        switch (m_stats->GetLessonStatType(i, m_mode)) {
        case 2:
            ++speedTests;
            break;
        case 1:
        case 3:
        case 4:
        case 5:
            ++quizzes;
            break;
        default:
            break;
        }
    }
    int hours = 0;
    int minutes = 0;
    GetTypingTime(hours, minutes);
    return ReplaceTags(GetString(label.CStr()), {
                                                    {"<name>", Escaped(m_profile->GetName())},
                                                    {"<startDate>", Escaped(m_profile->GetRegisterDate())},
                                                    {"<hours>", Number(hours)},
                                                    {"<min>", Number(minutes)},
                                                    {"<level>", GetLevelText()},
                                                    {"<cntQuiz>", Number(quizzes)},
                                                    {"<cntSpTst>", Number(speedTests)},
                                                });
}

TSharedString ReportSummary::BuildKeyParagraph() const
{
    const TSharedString name = m_profile != nullptr ? Escaped(m_profile->GetName()) : TSharedString();
    // The problem groups are built fresh for each paragraph, and the top three kinds are taken;
    // any of the three may be null.
    KKeyboardProp keyboard;
    keyboard.BuildProblemGroups();
    KeyProblemGroup* groups[3] = {nullptr, nullptr, nullptr};
    keyboard.GetTopProblemKinds(&groups[0], &groups[1], &groups[2]);

    // The opening text needs only the name; without a profile the name is empty.
    std::string text = ReplaceTags(GetString("reports_summary_long_keyprof1"), {{"<name>", name}}).CStr();
    std::string keys;
    std::string sections;
    for (int i = 0; i < 3; ++i) {
        const KeyProblemGroup* group = groups[i];
        if (group == nullptr)
            continue;
        // A kind without texts (a weak row) has no section, but its keys
        // are listed with the others.
        if (!keys.empty())
            keys += ',';
        keys.append(group->keyList.CStr(), static_cast<size_t>(group->keyList.Length()));
        TSharedString kindName;
        TSharedString problem;
        TSharedString solution;
        if (!GetErrorKindTexts(group->kind, kindName, problem, solution))
            continue;
        // The digit comes from the slot and not from the number of sections written, so slot 2
        // always uses "reports_summary_long_keyprof5" and the "3" tags, even when slot 1 has no
        // section.
        const int digit = i + 1;
        const std::string problemTag = "<problem" + std::to_string(digit) + ">";
        const std::string keysTag = "<prob" + std::to_string(digit) + "keys>";
        const std::string descriptionTag = "<prob" + std::to_string(digit) + "desc>";
        const std::string solutionTag = "<prob" + std::to_string(digit) + "soln>";
        const std::string label = "reports_summary_long_keyprof" + std::to_string(digit + 2);
        // The kind name, problem and solution are string-table text and go in unescaped; only the
        // key list is escaped.
        const TSharedString section = ReplaceTags(GetString(label.c_str()),
                                                  {
                                                      {problemTag.c_str(), kindName},
                                                      {keysTag.c_str(), Escaped(group->keyList)},
                                                      {descriptionTag.c_str(), problem},
                                                      {solutionTag.c_str(), solution},
                                                  });
        // Each section is preceded by a blank line, so sections stay apart from one another.
        sections += "\n\n";
        sections.append(section.CStr(), static_cast<size_t>(section.Length()));
    }
    if (!keys.empty()) {
        const TSharedString list(keys.data(), static_cast<int>(keys.size()));
        // The joined list is escaped once as a whole, after the raw lists have been combined.
        text += ReplaceTags(GetString("reports_summary_long_keyprof2"), {{"<probKeys>", Escaped(list)}}).CStr();
    } else {
        // The page says that no key needs practice rather than stop short.
        text += GetString("reports_summary_long_keyprof_none").CStr();
    }
    // A blank line follows the key sentence even when no section comes after it.
    text += "\n\n";
    text += sections;
    return TSharedString(text.data(), static_cast<int>(text.size()));
}

// ---------------------------------------------------------------------------
// The document

std::shared_ptr<TTexture> ReportSummary::RenderLayoutToTexture(const TTextLayout& layout, int width, int height)
{
    // A zero or negative size gives null, and so does a texture that cannot be created.
    if (width <= 0 || height <= 0)
        return nullptr;
    std::shared_ptr<TTexture> texture = TTexture::Create(width, height, true);
    if (!texture)
        return nullptr;
    // Opaque white under the text, written directly: a box taller than the
    // display would only be filled where the display reaches.
    uint32_t* pixels = nullptr;
    int pitch = 0;
    // The pixel index is y * pitch + x on a 32-bit pointer, so the pitch is counted in pixels. If
    // Lock fails, the text is still drawn on the texture, which is then left unfilled.
    if (texture->Lock(pixels, pitch)) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * pitch + x] = 0xFFFFFFFFu;
        texture->Unlock();
    }
    TTextDrawParams params;
    // The layout draws across the whole texture at scale 1 with no padding, the same measure that
    // CountFittingLines sums line heights in.
    params.rect = TRect(0, 0, width, height);
    params.scale = 1.0f;
    params.padding = 0;
    params.opacity = 1.0f;
    params.target = texture;
    layout.Draw(params);
    return texture;
}

void ReportSummary::PrintLongSummary()
{
    const TSharedString player = m_profile != nullptr ? m_profile->GetName() : TSharedString();
    TPrintJob job(m_printBackend);
    // When Begin fails, nothing is printed and no page script is run.
    if (!job.Begin(GetString("reports_summary_long_header").CStr(), false)) {
        LogPrintf("Summary report: the printer took no document");
        return;
    }

    int pageNumber = 1;
    // The footer, then the page; the number is used up only by a printed page.
    const auto print = [&](TWindow* root) {
        if (TWindow* footer = root->FindChild("footer_group", -1)) {
            SetText(footer, "txt_page", GetString("reports_page", Number(pageNumber)));
            SetText(footer, "txt_footer", GetStringWithUserText("reports_summary_long_footer", player));
        }
        job.StartPage();
        job.PrintWindowTree(root, true, 0, 0);
        job.EndPage();
        ++pageNumber;
    };

    // Page 1: the goal.
    {
        const TLaidOutPage page = LayOutPrintPage(long_summary::PageScript(1), long_summary::PageRoot(1));
        if (page.root != nullptr) {
            FillSummaryBarGraph(CastToBarGraph(page.root->FindChild("BarGraph", -1)));
            SetText(page.root, "txt_summary", BuildGoalParagraph());
            print(page.root);
        }
    }
    // Page 2: the progress.
    {
        const TLaidOutPage page = LayOutPrintPage(long_summary::PageScript(2), long_summary::PageRoot(2));
        if (page.root != nullptr) {
            VBarGraph* graph = CastToBarGraph(page.root->FindChild("BarGraph", -1));
            // Null indexes are passed because no hover needs the record list here; FitSlots runs
            // only when the page has a graph.
            FillProgressGraph(graph, nullptr);
            if (graph != nullptr)
                graph->FitSlots();
            SetText(page.root, "txt_summary", BuildProgressParagraph());
            print(page.root);
        }
    }
    // Page 3: the keys; the paragraph is laid out once and flows on.
    std::unique_ptr<TTextLayout> layout;
    int linesShown = 0;
    bool flowing = false;
    {
        const TLaidOutPage page = LayOutPrintPage(long_summary::PageScript(3), long_summary::PageRoot(3));
        if (page.root != nullptr) {
            if (TImage* box = CastToImage(page.root->FindChild("summary_text", -1))) {
                const int w = box->GetWidth();
                const int h = box->GetHeight();
                // The layout's width and height come from page 3's box; later pages reuse this
                // layout and change only the first line and the height counted.
                layout = CreateTextLayout(BuildKeyParagraph(), w, h, 0, long_summary::kKeyFont,
                                          long_summary::kKeyFontSize, TColorF(0.0f, 0.0f, 0.0f, 1.0f));
                box->SetImage(RenderLayoutToTexture(*layout, w, h), 1.0f);
                linesShown = long_summary::CountFittingLines(*layout, 0, h);
                flowing = true;
                // When not even the first line fits, flowing is turned off so that no continuation
                // page is laid out. When there is no box at all, flowing stays false and the
                // layout stays null, which the loop never touches.
                if (linesShown == 0 && layout->GetLineCount() > 0) {
                    LogPrintf("Summary report: no line of the key paragraph fits its box of %i pixels", h);
                    flowing = false;
                }
            }
            // Page 3 is printed even when it has no "summary_text" box.
            print(page.root);
        }
    }
    // Further pages while lines are left.
    while (flowing && layout->GetLineCount() > linesShown) {
        const TLaidOutPage page = LayOutPrintPage(long_summary::PageScript(4), long_summary::PageRoot(4));
        TImage* box = page.root != nullptr ? CastToImage(page.root->FindChild("summary_text", -1)) : nullptr;
        // A page-4 script without a box ends the flow; that page was laid out but is not printed.
        if (box == nullptr)
            break;
        const int w = box->GetWidth();
        const int h = box->GetHeight();
        const int fitting = long_summary::CountFittingLines(*layout, linesShown, h);
        // A line taller than the box would never fit, so the rest of the paragraph is logged as
        // left out instead of looping forever.
        if (fitting == 0) {
            LogPrintf("Summary report: line %i of the key paragraph does not fit a box of %i pixels; %i lines "
                      "are left out",
                      linesShown + 1, h, layout->GetLineCount() - linesShown);
            break;
        }
        // The first line is moved before rendering, so the texture starts at the first line not
        // yet printed; linesShown is advanced only afterwards.
        layout->SetFirstLine(static_cast<float>(linesShown));
        box->SetImage(RenderLayoutToTexture(*layout, w, h), 1.0f);
        linesShown += fitting;
        print(page.root);
    }

    // The layout is handed to DestroyTextLayout before the job ends; it is null when page 3 had no
    // box.
    if (layout)
        DestroyTextLayout(std::move(layout));
    job.End();
}
