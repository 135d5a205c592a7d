/*
 * Runs the penguin game. Floes carrying the text's words drift in at a pace set by the speed goal.
 * The penguin rides the current floe and jumps to the next one on the first letter of the
 * following word; a key past the newest floe's word sends it to the shore for two win animations.
 * Each Update, using the ms since the last one, advances the intro (dive, leap, reveal), checks
 * for a fall, spawns floes, sets readiness, moves the penguin and runs the end clocks. m_bFinished
 * is raised after a fall or after the wins.
 */
#include "games/penguin/penguin_game.h"

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/framework/game_text.h"
#include "games/penguin/penguin_pieces.h"
#include "render/animated_sprite.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "tutor/cls_rm_base.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

constexpr int kEffectGroup = 1000;
const TColorF kBlack(0.0f, 0.0f, 0.0f, 1.0f);
// The least pace, in words a minute over 6.
constexpr int32_t kLeastPace = 10;
// A floe passes (1000, 538) five seconds after it is made.
constexpr float kPassX = 1000.0f;
constexpr float kPassY = 538.0f;
constexpr float kPassTime = 5.0f;
constexpr float kFloeSpeed = 500.0f;
constexpr float kSlope = 0.125f;
// The leap lands the penguin as the first floe reaches this x.
constexpr float kLeapX = 850.0f;
// The shore's landing point.
const TVec2 kShore(800.0f, 743.0f);
// The wins play here.
constexpr float kWinX = 800.0f;
constexpr float kWinY = 625.0f;
// The berg shows its empty frame until a floe breaks up.
constexpr int32_t kBergRestFrame = 7;
// The figure moves a little on the first correct key.
constexpr float kWpmX = 175.0f;
constexpr float kWpmY = 132.0f;
constexpr float kWpmTypedX = 180.0f;
constexpr float kWpmTypedY = 137.0f;

TSharedString Label(const char* label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    return table != nullptr ? table->GetString(label) : TSharedString(label);
}

bool IsBreak(char c)
{
    return c == ' ' || c == '\n';
}

}  // namespace

KPenguinGame::TPace KPenguinGame::PaceOf(int32_t speedGoal)
{
    TPace pace;
    // This is integer division, so any goal below 60 is raised to the least pace of 10.
    pace.n = speedGoal / 6;
    if (pace.n < kLeastPace)
        pace.n = kLeastPace;
    const float perSecond = static_cast<float>(pace.n) / 60.0f;
    // A new floe comes every 0.75 of the time one unit takes at goal pace, so floes arrive a
    // little faster than the goal.
    pace.interval = 0.75f * (1.0f / perSecond);
    pace.velocity = TVec2(-kFloeSpeed * perSecond, kSlope * kFloeSpeed * perSecond);
    pace.spawn = TVec2(kPassX, kPassY) - kPassTime * pace.velocity;
    // The dive lasts until the leap must begin, so the leap ends just as the first floe, coming
    // from the spawn point, reaches x 850.
    pace.diveTime = -(pace.spawn.x - kLeapX) / pace.velocity.x - kLeapTime;
    return pace;
}

std::vector<TSharedString> KPenguinGame::SplitWords(const TSharedString& text)
{
    // The host skips every blank and line break, so a word is what the
    // player types between them; runs of them (". " is stored as ".  ")
    // make no empty words.
    std::vector<TSharedString> words;
    const int length = text.Length();
    int i = 0;
    while (i < length) {
        while (i < length && IsBreak(text.CharAt(i)))
            ++i;
        const int start = i;
        while (i < length && !IsBreak(text.CharAt(i)))
            ++i;
        if (i > start)
            words.push_back(text.Substring(start, i - start));
    }
    // Empty or all-blank text still yields one empty word, so the constructor's m_words[0] and the
    // first floe always exist. For example, "Hi.  yo\n" yields "Hi." and "yo".
    if (words.empty())
        words.emplace_back();
    return words;
}

