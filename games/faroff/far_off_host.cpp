/*
 * Runs the far-off voyage inside a game window. The constructor resets and starts a typing session
 * and marks it as a pace game. It then builds the voyage from the session's text and the row's
 * speed goal, and starts music for the user's level. OnChar lets the session judge each key and
 * settles the race when the session ends on it. It then copies the session's pace state into
 * m_pace and on to the voyage, and finally reports the key as correct or wrong. On each timer
 * tick, CheckEnd opens the end dialog once the voyage is finished, and otherwise only applies the
 * idle pace.
 */
#include "games/faroff/far_off_host.h"

#include "games/faroff/far_off_game.h"
#include "games/framework/game.h"
#include "screens/app/screen_helpers.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;
constexpr int32_t kHostTickMs = 200;
// A grade above this meets the goal: the race is finished.
constexpr int32_t kPassingGrade = 1;

// The current user's level in the user's own typing mode; 0 without one.
int CurrentLevel()
{
    CAppState* app = CAppState::GetExisting();
    CTolvaDoc* doc = app != nullptr ? app->GetDocument() : nullptr;
    if (doc == nullptr)
        return 0;
    const CUserProfile& profile = doc->GetProfile();
    // The level is read for the profile's current mode, so the music follows whichever mode is
    // active when the host is built.
    return profile.GetLevel(profile.GetMode());
}

}  // namespace

FarOffGame::FarOffGame() : BGameWindow(*FindGameHostRow("FarOffGame"))
{
    ResetSession();
    StartSession();
    // The pace is the voyage's, however it was launched; the games hall's
    // launch alone would set it.
    if (m_pSession != nullptr)
        m_pSession->SetGameKind(CClsRmBase::kPaceGameKind);
    TakeHostFocus();
    // Without a session no voyage is set, and OnChar and CheckEnd then return early.
    if (m_pSession != nullptr)
        SetGame(std::make_unique<TolvaGames::KFarOffGame>(m_pSession->GetText(), GetRowSpeedGoal()));
    // With no document CurrentLevel gives 0, which MusicForLevel's default turns into the beginner
    // music.
    PlayHostMusic(MusicForLevel(CurrentLevel()));
}

FarOffGame::~FarOffGame()
{
    StopHostMusic();
}

std::unique_ptr<TWindow> FarOffGame::Create()
{
    return std::make_unique<FarOffGame>();
}

TClassId FarOffGame::GetClassId()
{
    // The address of this class's own Create function serves as its id, so it differs from the
    // base class's id.
    return reinterpret_cast<TClassId>(&FarOffGame::Create);
}

bool FarOffGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

const char* FarOffGame::MusicForLevel(int level)
{
    switch (level) {
    case 1:
        return "games/faroff/sfx/intermediate music.ogg";
    case 2:
        return "games/faroff/sfx/advanced music.ogg";
    default:
        return "games/faroff/sfx/beginner music.ogg";
    }
}

TolvaGames::KFarOffGame* FarOffGame::GetFarOffGame() const
{
    // The check only proves a KGame; the cast to KFarOffGame relies on the game given to SetGame,
    // as in the constructor.
    if (m_pGame == nullptr || !m_pGame->IsKindOf(TolvaGames::KGame::GetClassId()))
        return nullptr;
    return static_cast<TolvaGames::KFarOffGame*>(m_pGame);
}

bool FarOffGame::OnChar(uint8_t character)
{
    // While paused, no key reaches the session; false leaves the character unhandled.
    if (m_bPaused)
        return false;
    if (character == kEsc)
        PauseGame(GetRow()->pauseName);
    // Enter reaches the session as a space.
    const uint8_t key = IsEnterKey(character) ? ' ' : character;
    // Backspace is refused, since the session judges every key with no correction.
    if (m_pSession == nullptr || key == kBackspace)
        return false;
    TolvaGames::KFarOffGame* game = GetFarOffGame();
    if (game != nullptr && game->IsRaceOver())
        return false;

    bool judged = false;
    bool correct = false;
    if (m_pSession->IsRunning()) {
        bool accepted = false;
        // A key the session does not accept changes neither the pace nor the voyage.
        m_pSession->OnKey(key, &accepted, &correct);
        if (!accepted)
            return false;
        judged = true;
        if (m_pSession->GetState() == CClsRmBase::kStateEnded) {
            m_bEnded = true;
            // The result text is kept for the end dialog.
            m_strEndText = RemoveFirstLineFeed(m_pSession->GetResultText());
            if (game != nullptr) {
                // Example: a verdict of 2 finishes the race, while a verdict of 1 or lower makes
                // the airship fail.
                if (m_pSession->m_nVerdict > kPassingGrade)
                    game->FinishRace();
                else
                    game->FailRace();
            }
        }
    }

    // The pace is read after every key that gets this far, even once the session has stopped
    // running.
    m_pSession->GetPaceState(m_pace);
    if (game != nullptr) {
        // Idle outranks slowing down, which outranks speeding up; with none of them set the pace
        // is steady.
        if (m_pace.idle)
            game->SetPace(TolvaGames::KFarOffGame::kPaceIdle);
        else if (m_pace.slowingDown)
            game->SetPace(TolvaGames::KFarOffGame::kPaceSlower);
        else if (m_pace.speedingUp)
            game->SetPace(TolvaGames::KFarOffGame::kPaceFaster);
        else
            game->SetPace(TolvaGames::KFarOffGame::kPaceSteady);
    }

    // The voyage hears the key only after its pace is set and, on the last key, after FinishRace
    // or FailRace.
    if (judged && game != nullptr) {
        const TSharedString typed = TSharedString::Format("%c", key);
        if (correct)
            game->OnCorrectKey(typed);
        else
            game->OnWrongKey(typed);
    }
    return true;
}

bool FarOffGame::OnTimer()
{
    CheckEnd(kHostTickMs);
    return true;
}

void FarOffGame::CheckEnd(int32_t)
{
    TolvaGames::KFarOffGame* game = GetFarOffGame();
    if (game == nullptr)
        return;
    if (game->IsFinished()) {
        ShowEndDialog();
        return;
    }
    if (m_pSession == nullptr)
        return;
    // Between keys only the idle state is applied; the other paces are set only by OnChar.
    m_pSession->GetPaceState(m_pace);
    if (m_pace.idle)
        game->SetPace(TolvaGames::KFarOffGame::kPaceIdle);
}

void FarOffGame::ShowEndDialog()
{
    // The row supplies which end text the dialog shows.
    EndGame(GetRow()->endTextKey);
}
