// The course map of the reports: ReportSyllabus ("ReportSyllabus") is the
// page that "scripts/reportSyl.lua" builds; each of its rows is a
// ReportSyllabusElement ("ReportSyllabusElement") that shows one position of
// the course (style "SylPos") with its title and a mark: passed, current or
// still ahead of the player. Beside the rows stand the three certificate
// levels, each with its star and print button: the page enables the button
// of the level the player has reached and takes the others (and the stars
// not earned) off the page. On the number pad the windows of the levels end
// in "b" ("print_certificate_01b", "star_1b" ...).
//
// Lua functions, registered when a page is made: IsMode10Key() (true when the
// player types on the number pad) and GenerateCertificate(completion, first,
// accuracy, speed), which opens the certificate choice.
#pragma once

#include <memory>

#include "framework/shared_string.h"
#include "ui/window.h"

struct lua_State;

// Registers IsMode10Key and GenerateCertificate in the state. The reports
// screen registers them before the course map's script asks for the mode.
void BindSyllabusFunctions(lua_State* L);
// True when the current player types on the number pad.
bool IsMode10Key();

class ReportSyllabus : public TWindow {
public:
    ReportSyllabus();
    ~ReportSyllabus() override;

    // The creator of the type "ReportSyllabus" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The certificates and stars, the level names in italics, and on the
    // number pad the level names moved beside its shorter course.
    void PostInit(const TStyleLookup& style) override;

    // Enables the certificate button of the player's level and hides the
    // windows that do not apply (missing ones are skipped).
    void ShowCertificateStars();
};

class ReportSyllabusElement : public TWindow {
public:
    enum State : int { kPassed = 0, kCurrent = 1, kFuture = 2 };

    ReportSyllabusElement();
    ~ReportSyllabusElement() override;

    // The creator of the type "ReportSyllabusElement": a new row in which
    // "scripts/reportsyllabuselement.lua" has run, so that the row's windows
    // exist before it is set up. And the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Reads "SylPos" (-1 without it), compares it with the player's course
    // position, writes the lesson's title into "syl_txt_Area" and shows the
    // mark of the state.
    void PostInit(const TStyleLookup& style) override;
    // Shows the one of "syl_passed", "syl_current" and "syl_future" that
    // matches the state; a state outside 0 to 2 changes nothing.
    void UpdateState();

    int GetPosition() const { return m_position; }
    int GetState() const { return m_state; }

private:
    int m_position = -1;
    int m_state = kPassed;
};
