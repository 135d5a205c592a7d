/*
 * Runs the rock slide. The constructor sets up the pieces, the word list and the fall speeds from
 * the speed goal, then deals the first word. OnLetter judges each typed letter against the dealt
 * word: it hides rocks and scores, and on a finished word it deals and drops the next row at once.
 * Update advances the drop clock, gives up a word whose time ran out, and moves each falling rock
 * by its physics. It lands a rock on its column's pile through Land, which can end the game.
 * Nothing falls until the first letter sets the started flag and the last update time, which
 * Update needs for its time steps.
 */
#include "games/rockslide/rock_slide_game.h"

#include <algorithm>

#include "framework/platform.h"
#include "games/framework/game_object.h"
#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "games/rockslide/rock_pieces.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "screens/app/word_lists.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

constexpr int kEffectGroup = 1000;

// The score: black, in a box of 135 x 45 at (775, 108); the Spanish picture
// behind it at (785, 118).
constexpr uint32_t kScoreSize = 30;
constexpr float kScoreX = 775.0f;
constexpr float kScoreY = 108.0f;

// Falls back to 0 when there is no platform, which DropRocks turns into a spin of -1.
uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr ? platform->Random() : 0;
}

std::shared_ptr<TSound> Effect(const char* name)
{
    return TSound::Get(name, true, kEffectGroup);
}

void Play(const std::shared_ptr<TSound>& sound)
{
    if (sound)
        sound->Play(false);
}

void Invalidate()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

// Grows a value by 5 %: 1.0 becomes 1.05, then 1.1025 on the next deal.
float Grown(float value)
{
    return value + 0.05f * value;
}

}  // namespace

KRockSlideGame::KRockSlideGame(const TSharedString& text, int32_t speedGoal)
{
    m_correct = Effect("games/rockslide/sfx/correct.ogg");
    m_error = Effect("games/rockslide/sfx/error.ogg");
    m_lose = Effect("games/rockslide/sfx/Lose.ogg");
    m_win = Effect("games/rockslide/sfx/win.ogg");
    m_rockLands = Effect("games/rockslide/sfx/rock lands.ogg");

    m_bSpanish = UserIsSpanish();
    // Created but not added as an object; Draw shows it itself, and only for a Spanish user.
    m_scoreSpanish = KGraphic::Create(this, "games/rockslide/score_es");
    m_scoreSpanish->SetPosition(785.0f, 118.0f, 0);

    m_scoreLabel = (new KBillboard(this, "0", kScoreSize, TColorF(0.0f, 0.0f, 0.0f, 1.0f), 0, 0, 135, 45, false, false))
                       ->GetSharedThis();
    m_scoreLabel->SetPosition(kScoreX, kScoreY, 0);
    AddObject(m_scoreLabel);
    m_foreground = KGraphic::Create(this, "games/rockslide/foreground");
    m_foreground->SetPosition(512.0f, 675.0f, 0);
    AddObject(m_foreground);
    m_goat = KGoat::Create(this);
    AddObject(m_goat);
    m_goat->SetPosition(743.0f, 370.0f, 0);
    m_climber = KClimber::Create(this);
    AddObject(m_climber);
    m_climber->SetPosition(900.0f, 625.0f, 0);

    // The text is cut at spaces, padded to kListLength entries and ordered by length before the
    // first deal reads it.
    m_words = SortWordsByLength(PadWordListRandomly(SplitString(text, " "), kListLength));

    // Each step stored as a float, as the speeds are kept.
    const float goal = static_cast<float>(std::max(speedGoal, kLowestGoal));
    // Worked example for a goal of 30: a = 3, seconds = 730 / 90 ≈ 8.11, acceleration = 1460 /
    // 65.8 ≈ 22.2 px/s², fall time 8111 ms and rate 1.0. From rest, half the acceleration times
    // the squared time gives the 730 px drop.
    const float a = goal / 10.0f;
    const float seconds = 730.0f / (30.0f * a);
    m_fallAcceleration = 1460.0f / (seconds * seconds);
    m_fallTime = static_cast<int32_t>(seconds * 1000.0f);
    m_bonusRate = goal / 30.0f;

    // Every column starts landing at kGround. The first DealWord then grows the rate and
    // acceleration by 5 % before any rock falls, so a goal-30 rate starts at 1.05.
    m_landing.fill(kGround);
    DealWord();
    m_finishedWords = 0;
}

