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

// Hours and minutes of a practice time in milliseconds, cut to whole
// minutes; a negative time counts as none. The summary page, the printed
// summary and the certificate show practice time by this rule.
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

    int GetPrintState() const { return m_printing.GetState(); }

private:
    TDeferredPrint m_printing;
    CUserProfile* m_profile = nullptr;  // the document's, not owned
    CUserStats* m_stats = nullptr;      // the document's, not owned
    int m_mode = 0;
    TLifetime m_lifetime;
};
