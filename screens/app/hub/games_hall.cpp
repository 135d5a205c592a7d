/*
 * Implements the games hall window and two button kinds that feed it. GamesWindow binds
 * SetWelcomeName and SetLessonType into the window manager's Lua state when it is built, and
 * PostInit keeps pointers to the preview picture and the two text windows found under the top
 * layer. A JPreviewButton reads seven style strings in PostInit; on entry it looks up the hall by
 * name and pushes its picture, string-table texts and clip into it, and on leave it pushes the
 * resting ones. A JReportButton does not touch any window: it runs a Lua text that queues a
 * handler in gCommandQueue, then wakes the main script. Both buttons use m_rolledOver so that
 * entering acts once until the pointer leaves.
 */
#include "screens/app/hub/games_hall.h"

#include <string_view>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "render/texture.h"
#include "screens/app/command_queue.h"
#include "screens/app/hub/welcome_name.h"
#include "screens/lesson/lesson_window.h"
#include "tutor/app_state.h"
#include "tutor/lua_text.h"
#include "ui/image.h"
#include "ui/lua_binding.h"
#include "ui/modal_window.h"
#include "ui/style_lookup.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

TWindowScriptHost* ScriptHost()
{
    TWindowManager* manager = GetWindowManager();
    return manager != nullptr ? manager->GetScriptHost() : nullptr;
}

// The descendant of the top layer of that name when it is of the class.
template <class T> T* FindOnTopLayer(const char* name)
{
    // Each step tolerates a missing link, so a missing manager, no top layer, no match or a match
    // of another class all give null.
    TWindowManager* manager = GetWindowManager();
    TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    TWindow* found = top != nullptr ? top->FindChild(name, -1) : nullptr;
    // IsKindOf also accepts subclasses, so the static_cast is only made to a class the window
    // really is or derives from.
    return found != nullptr && found->IsKindOf(T::GetClassId()) ? static_cast<T*>(found) : nullptr;
}

// The string-table text of a label; no label shows no text.
TSharedString LabelText(const TSharedString& label)
{
    // An empty label gives empty text without asking the string table, so a button with no label
    // blanks the text window.
    if (label.IsEmpty())
        return TSharedString();
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    return table != nullptr ? table->GetString(label) : TSharedString();
}

// Runs a text that queues a function for the main script, and wakes the
// script, which may sleep in a wait.
void RunQueueingText(const TSharedString& text)
{
    TWindowScriptHost* host = ScriptHost();
    // The script is only woken when the text ran; a failed text queued nothing.
    if (host != nullptr && host->DoLuaString(text))
        WakeScriptForCommand();
}

}  // namespace

// ---------------------------------------------------------------------------
// The hall

const GamesWindow::LessonTypeRow GamesWindow::kLessonTypes[15] = {
    {"LT_CHAMGAME", 4},  {"LT_FLYGAME", 5},      {"LT_RACEGAME", 6},       {"LT_SUBGAME", 7},
    {"LT_GROCGAME", 8},  {"LT_SPACEGAME", 9},    {"LT_SPEED_TEST", 11},    {"LT_PENGUIN_GAME", 12},
    {"LT_DNA", 13},      {"LT_GUMBALLGAME", 14}, {"LT_WATERRACEGAME", 15}, {"LT_MAZEGAME", 16},
    {"LT_DOHRAYME", 17}, {"LT_STARISBORN", 18},  {"LT_SNAILSPACE", 19},
};

GamesWindow::GamesWindow()
{
    TWindowScriptHost* host = ScriptHost();
    // Nothing is bound when there is no manager, host or Lua state.
    if (lua_State* L = host != nullptr ? host->GetLuaState() : nullptr) {
        BindMember(L, "SetWelcomeName", this, m_lifetime, &GamesWindow::SetWelcomeName);
        BindMember(L, "SetLessonType", this, m_lifetime, &GamesWindow::SetLessonType);
    }
}

GamesWindow::~GamesWindow() = default;

std::unique_ptr<TWindow> GamesWindow::Create()
{
    return std::make_unique<GamesWindow>();
}

TClassId GamesWindow::GetClassId()
{
    // The address of each class's own Create serves as its id, so ids differ between classes and
    // IsKindOf compares them directly.
    return reinterpret_cast<TClassId>(&GamesWindow::Create);
}

const char* GamesWindow::GetClassName() const
{
    return "GamesWindow";
}

