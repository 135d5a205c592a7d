/*
 * Implements four script-built hub screens. ClassroomWindow starts the player's music, keeps the
 * layer that is on top when it is built, and binds SetWelcomeName and RequestRefresh. Init starts
 * a repeating timer whose ticks pulse the lesson label's colour. PostInit finds its labels under
 * the kept layer, then either greets the logged-in player or queues a request for the main script
 * to choose one. Draw shows the Spanish marker according to the profile, and RequestRefresh
 * rebuilds the contents by running the window script again. TLogin sets the welcome name when it
 * is set up, and TipsWindow only binds it for its script.
 */
#include "screens/app/hub/hub_screens.h"

#include "framework/log.h"
#include "screens/app/command_queue.h"
#include "screens/app/hub/welcome_name.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/lua_binding.h"
#include "ui/modal_window.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

TWindowScriptHost* ScriptHost()
{
    TWindowManager* manager = GetWindowManager();
    return manager != nullptr ? manager->GetScriptHost() : nullptr;
}

lua_State* ScriptState()
{
    TWindowScriptHost* host = ScriptHost();
    return host != nullptr ? host->GetLuaState() : nullptr;
}

CTolvaDoc* Document()
{
    CAppState* app = CAppState::GetExisting();
    return app != nullptr ? app->GetDocument() : nullptr;
}

// The descendant of that name when it is a text window.
TText* FindText(TWindow* under, const char* name)
{
    // With no window to search under, the result is null.
    TWindow* found = under != nullptr ? under->FindChild(name, -1) : nullptr;
    return found != nullptr && found->IsKindOf(TText::GetClassId()) ? static_cast<TText*>(found) : nullptr;
}

// The pulse's step and its turning points, in float as the colour is kept:
// the label brightens for 71 steps (0.71 is the first value above 0.7f) and
// darkens for as many.
constexpr float kPulseStep = 0.01f;
constexpr float kPulseTop = 0.7f;
constexpr float kPulseBottom = 0.01f;

}  // namespace

// ---------------------------------------------------------------------------
// The classroom

ClassroomWindow::ClassroomWindow()
{
    if (CAppState* app = CAppState::GetExisting())
        app->PlayUserMusic();
    if (TWindowManager* manager = GetWindowManager())
        m_screen = manager->GetTopModal();
    if (lua_State* L = ScriptState()) {
        BindMember(L, "SetWelcomeName", this, m_lifetime, &ClassroomWindow::SetWelcomeName);
        BindMember(L, "RequestRefresh", this, m_lifetime, &ClassroomWindow::RequestRefresh);
    }
}

ClassroomWindow::~ClassroomWindow() = default;

std::unique_ptr<TWindow> ClassroomWindow::Create()
{
    return std::make_unique<ClassroomWindow>();
}

TClassId ClassroomWindow::GetClassId()
{
    return reinterpret_cast<TClassId>(&ClassroomWindow::Create);
}

const char* ClassroomWindow::GetClassName() const
{
    return "ClassroomWindow";
}

bool ClassroomWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void ClassroomWindow::Init(const TStyleLookup& style)
{
    // OnTimer expects this period: each tick it advances kPulseTick / kPulseDelay pulse steps.
    StartAnim(kPulseTick, true, true, false);
    TWindow::Init(style);
}

void ClassroomWindow::FindLabels()
{
    m_spanishMarker = FindText(m_screen, "txt_spanish_on");
    m_lessonLabel = FindText(m_screen, "txt_lesson1");
}

void ClassroomWindow::PostInit(const TStyleLookup&)
{
    FindLabels();
    CTolvaDoc* doc = Document();
    if (doc != nullptr && doc->IsLoggedIn()) {
        // Document() returns non-null only through an existing app, so GetExisting is not null
        // here. At syllabus position 0 the clip is "005_menu"; at position 1 or more it is
        // "006_menu".
        CAppState::GetExisting()->PlayVO(doc->GetHistory().GetSyllabusPos() >= 1 ? "006_menu" : "005_menu", true);
        return;
    }
    // Nobody to greet: the main script asks for a player on its next turn,
    // and it may be asleep in a wait.
    TWindowScriptHost* host = ScriptHost();
    if (host != nullptr && host->DoLuaString(kChoosePlayerText))
        WakeScriptForCommand();
}

