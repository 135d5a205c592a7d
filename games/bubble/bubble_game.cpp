/*
 * Runs the bubble dance. The constructor builds the stage, sets the pace and thresholds from the
 * speed goal, and releases the first bubble. Update then moves the bubbles, releases new ones on a
 * timer and tracks which bubble is in the platform band. OnLetter and OnWrongKey turn typed keys
 * into pops or misses. ReleaseBubble is the only place that advances the text, speeds up the pace
 * and raises the finished flag, so the host learns the outcome only through IsFinished and the pop
 * count.
 */
#include "games/bubble/bubble_game.h"

#include "framework/platform.h"
#include "games/bubble/bubble_pieces.h"
#include "games/framework/movement_rules.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

// Sound group given to every effect sound that the constructor loads.
constexpr int kEffectGroup = 1000;

// The stage, in the order it is added (the first added is drawn on top).
constexpr float kDancerX = 512.0f;
constexpr float kDancerY = 80.0f;
constexpr float kPlatformX = 512.0f;
constexpr float kPlatformY = 195.0f;
struct TEffectRow {
    const char* animation;
    float x;
    float y;
};
constexpr TEffectRow kEffects[5] = {
    {"games/bubble/lightsleft.xml", 160.0f, 90.0f}, {"games/bubble/lightsright.xml", 840.0f, 90.0f},
    {"games/bubble/topstar.xml", 806.0f, 275.0f},   {"games/bubble/leftstar.xml", 218.0f, 624.0f},
    {"games/bubble/starright.xml", 739.0f, 642.0f},
};

// Goals above this take the middle thresholds, above kHighestGoal the last.
constexpr int32_t kMiddleGoal = 40;
// Rows are chosen by the goal: 40 or below takes the first row, 41 to 75 the second, and only
// goals above 75 (clamped to 75 for the pace) take the last. Each row counts released bubbles.
constexpr std::array<int32_t, 3> kThresholds[3] = {{10, 20, 30}, {15, 30, 45}, {20, 40, 60}};

// A speed-up adds an eighth of the factor; the next bubble after the start
// or a speed-up waits this many intervals.
constexpr float kSpeedUp = 0.125f;
constexpr float kFirstWait = 2.5f;

uint32_t NextRandom()
{
    TPlatform* platform = TPlatform::Get();
    // Without a platform every draw is 0, so each random choice takes its first entry.
    return platform != nullptr ? platform->Random() : 0;
}

}  // namespace

TBubblePace KBubbleGame::PaceOf(float factor)
{
    TBubblePace pace;
    pace.factor = factor;
    // Worked for goal 10: factor 10/15 ≈ 0.667 gives a rise time of 730/40 = 18.25 s, a speed of
    // 2920/333.06 ≈ 8.77 px/s and an interval of 18250/3 = 6083 ms. For goal 75, factor 5 gives
    // 2.433 s, about 493 px/s and 2433/3 = 811 ms.
    pace.riseTime = 730.0f / (pace.factor * 60.0f);
    pace.speed = 2920.0f / (pace.riseTime * pace.riseTime);
    pace.interval = static_cast<int32_t>(pace.riseTime * 1000.0f) / 3;
    return pace;
}

KBubbleGame::KBubbleGame(const TSharedString& text, int32_t speedGoal)
{
    for (size_t i = 0; i < m_missSounds.size(); ++i)
        m_missSounds[i] = TSound::Get(
            TSharedString::Format("games/bubble/sfx/negative %i.ogg", static_cast<int>(i + 1)), true, kEffectGroup);
    for (size_t i = 0; i < m_popSounds.size(); ++i)
        m_popSounds[i] = TSound::Get(TSharedString::Format("games/bubble/sfx/positive %i.ogg", static_cast<int>(i + 1)),
                                     true, kEffectGroup);

    m_dancer = KDancer::Create(this);
    AddObject(m_dancer);
    m_dancer->SetPosition(kDancerX, kDancerY, 0);
    m_platform = KBubblePlatform::Create(this);
    AddObject(m_platform);
    m_platform->SetPosition(kPlatformX, kPlatformY, 0);
    for (size_t i = 0; i < m_effects.size(); ++i) {
        m_effects[i] = KBubbleAmbience::Create(this, kEffects[i].animation);
        AddObject(m_effects[i]);
        m_effects[i]->SetPosition(kEffects[i].x, kEffects[i].y, 0);
    }

    m_text = text;
    // Blanks are dropped so that every bubble carries a character that can be typed.
    m_text.Replace(" ", "", TSharedString::kReplaceAll, 0);

    // A goal of 0 (a ten-key goal of 1 to 3, divided by 4) would make the
    // rise time infinite: the slowest pace stands for every goal below it.
    int32_t goal = speedGoal < kLowestGoal ? kLowestGoal : speedGoal;
    // Goals above 75 get the pace of 75 but the longest thresholds, 20, 40 and 60.
    if (goal > kHighestGoal) {
        goal = kHighestGoal;
        m_thresholds = kThresholds[2];
    } else {
        m_thresholds = kThresholds[goal > kMiddleGoal ? 1 : 0];
    }
    m_pace = PaceOf(static_cast<float>(goal) / 15.0f);

    // Running from here, game time 0 included.
    m_bStarted = true;
    // Update measures its first step from here, so game time before construction is not counted.
    m_nLastUpdate = GetElapsedTime();
    // The first bubble goes out at once, with both the release and level clocks at 0.
    ReleaseBubble();
}

