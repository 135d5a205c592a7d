/*
 * The host window of the penguin game builds the game from the session's text and its speed goal,
 * then judges every key itself. OnChar sends Esc to the pause, drops keys while the game is not
 * ready, types Enter as a blank and moves the session's position past blanks and line feeds. It
 * then tells the game whether the key matches the expected character, and only then hands the key
 * to the session. When that key ends the session, the penguin's jump onto the shore starts;
 * OnTimer closes the window once the game reports finished.
 */
#include "games/penguin/penguin_host.h"

#include "games/penguin/penguin_game.h"
#include "screens/app/screen_helpers.h"
#include "tutor/cls_rm_base.h"
#include "tutor/lesson_record.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;

const TGameHostRow& PenguinRow()
{
    // The row is looked up on the first call only and kept for every later call.
    static const TGameHostRow* row = FindGameHostRow("PenguinGame");
    return *row;
}

// Only a lone blank or a lone line feed counts; any other character is judged as typed.
bool IsSkipped(const TSharedString& expected)
{
    return expected == " " || expected == "\n";
}

}  // namespace

PenguinGame::PenguinGame() : BGameWindow(PenguinRow())
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    if (m_pSession == nullptr)
        return;
    // Ten-key only when there is a lesson and its mode is 1; with no lesson the unit is the
    // ordinary one.
    const bool tenKey = m_pLesson != nullptr && m_pLesson->GetMode() == 1;
    auto game = std::make_unique<TolvaGames::KPenguinGame>(m_pSession->GetText(), GetRowSpeedGoal(), m_pSession.get(),
                                                           tenKey);
    // The pointer is taken before the move, which leaves `game` empty, and is kept only if SetGame
    // left a game in place.
    TolvaGames::KPenguinGame* penguin = game.get();
    SetGame(std::move(game));
    m_pPenguin = m_pGame != nullptr ? penguin : nullptr;
}

PenguinGame::~PenguinGame() = default;

std::unique_ptr<TWindow> PenguinGame::Create()
{
    return std::make_unique<PenguinGame>();
}

TClassId PenguinGame::GetClassId()
{
    return reinterpret_cast<TClassId>(&PenguinGame::Create);
}

bool PenguinGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

bool PenguinGame::OnChar(uint8_t character)
{
    if (m_bPaused)
        return false;
    if (character == kEsc) {
        // Esc pauses and is no typed key: the penguin does not hear it.
        PauseGame(PenguinRow().pauseName);
        return false;
    }
    if (m_pPenguin != nullptr && !m_pPenguin->m_bReady)
        return false;
    const uint8_t key = IsEnterKey(character) ? ' ' : character;
    if (m_pSession == nullptr || key == kBackspace)
        return false;

    // The player never types the blanks and line breaks: the session's
    // position passes over them.
    const int32_t length = m_pSession->GetTextLength();
    TSharedString expected = m_pSession->GetExpectedCharText();
    // The loop stops at the text's length, so at the very end the expected text can still be a
    // blank; from position 3 on a blank, the position moves to 4.
    while (IsSkipped(expected) && m_pSession->m_nPos < length) {
        ++m_pSession->m_nPos;
        expected = m_pSession->GetExpectedCharText();
    }
    if (m_pPenguin != nullptr) {
        if (TSharedString::Format("%c", key) == expected)
            m_pPenguin->OnCorrectKey(expected);
        else
            m_pPenguin->OnWrongKey(expected);
    }
    // The game has already heard the key; a session that is not running records nothing more.
    if (!m_pSession->IsRunning())
        return true;
    m_pSession->PressKey(key, 0);
    // The game's finish comes from the session ending on this key, not from the game's own word
    // count.
    if (m_pSession->GetState() == CClsRmBase::kStateEnded) {
        m_bEnded = true;
        m_strEndText = RemoveFirstLineFeed(m_pSession->GetResultText());
        if (m_pPenguin != nullptr)
            m_pPenguin->PlayFinish();
    }
    return true;
}

bool PenguinGame::OnTimer()
{
    if (m_pPenguin != nullptr && m_pPenguin->m_bFinished)
        EndGame(PenguinRow().endTextKey);
    return true;
}
