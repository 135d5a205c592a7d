/*
 * Hosts the bubble dance in a window. The constructor opens a session, hands its lower-cased text
 * and the row's speed goal to a new KBubbleGame, and swaps the user's music for the row's track.
 * Typed letters go to the game, and each timer tick checks the finished flag to show the win or
 * lose dialog.
 */
#include "games/bubble/bubble_host.h"

#include "games/bubble/bubble_game.h"
#include "games/framework/game.h"
#include "render/sound/sound.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"

namespace {

constexpr int kMusicGroup = 1001;

}  // namespace

BubbleGame::BubbleGame() : BLetterGame(*FindGameHostRow("BubbleGame"))
{
    // The session is reset and started before its text is read; with no session, no game is set.
    ResetSession();
    StartSession();
    TakeHostFocus();
    if (m_pSession != nullptr) {
        TSharedString text = m_pSession->GetText();
        text.ToLower();
        SetGame(std::make_unique<TolvaGames::KBubbleGame>(text, GetRowSpeedGoal()));
    }
    // The user's music stops before the track starts; the destructor restarts it.
    if (CAppState* app = CAppState::GetExisting())
        app->StopMusic();
    m_music = TSound::Get(GetRow()->music, true, kMusicGroup);
    if (m_music != nullptr)
        m_musicCopy = m_music->Play(true);
}

BubbleGame::~BubbleGame()
{
    if (m_musicCopy != nullptr)
        m_musicCopy->Stop();
    if (CAppState* app = CAppState::GetExisting())
        app->PlayUserMusic();
}

std::unique_ptr<TWindow> BubbleGame::Create()
{
    return std::make_unique<BubbleGame>();
}

TClassId BubbleGame::GetClassId()
{
    // The address of Create serves as an id unique to this class.
    return reinterpret_cast<TClassId>(&BubbleGame::Create);
}

bool BubbleGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BLetterGame::IsKindOf(id);
}

TolvaGames::KBubbleGame* BubbleGame::GetBubbleGame() const
{
    if (m_pGame == nullptr || !m_pGame->IsKindOf(TolvaGames::KGame::GetClassId()))
        return nullptr;
    return static_cast<TolvaGames::KBubbleGame*>(m_pGame);
}

void BubbleGame::SendLetter(TolvaGames::KGame& game, const TSharedString& letter)
{
    if (game.IsKindOf(TolvaGames::KGame::GetClassId()))
        static_cast<TolvaGames::KBubbleGame&>(game).OnLetter(letter);
}

bool BubbleGame::OnTimer()
{
    TolvaGames::KBubbleGame* game = GetBubbleGame();
    if (game == nullptr || !game->IsFinished())
        return true;
    // Winning needs 21 pops or more; anything less shows the lose dialog.
    if (game->GetPopCount() > kPopsToBeat)
        ShowWinDialog();
    else
        ShowLoseDialog();
    return true;
}