void ClassroomWindow::Draw()
{
    if (m_spanishMarker == nullptr)
        return;
    CTolvaDoc* doc = Document();
    // Without a document the marker is treated as not Spanish and is hidden.
    const bool spanish = doc != nullptr && doc->GetProfile().IsSpanish();
    const uint32_t flags = m_spanishMarker->GetFlags();
    // Only the visibility bit changes; the label's other flags are kept.
    m_spanishMarker->SetFlags(spanish ? flags | kWindowVisible : flags & ~kWindowVisible);
}

bool ClassroomWindow::OnTimer()
{
    // Only the label changes: its new colour is drawn in its own part of the
    // screen (TText::SetColor).
    for (int step = 0; step < kPulseTick / kPulseDelay; ++step) {
        if (m_rising) {
            m_pulse.r += kPulseStep;
            m_pulse.g += kPulseStep;
            m_pulse.b += kPulseStep;
            // Only red is tested, and g and b move with it. The test comes after the step, so the
            // colour reaches 0.71 before turning and falls below 0.01 before rising.
            if (m_pulse.r > kPulseTop)
                m_rising = false;
        } else {
            m_pulse.r -= kPulseStep;
            m_pulse.g -= kPulseStep;
            m_pulse.b -= kPulseStep;
            if (m_pulse.r < kPulseBottom)
                m_rising = true;
        }
    }
    // The label gets its colour once per tick, after all the steps.
    if (m_lessonLabel != nullptr)
        m_lessonLabel->SetColor(m_pulse);
    return true;
}

void ClassroomWindow::SetWelcomeName()
{
    ::SetWelcomeName(*this);
}

void ClassroomWindow::RequestRefresh()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = ScriptHost();
    // A classroom that left its layer (the screen changed under a waiting
    // chooser) has nothing to refresh.
    if (manager == nullptr || host == nullptr || GetModalParent() == nullptr)
        return;
    // The labels go with the contents; the new ones are found afterwards.
    m_spanishMarker = nullptr;
    m_lessonLabel = nullptr;
    // The old contents are removed first, so the script below builds the screen again inside this
    // window.
    DeleteChildren();
    // The global is true only while the script runs, so the script can tell a refresh from the
    // first build.
    host->DoLuaString(TSharedString(kRefreshGlobal) + " = true");
    manager->RunWindowScript(this, kScript);
    host->DoLuaString(TSharedString(kRefreshGlobal) + " = nil");
    FindLabels();
    // The new label starts at the current pulse colour, so the pulse carries on from where it was.
    if (m_lessonLabel != nullptr)
        m_lessonLabel->SetColor(m_pulse);
    manager->Invalidate();
}

// ---------------------------------------------------------------------------
// The login screen

TLogin::TLogin()
{
    if (lua_State* L = ScriptState())
        BindMember(L, "SetWelcomeName", this, m_lifetime, &TLogin::SetWelcomeName);
}

TLogin::~TLogin() = default;

std::unique_ptr<TWindow> TLogin::Create()
{
    return std::make_unique<TLogin>();
}

TClassId TLogin::GetClassId()
{
    return reinterpret_cast<TClassId>(&TLogin::Create);
}

const char* TLogin::GetClassName() const
{
    return "TLogin";
}

bool TLogin::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void TLogin::PostInit(const TStyleLookup& style)
{
    // The welcome name is filled in before the base window finishes its own PostInit.
    SetWelcomeName();
    TWindow::PostInit(style);
}

void TLogin::SetWelcomeName()
{
    ::SetWelcomeName(*this);
}

// ---------------------------------------------------------------------------
// The tips screen

TipsWindow::TipsWindow()
{
    if (lua_State* L = ScriptState())
        BindMember(L, "SetWelcomeName", this, m_lifetime, &TipsWindow::SetWelcomeName);
}

TipsWindow::~TipsWindow() = default;

std::unique_ptr<TWindow> TipsWindow::Create()
{
    return std::make_unique<TipsWindow>();
}

TClassId TipsWindow::GetClassId()
{
    return reinterpret_cast<TClassId>(&TipsWindow::Create);
}

const char* TipsWindow::GetClassName() const
{
    return "TipsWindow";
}

bool TipsWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void TipsWindow::SetWelcomeName()
{
    ::SetWelcomeName(*this);
}