KPenguinGame::KPenguinGame(const TSharedString& text, int32_t speedGoal, CClsRmBase* session, bool tenKey)
    : m_pSession(session)
{
    m_wpmLabel = (new KBillboard(this, "0", 30, kBlack, 0, 0, 65, 40, false, false))->GetSharedThis();
    m_wpmLabel->SetPosition(kWpmX, kWpmY, 0);
    AddObject(m_wpmLabel);
    const char* unit = tenKey ? "keys_per_minute_abbreviation" : "words_per_minute_abbreviation";
    m_unitLabel = (new KBillboard(this, Label(unit), 12, kBlack, 0, 0, 60, 12, false, false))->GetSharedThis();
    m_unitLabel->SetPosition(195.0f, 158.0f, 0);
    AddObject(m_unitLabel);

    m_pace = PaceOf(speedGoal);
    m_endClock = 0.0f;
    m_spawnClock = 0.0f;
    m_riding = true;

    m_dive = KPenguinAnims::Create(this, "games/penguin/dive.xml");
    m_dive->SetPosition(550.0f, 300.0f, 0);
    AddObject(m_dive);
    m_start = KPenguinAnims::Create(this, "games/penguin/start.xml");
    // The start animation is parked 4000 px below the y of 466 that Update gives it when the dive
    // ends.
    m_start->SetPosition(kLeapX, 4466.0f, 0);
    AddObject(m_start);
    m_introClock = 0.0f;

    m_fail = KPenFail::Create(this);

    m_win1 = KPenguinAnims::Create(this, "games/penguin/win1.xml");
    // Both wins wait far below until Update places them at (800, 625).
    m_win1->SetPosition(0.0f, 5000.0f, 0);
    AddObject(m_win1);
    m_win2 = KPenguinAnims::Create(this, "games/penguin/win2.xml");
    m_win2->SetPosition(0.0f, 5000.0f, 0);
    AddObject(m_win2);
    m_penguin = KPenguin::Create(this);
    m_penguin->SetPosition(m_pace.spawn.x, m_pace.spawn.y - kPenguinRise, 0);
    // Mode 1 adds kHidden to the position, keeping the penguin out of view; Update removes the
    // offset with -kHidden at the reveal.
    m_penguin->SetPosition(0.0f, kHidden, 1);
    AddObject(m_penguin);
    m_berg = KPenguinAnims::Create(this, "games/penguin/berg.xml");
    m_berg->SetPosition(150.0f, 645.0f, 0);
    // The berg waits on its rest frame until a floe breaks up.
    m_berg->GetSprite()->SetCurrentFrame(kBergRestFrame);
    AddObject(m_berg);
    m_fin = KPenguinAnims::Create(this, "games/penguin/fin.xml");
    m_fin->SetPosition(20.0f, 590.0f, 0);
    AddObject(m_fin);
    m_seal = KSeal::Create(this);
    m_seal->SetPosition(110.0f, 125.0f, 0);
    AddObject(m_seal);
    m_crowd = KPenguinCrowd::Create(this);
    AddObject(m_crowd);

    m_words = SplitWords(text);
    m_nextWord = 0;
    m_current = 0;
    m_typed = 0;

    m_splash = TSound::Get("games/penguin/sfx/Penguin splash.ogg", true, kEffectGroup);
    m_smash = TSound::Get("games/penguin/sfx/iceberg smash.ogg", true, kEffectGroup);
    m_eye = TSound::Get("games/penguin/sfx/pengieeye.ogg", true, kEffectGroup);
    m_jump = TSound::Get("games/penguin/sfx/penguin jump.ogg", true, kEffectGroup);

    // The first floe is made here, so m_icebergs is never empty, which Update's read of
    // m_icebergs[0] relies on. AddIceberg also advances m_nextWord to 1.
    AddIceberg(m_words[0]);
    m_bReady = true;

    m_jumping = false;
    m_jumpClock = 0.0f;
    m_hop = 0.0f;
    m_jumpTarget = TVec2(0.0f, 0.0f);
    m_jumpVelocity = TVec2(0.0f, 0.0f);
    m_jumpStart = TVec2(0.0f, 0.0f);

    // The game runs from here, also when the clock reads 0 (a new layer's
    // clock may).
    m_lastUpdate = GetElapsedTime();
    m_started = true;

    m_dive->Play();
    Play(m_eye);
}