KBubbleGame::~KBubbleGame() = default;

void KBubbleGame::ReleaseBubble()
{
    // Past the text's end the letter is empty, and OnLetter never pops such a bubble.
    const TSharedString letter = m_nTextPos < m_text.Length() ? m_text.Substring(m_nTextPos, 1) : TSharedString();
    // The position counts released bubbles, so the threshold checks below compare bubble counts.
    ++m_nTextPos;
    std::shared_ptr<KBubble> bubble = KBubble::Create(this, letter, m_pace.speed);
    bubble->Launch();
    m_bubbles.push_back(bubble);
    m_nReleaseTime = 0;

    // With the first row, the 10th and 20th releases raise the factor by an eighth (0.667 to
    // 0.75). Zeroing the level clock makes Update wait 2.5 of the new, shorter intervals before
    // the next bubble.
    if (m_nTextPos == m_thresholds[0] || m_nTextPos == m_thresholds[1]) {
        m_nLevelTime = 0;
        m_pace = PaceOf(m_pace.factor + kSpeedUp * m_pace.factor);
    }
    // The game finishes as the last threshold's bubble is released; that bubble still rises, but
    // letters are ignored from then on.
    if (m_nTextPos == m_thresholds[2])
        m_bFinished = true;
}

void KBubbleGame::Update(int32_t gameTime)
{
    if (!m_bStarted)
        return;
    // Game time since the last call feeds both clocks. Every release zeroes the release clock;
    // only a threshold zeroes the level clock.
    const int32_t dt = gameTime - m_nLastUpdate;
    m_nReleaseTime += dt;
    m_nLevelTime += dt;
    m_nLastUpdate = gameTime;

    // The level clock only gates the wait after the start or a speed-up. Past 2.5 intervals, a
    // bubble goes out each time the release clock exceeds one interval.
    if (static_cast<float>(m_nLevelTime) > kFirstWait * static_cast<float>(m_pace.interval) &&
        m_nReleaseTime > m_pace.interval)
        ReleaseBubble();

    // The vector holds bubbles in release order, so when several are in the band the last one
    // released ends up as current. Popped bubbles and bubbles without a rule are neither moved nor
    // considered.
    for (const std::shared_ptr<KBubble>& bubble : m_bubbles) {
        if (bubble->IsPopped() || bubble->GetRule() == nullptr)
            continue;
        bubble->GetRule()->Apply(gameTime);
        const float y = bubble->GetPosition().y;
        if (y > kBandTop && y < kBandBottom) {
            m_current = bubble;
            m_bActive = true;
        }
    }
    // Y grows downwards, so the band is left once the current bubble's y falls below 60. Only
    // leaving the band clears the flag here.
    if (m_bActive && m_current != nullptr && m_current->GetPosition().y < kBandTop)
        m_bActive = false;
    m_platform->SetLit(m_bActive);

    KGame::Update(gameTime);
    // Invalidates the window so the moved bubbles are redrawn.
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void KBubbleGame::OnLetter(const TSharedString& letter)
{
    if (m_bFinished)
        return;
    // A letter with no bubble in the band, or after the current bubble has popped, counts as a
    // miss.
    if (!m_bActive || m_current == nullptr || m_current->IsPopped()) {
        Miss();
        return;
    }
    // A bubble past the text's end carries no letter: nothing pops it.
    const TSharedString& expected = m_current->GetLetter();
    if (expected.Length() == 0 || !(letter == expected)) {
        Miss();
        return;
    }
    m_current->OnCorrect(letter);
    m_dancer->OnCorrect(letter);
    ++m_nPops;
    // Clearing the flag makes the next letter a miss until a later Update finds a bubble in the
    // band.
    m_bActive = false;
    PlayOnce(m_popSounds[NextRandom() % m_popSounds.size()]);
}

void KBubbleGame::Miss()
{
    PlayOnce(m_missSounds[NextRandom() % m_missSounds.size()]);
    ++m_nMisses;
    // With the limit at 25, the 26th miss finishes the game.
    if (m_nMisses > kMissLimit)
        m_bFinished = true;
}

void KBubbleGame::OnCorrectKey(const TSharedString& typed)
{
    // Pops come only through OnLetter; a correct key is left to the base.
    KGame::OnCorrectKey(typed);
}

void KBubbleGame::OnWrongKey(const TSharedString&)
{
    if (!m_bFinished)
        Miss();
}

void KBubbleGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d runs only when Begin2d succeeded.
    const bool began = renderer != nullptr && renderer->Begin2d();
    const TDrawParams fresh(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    // The base draws the stage first, so the bubbles drawn after it appear over it.
    KGame::Draw();
    for (const std::shared_ptr<KBubble>& bubble : m_bubbles)
        bubble->Draw(fresh);
    if (began)
        renderer->End2d();
}

}  // namespace TolvaGames
