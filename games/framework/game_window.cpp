/*
 * Hosts a typing game: a session object judges each key against the lesson text, a KGame child
 * window shows the play field, and the pause and end dialogs open by running Lua that queues a
 * command for the main script. A host is built from one row of kGameHostRows, then calls
 * ResetSession, StartSession (or StartGeneratedSession) and SetGame in that order, because
 * StartSession needs the document that ResetSession reads and SetGame drops the game without a
 * session. Keys pass through JudgeSessionKey, and EndGame or EndAtOnce releases the session once
 * the end dialog is queued. BPauseWindow is a focus-taking picture that swallows key-down events
 * while it lives.
 */
#include "games/framework/game_window.h"

#include <cstring>
#include <utility>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/framework/game.h"
#include "lua/lua.h"
#include "render/sound/music_stream.h"
#include "render/sound/sound.h"
#include "render/sound/sound_manager.h"
#include "render/sound/sound_stream.h"
#include "screens/app/command_queue.h"
#include "screens/app/screen_helpers.h"
#include "screens/lesson/lesson_window.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/lua_text.h"
#include "tutor/settings.h"
#include "tutor/user_history.h"
#include "ui/lua_binding.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// Defines gTempFunction to open the pause dialog and appends it to gCommandQueue; the single %s
// takes the already escaped game name.
constexpr char kPauseDialog[] =
    "gTempFunction = function()\tDisplayDialog { \"scripts/pausegame.lua\", gamename=\"%s\" };end; "
    "table.insert( gCommandQueue,gTempFunction );";
// The first %s is the body (after the "#") and the second the game name, the same order as the
// arguments of MakeEndDialogLua.
constexpr char kEndDialog[] =
    "gTempFunction = function()\tDisplayDialog { \"scripts/endtypinggame.lua\", body=\"#%s\", "
    "gamename=\"%s\" };end; table.insert( gCommandQueue,gTempFunction );";

// The user's background music (a built-in track or the user's own file).
bool IsUserMusic(const TSoundStream& stream)
{
    // Passed to the sound hold in PauseGame as its test for the user's music; without an
    // application state nothing counts as user music.
    const CAppState* app = CAppState::GetExisting();
    if (app == nullptr)
        return false;
    // A built-in track is recognised by its sound data being the stream's notify target, a user's
    // file by its music stream handle.
    if (app->m_pMusicSound != nullptr && stream.GetNotifyTarget() == app->m_pMusicSound->GetData())
        return true;
    return app->m_hMusicStream != 0 && MusicStreamGet(app->m_hMusicStream).get() == &stream;
}

// Words longer than this never reach a game.
constexpr int32_t kLongestGameWord = 12;
// The host's timer (ms).
constexpr int32_t kHostTickMs = 200;
// ASCII codes compared with the raw character in JudgeSessionKey.
constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;
// The group of music sounds.
constexpr int kMusicGroup = 1001;
// The lesson outcome of a game that ended by itself: its time ran out.
constexpr int kOutcomeTimeUp = 3;

// A function-local static, so it exists on first use whatever the order of static initialisation;
// it starts empty.
BGameWindow::SessionFactory& Factory()
{
    static BGameWindow::SessionFactory factory;
    return factory;
}

std::unique_ptr<CClsRmBase> MakeSession()
{
    const BGameWindow::SessionFactory& factory = Factory();
    // An empty factory, including one set from null, gives the plain session.
    return factory ? factory() : std::make_unique<CClsRmBase>();
}

}  // namespace

// Returns an empty string, after logging the label, when either the platform or its string table
// is missing.
TSharedString LocalizedText(const char* label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    if (table == nullptr) {
        LogPrintf("BGameWindow: no string table for %s", label);
        return TSharedString();
    }
    return table->GetString(label);
}

