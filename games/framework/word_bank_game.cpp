#include "games/framework/word_bank_game.h"

#include <string>
#include <utility>

#include "games/framework/game.h"
#include "games/framework/generated_session.h"
#include "screens/app/screen_helpers.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;
// The lesson outcome of a game that ended by itself: its time ran out.
constexpr int kOutcomeTimeUp = 3;

// The bank: 500 characters of words of at most 8 letters, the host's stop
// on error written, the lesson's own text in front.
const TGeneratedStart kWordBankStart = {500, 8, true, &GenerateWordBankWords, true};

TSharedString Blanks(int count)
{
    return TSharedString(std::string(static_cast<size_t>(count), ' ').c_str());
}

}  // namespace

// ---------------------------------------------------------------------------
// BWordBankGame

BWordBankGame::BWordBankGame() : BGameWindow(true)
{
}

BWordBankGame::BWordBankGame(const TGameHostRow& row) : BGameWindow(row)
{
}

BWordBankGame::~BWordBankGame() = default;

std::unique_ptr<TWindow> BWordBankGame::Create()
{
    return std::make_unique<BWordBankGame>();
}

TClassId BWordBankGame::GetClassId()
{
    return reinterpret_cast<TClassId>(&BWordBankGame::Create);
}

bool BWordBankGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

void BWordBankGame::SetWordBankText(const TSharedString& word)
{
    if (m_pSession == nullptr)
        return;
    TSharedString typed = m_pSession->GetText();
    typed.Replace(" ", TSharedString(), TSharedString::kReplaceAll);
    m_pSession->m_nPos = typed.Length();
    m_pSession->SetText(typed + word + Blanks(kTrailingBlanks));
}

void BWordBankGame::ClearWordBankText()
{
    if (m_pSession != nullptr)
        m_pSession->SetText(Blanks(kEmptyBlanks));
}

// ---------------------------------------------------------------------------
// BWordBankHost

BWordBankHost::BWordBankHost(const TGameHostRow& row) : BWordBankGame(row)
{
}

BWordBankHost::~BWordBankHost()
{
    StopHostMusic();
}

void BWordBankHost::BuildHost(const GameMaker& makeGame, const char* music)
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    if (m_pSession != nullptr && makeGame)
        SetGame(makeGame(m_pSession->GetText(), GetSpeedGoal(1)));
    PlayHostMusic(music);
    // The game keeps the bank; the session starts empty.
    ClearWordBankText();
}

void BWordBankHost::StartSession()
{
    StartGeneratedSession(kWordBankStart);
}

bool BWordBankHost::OnChar(uint8_t character)
{
    if (m_bPaused)
        return false;
    // Esc only pauses: as a letter it would cost the player a wrong letter.
    if (character == kEsc) {
        PauseGame(GetRow() != nullptr ? GetRow()->pauseName : "");
        return true;
    }
    const uint8_t key = IsEnterKey(character) ? ' ' : character;
    if (m_pSession == nullptr || key == kBackspace)
        return false;
    if (!m_pSession->IsRunning())
        return true;
    // The game first: a word picked by this letter is the session's current
    // word when the session judges it.
    if (m_pGame != nullptr)
        SendLetter(*m_pGame, TSharedString::Format("%c", key));
    // The blanks after the current word are no text to type.
    if (key == ' ' && m_pSession->GetExpectedCharText() == TSharedString(" "))
        m_pSession->AddError();
    else
        m_pSession->PressKey(key, 0);
    if (m_pSession->GetState() == CClsRmBase::kStateEnded) {
        m_strEndText = RemoveFirstLineFeed(m_pSession->GetResultText());
        if (EndsWhenTheSessionEnds())
            ShowLoseDialog();
    }
    return true;
}

bool BWordBankHost::OnTimer()
{
    if (m_pGame != nullptr && IsGameDone(*m_pGame)) {
        if (IsGameWon(*m_pGame))
            ShowWinDialog();
        else
            ShowLoseDialog();
    }
    return true;
}

void BWordBankHost::ShowWinDialog()
{
    ShowEnd(true);
}

void BWordBankHost::ShowLoseDialog()
{
    ShowEnd(false);
}

void BWordBankHost::ShowEnd(bool won)
{
    if (m_pSession == nullptr)
        return;
    if (m_pSession->GetState() != CClsRmBase::kStateEnded) {
        // The game ended by itself: its time ran out. The lesson end that
        // TimeUp runs writes the result.
        if (m_pDoc != nullptr)
            m_pDoc->SetLessonOutcome(kOutcomeTimeUp);
        m_pSession->TimeUp();
        m_bEnded = true;
        m_strEndText = m_pSession->GetResultText();
        if (!won && m_pGame != nullptr && IsGameDone(*m_pGame)) {
            if (const char* key = GetLoseTextKey(*m_pGame))
                m_strEndText = LocalizedText(key);
        }
        m_strEndText = RemoveFirstLineFeed(m_strEndText);
    }
    EndAtOnce();
}
