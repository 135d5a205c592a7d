// ReportSummary ("ReportSummary"): the summary page of the reports screen.
// Its script ("scripts/reportsummary.lua") lays out the page in this window,
// with nine named text windows among its descendants; when it is set up it
// writes the current user's figures of the current mode (standard keyboard
// or ten-key pad) into them: a greeting with the speed and how near the goal
// it is, the player's name, start date, time spent typing and level, and the
// goal, speed, accuracy and adjusted speed. The page is filled once.
//
// Printing: the Lua function PrintSummaryReport asks for the printed long
// summary through the deferred print (screens/app/deferred_print.h), which
// prints it on the third tick of its task, after the print alert was drawn.
// The printed summary (screens/app/reports/long_summary.cpp) is a document of
// at least three pages, each laid out by its own print script and filled
// with paragraphs made from the string table's templates.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "screens/app/deferred_print.h"
#include "ui/window.h"

class CUserProfile;
class CUserStats;
class TTextLayout;
class TTexture;

namespace platform {
class PrintBackend;
}

// Hours and minutes of a practice time in milliseconds: whole minutes, and
// at least one minute for any practice at all; a negative time counts as
// none. The summary page and the printed summary show practice time by this
// rule.
struct TTypingTime {
    int hours = 0;
    int minutes = 0;
};
TTypingTime GetTypingTime(int ms);

// How near the adjusted speed is to the goal, in whole percent, at most 100.
// A goal of 0 or less (a profile that never stored one) counts as met.
int GetGoalPercent(int adjustedSpeed, int goalSpeed);

// A label's text with the player's own text (a name, a date, a lesson's
// title; Windows-1252) as mark-up in place of its %1%. The text goes in after
// the lookup: the string table would read an argument that begins with "%"
// as a label of its own.
TSharedString GetStringWithUserText(const char* label, const TSharedString& userText);

// The page's texts for a user's profile and statistics in the profile's
// mode: pairs of a window name and its text (UTF-8 mark-up), in page order.
std::vector<std::pair<std::string, TSharedString>> GetSummaryTexts(const CUserProfile& profile,
                                                                   const CUserStats& stats);

class ReportSummary : public TWindow {
public:
    using Poker = TDeferredPrint::Poker;

    // Takes the current user's profile and statistics.
    ReportSummary();
    ~ReportSummary() override;

    // The creator of the type "ReportSummary" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Fills the page's texts; a missing one, or one that is not a text
    // window, is skipped.
    void PostInit(const TStyleLookup& style) override;
    // The deferred print's ticks.
    bool OnTimer() override;

    // The Lua function: the print request (ignored while one is pending).
    void PrintSummaryReport();
    // Prints the long summary, several pages in one document.
    void PrintLongSummary();

    // --- The printed summary's texts (UTF-8 mark-up) ---
    // The goal paragraph: met or still working towards the goal, in one of
    // three wordings drawn from the platform's random numbers.
    TSharedString BuildGoalParagraph() const;
    // The progress paragraph, one of three wordings, with the counts of
    // quizzes and speed tests.
    TSharedString BuildProgressParagraph() const;
    // The key paragraph: the introduction, the keys of the (up to three)
    // main problem groups and a section on each group's problem.
    TSharedString BuildKeyParagraph() const;
    // The texts of an error kind of the key proficiency keyboard (1 to 15);
    // false, and the outputs untouched, for any other kind.
    static bool GetErrorKindTexts(int kind, TSharedString& name, TSharedString& problem, TSharedString& solution);
    // The level's name in small letters ("beginner" for a level beyond the
    // course).
    TSharedString GetLevelText() const;
    // The mode's practice time in hours and minutes: whole minutes, and at
    // least one minute for any practice at all.
    void GetTypingTime(int& hours, int& minutes) const;
    // A texture of width x height on opaque white with the layout drawn from
    // its first visible line at its top left; null for an empty size.
    static std::shared_ptr<TTexture> RenderLayoutToTexture(const TTextLayout& layout, int width, int height);

    // Prints on this printer instead of the platform's (tests; null: the
    // platform's).
    void SetPrintBackend(platform::PrintBackend* backend) { m_printBackend = backend; }

    int GetPrintState() const { return m_printing.GetState(); }

private:
    TDeferredPrint m_printing;
    CUserProfile* m_profile = nullptr;  // the document's, not owned
    CUserStats* m_stats = nullptr;      // the document's, not owned
    int m_mode = 0;
    platform::PrintBackend* m_printBackend = nullptr;
    TLifetime m_lifetime;
};