// The sixteen hosts: type, pause name, end name, stop on error, text type,
// music, end text of a game that ended by itself, ten-key goal divisor.
const TGameHostRow kGameHostRows[16] = {
    {"ChameleonGame", "chameleon", "chameleon", true, 4, nullptr, "games_creature_text_lose", 1},
    {"GumballGame", "gumball", "gumball", true, 4, "games/gumball/sfx/Gumballtheme.ogg", "games_fail_text", 1},
    {"PirateGame", "pirate", "pirate", true, 4, nullptr, "games_pirate_text_lose", 1},
    {"SharkGame", "shark", "shark", false, 7, nullptr, "games_fail_text", 1},
    {"CheckoutGame", "checkout", "checkout", false, 8, nullptr, "games_fail_text", 1},
    {"FarOffGame", "faroff", "faroff", false, 5, nullptr, "games_fail_text", 4},
    {"PenguinGame", "penguin", "penguin", true, 12, nullptr, "games_penguin_text_lose", 4},
    {"CateringGame", "cazy", "crazy", true, 10, nullptr, nullptr, 1},
    {"CreatureGame", "creature", "creature", true, 10, nullptr, nullptr, 1},
    {"SpaceGame", "spacejunk", "space", true, 9, nullptr, "games_space_text_destroyed", 1},
    {"RoadRaceGame", "roadrace", "roadrace", false, 6, nullptr, "games_fail_text", 1},
    {"RideWaveGame", "ridewave", "ridewave", false, 15, nullptr, "games_fail_text", 1},
    {"UnderseaGame", "undersea", "undersea", true, 17, nullptr, nullptr, 1},
    {"RoadTripGame", "roadtrip", "roadtrip", false, 16, nullptr, nullptr, 5},
    {"RockSlideGame", "rockslide", "rockslide", true, 21, nullptr, nullptr, 1},
    {"BubbleGame", "bubblepop", "bubblepop", true, 10, "music/10dance_01.ogg", nullptr, 4},
};

// Linear search with strcmp: the first row whose type name matches, null for a null or unknown
// name.
const TGameHostRow* FindGameHostRow(const char* typeName)
{
    if (typeName == nullptr)
        return nullptr;
    for (const TGameHostRow& row : kGameHostRows) {
        if (std::strcmp(row.typeName, typeName) == 0)
            return &row;
    }
    return nullptr;
}

TSharedString RemoveFirstLineFeed(const TSharedString& text)
{
    TSharedString result = text;
    result.Replace("\n", TSharedString());
    return result;
}

TSharedString MakePauseDialogLua(const TSharedString& gameName)
{
    return TSharedString::Format(kPauseDialog, EscapeLuaString(gameName).CStr());
}

TSharedString MakeEndDialogLua(const TSharedString& endName, const TSharedString& body)
{
    return TSharedString::Format(kEndDialog, EscapeLuaString(body).CStr(), EscapeLuaString(endName).CStr());
}

// ---------------------------------------------------------------------------
// BGameWindow

void BGameWindow::SetSessionFactory(SessionFactory factory)
{
    // Affects only sessions made after this call; a host keeps the session it already made.
    Factory() = std::move(factory);
}

BGameWindow::BGameWindow() : BGameWindow(false)
{
}

BGameWindow::BGameWindow(bool stopOnError) : m_bStopOnError(stopOnError)
{
    BindScriptFunctions();
}

BGameWindow::BGameWindow(const TGameHostRow& row) : BGameWindow(row.stopOnError)
{
    m_nTextType = row.textType;
    m_pRow = &row;
}

BGameWindow::~BGameWindow() = default;

std::unique_ptr<TWindow> BGameWindow::Create()
{
    return std::make_unique<BGameWindow>(false);
}

TClassId BGameWindow::GetClassId()
{
    // The address of Create serves as the class's unique id; IsKindOf compares with it and then
    // asks the base class.
    return reinterpret_cast<TClassId>(&BGameWindow::Create);
}

bool BGameWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void BGameWindow::BindScriptFunctions()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    // Without a window manager, script host or Lua state nothing is bound, so the dialog's scripts
    // cannot pause or resume this host.
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
    if (L == nullptr)
        return;
    BindMember(L, "PauseGame", this, m_lifetime, &BGameWindow::PauseGame);
    BindMember(L, "ResumeGame", this, m_lifetime, &BGameWindow::ResumeGame);
}

void BGameWindow::ResetSession()
{
    // The application's state when it exists: a host made without one (a
    // window type listed, a test) does not bring it into being.
    CAppState* app = CAppState::GetExisting();
    m_pDoc = app != nullptr ? app->GetDocument() : nullptr;
    m_pSession.reset();
    m_pLesson = nullptr;
    // Mode 0 when there is no document.
    m_nMode = m_pDoc != nullptr ? m_pDoc->GetSettings().GetMode() : 0;
}