KPenguinGame::~KPenguinGame() = default;

void KPenguinGame::Play(const std::shared_ptr<TSound>& sound)
{
    if (sound)
        sound->Play(false);
}

void KPenguinGame::AddIceberg(const TSharedString& word)
{
    // Every floe shares the berg's sprite, the smash sound, the pace's velocity and the spawn
    // point.
    std::shared_ptr<KIceberg> iceberg = KIceberg::Create(this, word, m_pace.velocity, m_berg->GetSprite(), m_smash,
                                                         m_pace.spawn);
    ++m_nextWord;
    AddObject(iceberg);
    m_icebergs.push_back(iceberg);
}

void KPenguinGame::JumpTo(const TVec2& target)
{
    const TVec2 from = m_icebergs[static_cast<size_t>(m_current)]->GetPosition();
    m_jumpClock = 0.0f;
    m_jumpTarget = target;
    // The velocity covers the distance from the current floe to the target in kJumpTime; Update
    // adds the start offset and the hop on top of it.
    m_jumpVelocity = (target - from) * (1.0f / kJumpTime);
    // Until the intro reveals the penguin, it jumps below the screen.
    m_jumpStart = from + TVec2(0.0f, m_revealed ? -kTakeOffRise : kHidden - kTakeOffRise);
    m_jumping = true;
}

void KPenguinGame::OnCorrectKey(const TSharedString& typed)
{
    const int32_t wpm = m_pSession != nullptr ? m_pSession->GetWpm() : 0;
    m_wpmLabel->SetText(TSharedString::Format("%i", static_cast<int>(wpm)));
    m_wpmLabel->SetPosition(kWpmTypedX, kWpmTypedY, 0);

    const int32_t wordLength = m_words[static_cast<size_t>(m_current)].Length();
    // For example, with a 3-letter word the first three keys give m_typed 1, 2, 3. The fourth key
    // finds m_typed == 3, jumps, moves m_current on, and counts that key as letter 1 of the next
    // word. This branch runs only while a newer floe exists.
    if (m_current < static_cast<int32_t>(m_icebergs.size()) - 1) {
        m_icebergs[static_cast<size_t>(m_current)]->OnCorrect(typed);
        if (m_typed == wordLength) {
            // The first letter of the next word: over to its floe, where it
            // will be when the penguin lands.
            m_typed = 0;
            m_penguin->Play();
            Play(m_jump);
            const std::shared_ptr<KIceberg>& next = m_icebergs[static_cast<size_t>(m_current) + 1];
            JumpTo(next->GetPosition() + kJumpTime * m_pace.velocity);
            ++m_current;
            m_icebergs[static_cast<size_t>(m_current)]->OnCorrect(typed);
        }
        ++m_typed;
    } else {
        // The penguin stands on the newest floe: a key past its word's letters starts the shore
        // jump instead of passing the key to the floe.
        if (m_typed == wordLength)
            PlayFinish();
        else
            m_icebergs[static_cast<size_t>(m_current)]->OnCorrect(typed);
        ++m_typed;
    }
    KGame::OnCorrectKey(typed);
}

void KPenguinGame::OnWrongKey(const TSharedString& typed)
{
    Play(m_eye);
    KGame::OnWrongKey(typed);
}

void KPenguinGame::PlayFinish()
{
    m_penguin->Play();
    Play(m_eye);
    JumpTo(kShore);
    m_finishingJump = true;
    m_finishBegun = true;
}