KRockSlideGame::~KRockSlideGame() = default;

void KRockSlideGame::DealWord()
{
    // The growth happens on every call, also after the game ends or with no words, so each redeal
    // makes the next fall quicker while m_fallTime stays as the constructor set it.
    m_bonusRate = Grown(m_bonusRate);
    m_fallAcceleration = Grown(m_fallAcceleration);
    // The old row is dropped here; rocks that landed live on through m_stacks.
    m_falling.clear();
    if (m_bWon || m_bLost)
        return;
    if (m_wordIndex >= static_cast<int>(m_words.size()))
        m_wordIndex = 0;
    if (m_words.empty())
        return;
    const TSharedString& word = m_words[static_cast<size_t>(m_wordIndex)];
    // At most kWordLetters rocks, column i carrying letter i.
    for (int i = 0; i < word.Length() && i < kWordLetters; ++i)
        m_falling.push_back(KRock::Create(this, word.Substring(i, 1), i));
    m_dropTime = 0;
}

void KRockSlideGame::DropRocks()
{
    for (const std::shared_ptr<KRock>& rock : m_falling) {
        // Random() % 10 gives 0..9; minus 5 and divided by 5, the spin runs from -1.0 to 0.8 in
        // steps of 0.2.
        const float spin = static_cast<float>(static_cast<int>(Random() % 10) - 5) / 5.0f;
        rock->SetPhysics(
            std::make_unique<KMovementPhysics>(rock, 0.0f, 0.0f, spin, 0, 0, 1024, 768, 0.0f, m_fallAcceleration));
    }
}

void KRockSlideGame::ShowScore()
{
    // The float score is truncated to a whole number for display.
    m_scoreLabel->SetText(TSharedString::Format("%i", static_cast<int>(m_score)));
    m_scoreLabel->SetPosition(kScoreX, kScoreY, 0);
}

void KRockSlideGame::OnLetter(const TSharedString& letter)
{
    if (m_bLost || m_bWon)
        return;
    // The first letter, right or wrong, starts the clock and drops the dealt row.
    if (!m_bStarted) {
        m_bStarted = true;
        m_lastUpdate = GetElapsedTime();
        DropRocks();
    }
    // The index is taken modulo the list size and the word cut to kWordLetters as DealWord cut it,
    // so letter positions match the rocks' columns.
    TSharedString word = m_words.empty() ? TSharedString() : m_words[static_cast<size_t>(m_wordIndex) % m_words.size()];
    if (word.Length() > kWordLetters)
        word = word.Substring(0, kWordLetters);
    // A position past the word's end (an empty word) also counts as an error. A point is taken
    // only while the score is above zero.
    if (m_letterPosition >= word.Length() || letter != word.Substring(m_letterPosition, 1)) {
        Play(m_error);
        if (m_score > 0.0f) {
            m_score -= 1.0f;
            ShowScore();
        }
        return;
    }
    Play(m_correct);
    // The hidden rock is skipped by Update's fall loop and counts toward the row being all typed.
    if (m_letterPosition < static_cast<int>(m_falling.size()))
        m_falling[static_cast<size_t>(m_letterPosition)]->m_visible = false;
    // Whole seconds left before the word is given up (truncated), plus the
    // rate.
    m_score += static_cast<float>((m_fallTime - m_dropTime) / 1000) + m_bonusRate;
    ShowScore();
    if (++m_letterPosition < word.Length())
        return;
    // On a finished word the next row drops at once without waiting for a letter; DealWord resets
    // the drop clock.
    ++m_wordIndex;
    ++m_finishedWords;
    m_letterPosition = 0;
    // A win skips the redeal, so the last row stays as typed.
    if (m_finishedWords >= kWordsToWin) {
        Play(m_win);
        m_bWon = true;
        m_climber->PlayEnd(true);
        return;
    }
    DealWord();
    DropRocks();
    m_climber->OnCorrect(letter);
}

