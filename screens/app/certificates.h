// Certificates: the choice dialog ("SelectCertificate") and the page a design
// script lays out for printing ("PrintCertificate").
//
// The dialog's script (scripts/selectcertificate.lua) builds a
// SelectCertificate holding five radio buttons, one a design; the radio last
// pressed chooses the design (professional until one is pressed). Its OK
// button calls the Lua function BtnOkPressed, which queues the print alert,
// makes a PrintCertificate without a parent, runs the design's script in it
// (the script builds the page, a PrintCertificate named "PrintCertificate"),
// moves the texts where the Spanish wording needs room, fills in the
// player's name, the date and the results, swaps in the background picture
// of the certificate's kind, language and unit, and prints the page on one
// landscape sheet. The print window is gone and the pointer is the arrow
// again when it returns, whatever happened.
//
// Three flags shared by the whole program (false at start) say which
// background pictures a certificate takes: completion (else accomplishment),
// English (else Spanish), standard typing (else ten-key). SetIsCompletion
// sets all three from the current player.
//
// Lua functions bound to the dialog: BtnOkPressed(), SetIsCompletion(bool),
// IsCompletion() -> bool. Bound to each PrintCertificate when it is made:
// MoveWindow(name, dx, dy), which moves the window of that name inside it.
// A design script builds its page first and nudges only then, since the page
// binds MoveWindow to itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "ui/window.h"

namespace platform {
class PrintBackend;
}

// The shared flags.
struct CertificateFlags {
    bool completion = false;
    bool english = false;
    bool standard = false;
};
CertificateFlags GetCertificateFlags();
void SetCertificateFlags(const CertificateFlags& flags);

class PrintCertificate : public TWindow {
public:
    // The page's size.
    static constexpr int32_t kPageWidth = 1024;
    static constexpr int32_t kPageHeight = 768;

    // Fills the texts from the current player; a negative speed takes the
    // player's whole-history accuracy and speed for the current mode.
    PrintCertificate(int32_t accuracy, int32_t speed);
    ~PrintCertificate() override;

    // The creator of the type "PrintCertificate": no results of its own.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // White under the children.
    void Draw() override;

    // Moves the descendant of that name (any depth) by (dx, dy); nothing when
    // there is none.
    void MoveWindow(const TSharedString& name, int32_t dx, int32_t dy);
    // Writes the texts and the background picture into the page's controls
    // (under this window); a control that is missing or of another kind is
    // left out.
    void FillPage();

    // The texts: the name as mark-up, "month/day/year", "96%", "41", and
    // "hours:minutes" of the practice time.
    const TSharedString& GetNameText() const { return m_name; }
    const TSharedString& GetDateText() const { return m_date; }
    const TSharedString& GetAccuracyText() const { return m_accuracy; }
    const TSharedString& GetSpeedText() const { return m_speed; }
    const TSharedString& GetTimeText() const { return m_time; }

    // "hours:minutes" of a practice time in milliseconds, the minutes in two
    // digits; a negative time counts as none.
    static TSharedString FormatPracticeTime(int32_t milliseconds);
    // The background picture matching the flags for the picture the page's
    // script chose: its bare name (no folder, cut at the first ".") in
    // "images/certificates/{completion|accomplishment}/{en|es}/{wpm|kpm}/".
    static TSharedString BackgroundFor(const TSharedString& fileName, const CertificateFlags& flags);

private:
    TSharedString m_name;
    TSharedString m_date;
    TSharedString m_accuracy;
    TSharedString m_speed;
    TSharedString m_time;
    TLifetime m_lifetime;
};

class SelectCertificate : public TWindow {
public:
    enum Design : int32_t { kProfessional = 0, kFemale = 1, kTeen = 2, kBoy = 3, kGirl = 4, kDesignCount = 5 };

    SelectCertificate();
    ~SelectCertificate() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Reads "accuracy" and "AWPM" (-1 when missing).
    void PostInit(const TStyleLookup& style) override;
    // A radio button's command chooses its design; never handled here.
    bool OnMessage(TMessage& message) override;

    // The Lua functions.
    void BtnOkPressed();
    // The print window of BtnOkPressed: made with the dialog's results, the
    // design's script run in it, its texts moved for Spanish; not filled.
    std::unique_ptr<PrintCertificate> MakePrintWindow() const;
    void SetIsCompletion(bool completion);
    bool IsCompletion() const;

    // The radio button and the script of a design (null out of range).
    static const char* GetRadioName(int32_t design);
    static const char* GetDesignScript(int32_t design);
    // Where the Spanish wording of a design moves its texts: accuracy and
    // speed by (dx, 0), the typing time by (dx, dy).
    struct SpanishNudge {
        int32_t resultsDx;
        int32_t timeDx;
        int32_t timeDy;
    };
    static SpanishNudge GetSpanishNudge(int32_t design);
    // The Lua text queued when OK is pressed.
    static constexpr const char* kPrintText =
        "DebugOut( 'Printing Certificate...' );DoModal( 'scripts/print_alert2.lua' );";

    int32_t GetDesign() const { return m_design; }
    int32_t GetAccuracy() const { return m_accuracy; }
    int32_t GetSpeed() const { return m_speed; }
    // Prints on this printer instead of the platform's (tests; null: the
    // platform's).
    void SetPrintBackend(platform::PrintBackend* backend) { m_printBackend = backend; }

private:
    int32_t m_design = kProfessional;
    int32_t m_accuracy = -1;
    int32_t m_speed = -1;
    platform::PrintBackend* m_printBackend = nullptr;
    TLifetime m_lifetime;
};