bool GamesWindow::IsKindOf(TClassId id) const
{
    // Falls back to the base class so that a GamesWindow also counts as a plain TWindow.
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void GamesWindow::PostInit(const TStyleLookup&)
{
    // The controls are looked up under the top layer, not under this window; any one not found
    // stays null, and ShowPicture and ShowTexts then skip it.
    m_previewImage = FindOnTopLayer<TImage>("GameImage");
    m_title = FindOnTopLayer<TText>("GameTitle");
    m_body = FindOnTopLayer<TText>("GameBody");
}

void GamesWindow::SetWelcomeName()
{
    ::SetWelcomeName(*this);
}

int32_t GamesWindow::LessonTypeOf(const TSharedString& name)
{
    // The whole text: a name with a zero byte inside matches nothing.
    const std::string_view wanted(name.CStr(), static_cast<size_t>(name.Length()));
    // Linear search with an exact, case-sensitive comparison: "LT_DNA" gives 13, while "lt_dna" or
    // "LT_DNA " gives -1.
    for (const LessonTypeRow& row : kLessonTypes) {
        if (wanted == row.name)
            return row.type;
    }
    return -1;
}

void GamesWindow::SetLessonType(const TSharedString& name)
{
    const int32_t type = LessonTypeOf(name);
    // An unknown name leaves the type stored earlier in place.
    if (type >= 0)
        SetGameHallLessonType(type);
}

void GamesWindow::ShowPicture(const TSharedString& name)
{
    std::shared_ptr<TTexture> picture = TTexture::Get(name);
    // A picture that fails to load leaves the current one showing.
    if (picture == nullptr || m_previewImage == nullptr)
        return;
    m_previewImage->SetImage(std::move(picture), 1.0f);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void GamesWindow::ShowTexts(const TSharedString& title, const TSharedString& body)
{
    if (m_title != nullptr)
        m_title->SetText(title);
    if (m_body != nullptr)
        m_body->SetText(body);
}

void GamesWindow::PlayPreviewVoice(const TSharedString& clip)
{
    // A preview without a clip stays silent.
    if (clip.IsEmpty())
        return;
    if (CAppState* app = CAppState::GetExisting())
        app->PlayVO(clip, false);
}

// ---------------------------------------------------------------------------
// The hall's entries

JPreviewButton::JPreviewButton() = default;
JPreviewButton::~JPreviewButton() = default;

std::unique_ptr<TWindow> JPreviewButton::Create()
{
    return std::make_unique<JPreviewButton>();
}

TClassId JPreviewButton::GetClassId()
{
    return reinterpret_cast<TClassId>(&JPreviewButton::Create);
}

const char* JPreviewButton::GetClassName() const
{
    return "JPreviewButton";
}

bool JPreviewButton::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TButton::IsKindOf(id);
}

void JPreviewButton::PostInit(const TStyleLookup& style)
{
    // The base button is set up first; each key the style lacks gives an empty string.
    TButton::PostInit(style);
    m_previewTexture = style.GetString("previewtexture", TSharedString());
    m_restTexture = style.GetString("resttexture", TSharedString());
    m_gameTitle = style.GetString("gametitle", TSharedString());
    m_restTitle = style.GetString("resttitle", TSharedString());
    m_gameBody = style.GetString("gamebody", TSharedString());
    m_restBody = style.GetString("restbody", TSharedString());
    m_voFile = style.GetString("vofile", TSharedString());
}

bool JPreviewButton::OnMouseMove(const TWindowPoint& point)
{
    // The hall is looked up by name on each move, also after the first one, so a hall missing from
    // the top layer makes the entry show nothing.
    GamesWindow* hall = FindOnTopLayer<GamesWindow>(GamesWindow::kName);
    // Only the first move after entering shows the preview and speaks; later moves go only to the
    // base button.
    if (!m_rolledOver) {
        m_rolledOver = true;
        if (hall != nullptr) {
            hall->ShowPicture(m_previewTexture);
            // Labels are turned into string-table text here, so the hall gets display text and
            // never the label itself.
            hall->ShowTexts(LabelText(m_gameTitle), LabelText(m_gameBody));
            hall->PlayPreviewVoice(m_voFile);
        }
    }
    // The base button gets every move, whether or not a preview was shown.
    return TButton::OnMouseMove(point);
}

bool JPreviewButton::OnMouseLeave()
{
    GamesWindow* hall = FindOnTopLayer<GamesWindow>(GamesWindow::kName);
    // The flag is cleared even without a hall, so the next entry shows the preview again.
    m_rolledOver = false;
    if (hall != nullptr) {
        // Leaving puts back the picture and texts only; no clip is played.
        hall->ShowPicture(m_restTexture);
        hall->ShowTexts(LabelText(m_restTitle), LabelText(m_restBody));
    }
    return TButton::OnMouseLeave();
}

// ---------------------------------------------------------------------------
// The reports' tabs

JReportButton::JReportButton() = default;
JReportButton::~JReportButton() = default;

std::unique_ptr<TWindow> JReportButton::Create()
{
    return std::make_unique<JReportButton>();
}

TClassId JReportButton::GetClassId()
{
    return reinterpret_cast<TClassId>(&JReportButton::Create);
}

const char* JReportButton::GetClassName() const
{
    return "JReportButton";
}

bool JReportButton::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TButton::IsKindOf(id);
}

TSharedString JReportButton::RolloverText(const TSharedString& name)
{
    // The name goes in escaped: a quote or a backslash in it would end the
    // string or start an escape.
    return TSharedString::Format(kRolloverText, EscapeLuaString(name).CStr());
}

bool JReportButton::OnMouseMove(const TWindowPoint& point)
{
    if (!m_rolledOver) {
        m_rolledOver = true;
        // For a button named "tab1", the queued function calls HandleRollover ( 'tab1' ).
        RunQueueingText(RolloverText(GetName()));
    }
    return TButton::OnMouseMove(point);
}

bool JReportButton::OnMouseLeave()
{
    m_rolledOver = false;
    // Every leave queues the unrollover, whatever the flag was.
    RunQueueingText(kUnrolloverText);
    return TButton::OnMouseLeave();
}