bool BGameWindow::BeginSession()
{
    // 1. and 2.
    m_pSession.reset();
    if (m_pDoc == nullptr) {
        LogPrintf("BGameWindow::StartSession: no document, no game session");
        m_bEnded = false;
        return false;
    }
    // Only reached with a document, so a null session after this point means ResetSession found no
    // document.
    m_pSession = MakeSession();
    // 3. A practice launch is prepared as a lesson launch: the game and the
    // keys need a session.
    switch (CAppState::GetExisting()->GetWhereFromCode()) {
    case CAppState::kFromHistory: {
        CLessonRecord pastLesson;
        // A history launch replaces the current lesson by the past one; if that index does not
        // exist the current lesson stays and is played.
        if (m_pDoc->GetHistoryLesson(GetHistoryLessonIndex(), pastLesson))
            m_pDoc->GetHistory().SetCurrentLesson(pastLesson, true);
        else
            LogPrintf("BGameWindow::StartSession: there is no past lesson %d; the current lesson is played",
                      GetHistoryLessonIndex());
        break;
    }
    case CAppState::kFromGameHall:
        // A games-hall launch gives the session the host's text type (for example 10 for
        // CreatureGame).
        m_pSession->SetGameKind(m_nTextType);
        break;
    default:
        break;
    }
    // 4.
    m_pSession->Begin();
    return true;
}

void BGameWindow::StartSession()
{
    if (!BeginSession())
        return;
    // 5. and 6. Start clears stop on error for practice, so the host's flag
    // is written after it.
    m_pLesson = &m_pDoc->GetHistory().GetCurrentLesson();
    // m_pLesson must be taken before Start so the flag written next goes into the same current
    // lesson record.
    m_pSession->Start();
    m_pLesson->SetStopOnError(m_bStopOnError);
    // 7. and 8.
    m_pSession->NormalizeTextForGame(kLongestGameWord);
    m_pSession->SetEnded();
}

void BGameWindow::PostInit(const TStyleLookup& style)
{
    (void)style;
    // A host left without a session (no document) starts no typing, timer or game.
    if (m_pSession == nullptr) {
        LogPrintf("BGameWindow: %s has no session; the game does not start", GetClassName());
        return;
    }
    m_pSession->BeginTyping();
    StartAnim(kHostTickMs, true, true, false);
    if (m_pGame != nullptr)
        m_pGame->Start(this);
}

void BGameWindow::Draw()
{
    // Only while the host's layer takes the input: a dialog above it keeps
    // its own focus.
    TWindowManager* manager = GetWindowManager();
    // Does nothing while a dialog above the host's layer is the top modal one, so the pause or end
    // dialog keeps the keyboard.
    if (manager == nullptr || GetModalParent() != manager->GetTopModal())
        return;
    TWindow* previous = manager->GetFocusWindow();
    // Skips OnFocus when the host already has focus, since Draw runs on every frame.
    if (previous == this)
        return;
    manager->SetFocusWindow(this);
    OnFocus(previous);
}

bool BGameWindow::OnChar(uint8_t character)
{
    (void)character;
    // The base host takes no characters; each game host overrides OnChar and calls
    // JudgeSessionKey.
    return false;
}

void BGameWindow::PauseGame(const TSharedString& gameName)
{
    // While set, JudgeSessionKey refuses every key until ResumeGame clears it.
    m_bPaused = true;
    m_soundHold.Begin(TSoundManager::Get(), IsUserMusic);
    QueueDialog(MakePauseDialogLua(gameName));
}

void BGameWindow::ResumeGame()
{
    m_bPaused = false;
    m_soundHold.End();
}

void BGameWindow::QueueDialog(const TSharedString& lua)
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    if (host == nullptr) {
        LogPrintf("BGameWindow: no script host for the dialog of %s", GetClassName());
        return;
    }
    // The text only queues the dialog; the main script may sleep in a wait.
    if (host->DoLuaString(lua))
        WakeScriptForCommand();
}

void BGameWindow::TakeHostFocus()
{
    TWindowManager* manager = GetWindowManager();
    if (TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr)
        top->SetFocusWindow(this);
}

void BGameWindow::SetGame(std::unique_ptr<TolvaGames::KGame> game)
{
    // Without a session there is no game to play.
    m_pGame = game && m_pSession != nullptr ? AttachChild(std::move(game), true) : nullptr;
}

int32_t BGameWindow::GetSpeedGoal(int32_t divisor) const
{
    if (m_pLesson == nullptr)
        return 0;
    const int32_t goal = m_pLesson->GetSpeedGoal();
    // Mode 1 is ten-key: a goal of 45 with divisor 4 gives 11 (integer division); any other mode,
    // or divisor 1, keeps 45.
    return m_pLesson->GetMode() == 1 && divisor > 1 ? goal / divisor : goal;
}

int32_t BGameWindow::GetRowSpeedGoal() const
{
    return GetSpeedGoal(m_pRow != nullptr ? m_pRow->goalDivisor : 1);
}