void KRockSlideGame::Land(KRock& rock, const std::shared_ptr<KRock>& held)
{
    const int column = rock.GetColumn();
    // The column's landing height: 730 for the first rock, 670 for the second, and 730 - 9 x 60 =
    // 190 for the tenth.
    const float height = m_landing[static_cast<size_t>(column)];
    Play(m_rockLands);
    rock.GetLabel()->m_visible = false;
    // Without its rule the rock is skipped by Update from now on, so it lands once.
    rock.ClearPhysics();
    rock.SetPosition(rock.GetPosition().x, height, 0);
    std::vector<std::shared_ptr<KRock>>& stack = m_stacks[static_cast<size_t>(column)];
    // The shared pointer keeps the rock alive after the next deal clears the row.
    stack.push_back(held);
    // Only a stack reaching exactly kColumnRocks loses, and only once; later landings raise no
    // second loss.
    if (static_cast<int>(stack.size()) == kColumnRocks && !m_bLost) {
        Play(m_lose);
        m_bLost = true;
        m_climber->PlayEnd(false);
    }
    m_landing[static_cast<size_t>(column)] = height - kRockHeight;
}

void KRockSlideGame::Update(int32_t gameTime)
{
    // The climber's move rule runs even before the start and after the end, so his step and end
    // moves keep going.
    if (KMoveToPos* move = m_climber->GetMoveRule())
        move->Apply(gameTime);
    // Before the first letter only the screen is redrawn; m_lastUpdate is not set yet.
    if (!m_bStarted) {
        Invalidate();
        return;
    }
    const int32_t dt = gameTime - m_lastUpdate;
    m_lastUpdate = gameTime;
    // After the end the game keeps updating; the finished flag rises once more than kEndWaitMs has
    // gathered.
    if (m_bWon || m_bLost) {
        m_endWait += dt;
        if (m_endWait > kEndWaitMs)
            m_bFinished = true;
    }
    m_dropTime += dt;
    const bool allTyped = std::none_of(m_falling.begin(), m_falling.end(),
                                       [](const std::shared_ptr<KRock>& rock) { return rock->m_visible; });
    // An empty row counts as all typed. So once won or lost, when DealWord deals nothing, every
    // update steps the index and redeals.
    if (allTyped || m_dropTime > m_fallTime) {
        ++m_wordIndex;
        m_letterPosition = 0;
        DealWord();
        DropRocks();
        m_dropTime = 0;
    }
    // A copy: a landing never deals, but the list must not move under the
    // loop.
    const std::vector<std::shared_ptr<KRock>> falling = m_falling;
    for (const std::shared_ptr<KRock>& rock : falling) {
        if (!rock->m_visible || rock->GetPhysics() == nullptr)
            continue;
        rock->Update(gameTime);
        const int column = rock->GetColumn();
        // y grows downward here: a rock lands once it passes its column's landing height.
        if (rock->GetPosition().y > m_landing[static_cast<size_t>(column)])
            Land(*rock, rock);
    }
    KGame::Update(gameTime);
    Invalidate();
}

void KRockSlideGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d is called only when Begin2d succeeded.
    const bool began = renderer != nullptr && renderer->Begin2d();
    const TDrawParams fresh(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    if (m_bSpanish)
        m_scoreSpanish->Draw(fresh);
    KGame::Draw();
    // Rocks are not added as objects, so they are drawn here after the base draw; landed ones are
    // drawn again through their stacks.
    for (const std::shared_ptr<KRock>& rock : m_falling) {
        if (rock->m_visible)
            rock->Draw(fresh);
    }
    for (const std::vector<std::shared_ptr<KRock>>& stack : m_stacks) {
        for (const std::shared_ptr<KRock>& rock : stack)
            rock->Draw(fresh);
    }
    if (began)
        renderer->End2d();
}

// Only passes to the base; letters are judged in OnLetter, which the host calls through
// SendLetter.
void KRockSlideGame::OnCorrectKey(const TSharedString& typed)
{
    KGame::OnCorrectKey(typed);
}

void KRockSlideGame::OnWrongKey(const TSharedString& typed)
{
    KGame::OnWrongKey(typed);
}

}  // namespace TolvaGames