void KPenguinGame::Update(int32_t gameTime)
{
    if (!m_started)
        return;
    // m_fail is not one of the game's objects, so it is updated here by hand, on every update.
    m_fail->Update(gameTime);
    // The unsigned difference stays right when the ms clock wraps, and it is then turned into
    // seconds.
    const float dt = static_cast<float>(static_cast<uint32_t>(gameTime - m_lastUpdate) / 1000.0);
    m_lastUpdate = gameTime;

    // After a fall only the end clock runs: no more spawning, riding or jumping.
    if (m_fallen) {
        m_endClock += dt;
        if (m_endClock >= kFallenTime)
            m_bFinished = true;
    } else {
        m_introClock += dt;
        if (m_introClock >= m_pace.diveTime && !m_diveDone) {
            m_dive->m_visible = false;
            m_start->SetPosition(kLeapX, 466.0f, 0);
            m_start->Play();
            Play(m_splash);
            m_diveDone = true;
        }
        if (m_introClock >= m_pace.diveTime + kLeapTime && !m_revealed) {
            // This removes the kHidden offset that the constructor added.
            m_penguin->SetPosition(0.0f, -kHidden, 1);
            m_start->m_visible = false;
            m_revealed = true;
        }

        // Carried past the place where the first floe broke up (a floe that
        // broke up stands still). Not once the jump onto the shore has begun:
        // the shore may lie left of a floe still drifting in.
        if (!m_finishBegun && m_icebergs[0]->GetPosition().x > m_penguin->GetPosition().x) {
            m_fail->Play();
            m_fallen = true;
            m_penguin->m_visible = false;
            // Setting m_fallen means this branch never runs again, so the fail animation plays
            // only once.
            m_fin->m_visible = false;
        }

        m_spawnClock += dt;
        if (m_spawnClock > m_pace.interval) {
            if (m_nextWord < static_cast<int32_t>(m_words.size()))
                AddIceberg(m_words[static_cast<size_t>(m_nextWord)]);
            // The clock is reset to zero rather than reduced by the interval, so any time over the
            // interval is dropped.
            m_spawnClock = 0.0f;
        }

        // A floe still out of the picture is no floe to jump to yet: a quick
        // typist would land the penguin off the right edge, and keep it there.
        if (static_cast<int32_t>(m_icebergs.size()) - 1 > m_current)
            m_bReady = m_icebergs[static_cast<size_t>(m_current) + 1]->GetPosition().x <= kPassX;
        else if (m_nextWord < static_cast<int32_t>(m_words.size()))
            m_bReady = false;

        if (!m_jumping && m_riding) {
            const TVec2 step = m_pace.velocity * dt;
            // While riding, the penguin is moved by the same velocity as the floes, so it keeps
            // its place on its floe.
            m_penguin->SetPosition(step.x, step.y, 1);
        } else if (m_jumping) {
            m_jumpClock += dt;
            if (m_jumpClock >= kJumpTime) {
                m_jumping = false;
                if (m_finishingJump) {
                    m_riding = false;
                    m_penguin->m_visible = false;
                    m_win1->SetPosition(kWinX, kWinY, 0);
                    m_win1->Play();
                    m_finishingJump = false;
                }
            }
            // The position is built in three steps: the jump's progress set outright, then the
            // start point added, then the hop raised on top.
            const TVec2 at = m_jumpVelocity * m_jumpClock;
            m_penguin->SetPosition(at.x, at.y, 0);
            m_penguin->SetPosition(m_jumpStart.x, m_jumpStart.y, 1);
            // The hop rises at kHopRise per second for the first half of the jump and falls back
            // over the second half.
            m_hop = m_jumpClock < kJumpTime * 0.5f ? kHopRise * m_jumpClock : kHopRise * (kJumpTime - m_jumpClock);
            m_penguin->SetPosition(0.0f, -m_hop, 1);
        } else {
            // This case means not jumping and not riding, which happens only after the shore
            // landing; m_endClock counts from then.
            m_endClock += dt;
            if (!m_secondWin && m_endClock >= kSecondWinTime) {
                m_win1->m_visible = false;
                m_win2->SetPosition(kWinX, kWinY, 0);
                m_win2->Play();
                m_secondWin = true;
            } else if (m_endClock >= kWonTime) {
                m_bFinished = true;
            }
        }
    }

    KGame::Update(gameTime);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void KPenguinGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = renderer != nullptr && renderer->Begin2d();
    KGame::Draw();
    // The fail animation is drawn after all the objects, inside the same 2D pass, so it lies on
    // top of them.
    m_fail->Draw(TDrawParams(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0));
    if (began)
        renderer->End2d();
}

}  // namespace TolvaGames