BGameWindow::TJudgedKey BGameWindow::JudgeSessionKey(uint8_t character, bool locked)
{
    TJudgedKey result;
    if (m_bPaused)
        return result;
    // Esc opens the pause dialog and then sets m_bPaused, but this key is still judged below: only
    // the next key sees the pause.
    if (character == kEsc)
        PauseGame(m_pRow != nullptr ? m_pRow->pauseName : "");
    // Enter counts as a blank before the refusals below are checked.
    const uint8_t key = IsEnterKey(character) ? ' ' : character;
    if (m_pSession == nullptr || key == kBackspace || locked)
        return result;
    // A session that is not running swallows the key (handled, not judged), so the game hears
    // nothing.
    if (!m_pSession->IsRunning()) {
        result.handled = true;
        return result;
    }
    bool accepted = false;
    bool correct = false;
    m_pSession->OnKey(key, &accepted, &correct);
    if (!accepted)
        return result;
    result.handled = true;
    if (m_pGame != nullptr) {
        // The game hears the key after Enter became a blank, as a one-character string.
        const TSharedString typed = TSharedString::Format("%c", key);
        if (correct)
            m_pGame->OnCorrectKey(typed);
        else
            m_pGame->OnWrongKey(typed);
    }
    if (m_pSession->GetState() == CClsRmBase::kStateEnded) {
        result.sessionEnded = true;
        // wholeText is true when the session position reached the text length, for example 120 of
        // 120.
        result.wholeText = m_pSession->GetTextLength() == m_pSession->GetPosition();
        m_strEndText = RemoveFirstLineFeed(m_pSession->GetResultText());
    }
    return result;
}

void BGameWindow::EndGame(const char* endTextKey)
{
    if (m_pSession == nullptr)
        return;
    // A session already ended on a key keeps the end text JudgeSessionKey set; otherwise the time
    // ran out, and without an end text key the end text stays as it was.
    if (m_pSession->GetState() != CClsRmBase::kStateEnded) {
        // The game ended by itself: its time ran out.
        if (m_pDoc != nullptr)
            m_pDoc->SetLessonOutcome(kOutcomeTimeUp);
        m_pSession->TimeUp();
        m_bEnded = true;
        if (endTextKey != nullptr)
            m_strEndText = RemoveFirstLineFeed(LocalizedText(endTextKey));
    }
    EndAtOnce();
}

void BGameWindow::EndAtOnce()
{
    if (m_pSession == nullptr)
        return;
    m_bEnded = true;
    QueueDialog(MakeEndDialogLua(m_pRow != nullptr ? m_pRow->endName : "", m_strEndText));
    // Releasing the session makes any later EndGame or EndAtOnce return at once, so the end dialog
    // is queued only once.
    m_pSession.reset();
}

void BGameWindow::PlayHostMusic(const char* file)
{
    if (file == nullptr)
        return;
    // The application's music stops first so the two tracks do not play together; a file that does
    // not load leaves silence.
    if (CAppState* app = CAppState::GetExisting())
        app->StopMusic();
    m_music = TSound::Get(file, true, kMusicGroup);
    if (m_music != nullptr)
        m_music->Play(true);
}

void BGameWindow::StopHostMusic()
{
    // Without host music the user's music is left alone, so a host that never played its own music
    // does not restart it.
    if (m_music == nullptr)
        return;
    m_music->StopAll();
    m_music.reset();
    if (CAppState* app = CAppState::GetExisting())
        app->PlayUserMusic();
}

// ---------------------------------------------------------------------------
// BPauseWindow

BPauseWindow::BPauseWindow() : TImage(true)
{
    // Flag and focus are set in the constructor, so the picture takes keys from the moment it is
    // built.
    SetFlagBits(kWindowTakesFocus, true);
    TWindowManager* manager = GetWindowManager();
    if (TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr)
        top->SetFocusWindow(this);
}

BPauseWindow::~BPauseWindow()
{
    // Only a layer whose focus child is still this window: the layer below
    // may have given the focus to another since.
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr)
        return;
    // Every layer still in the stack is checked, not only the one the window joined, because the
    // window may be destroyed after other layers were pushed above it.
    for (TModalWindow* layer : manager->GetModalStack()) {
        if (layer->GetFocusWindow() == this)
            layer->SetFocusWindow(nullptr);
    }
}

std::unique_ptr<TWindow> BPauseWindow::Create()
{
    return std::make_unique<BPauseWindow>();
}

TClassId BPauseWindow::GetClassId()
{
    return reinterpret_cast<TClassId>(&BPauseWindow::Create);
}

bool BPauseWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TImage::IsKindOf(id);
}

void BPauseWindow::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);
}

bool BPauseWindow::OnKeyDown(uint8_t key, int32_t modifiers)
{
    (void)key;
    (void)modifiers;
    // Returning true consumes every key-down event, so none reaches the host below while the pause
    // picture exists.
    return true;
}
