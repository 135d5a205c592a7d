/*
 * Runs the space junk game. The typed text scrolls in a ticker, and a control panel shows words
 * per minute and three health segments. Every second word typed shoots the current junk and makes
 * new junk; a typed blank ends a word. Junk whose movement rule reaches its target explodes, costs
 * a hit and is replaced, and the fourth hit destroys the ship. Once the ship is destroyed or the
 * game is won, an end clock runs, and the finished flag rises after 1000 ms or 2000 ms.
 */
#include "games/space/space_game.h"

#include <cmath>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/framework/game_object.h"
#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "games/space/space_pieces.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "screens/app/screen_helpers.h"
#include "tutor/cls_rm_base.h"

namespace TolvaGames {

namespace {

constexpr int kEffectGroup = 1000;
const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const TColorF kGreen(0.0f, 1.0f, 0.0f, 1.0f);
constexpr uint32_t kLabelSize = 43;
// The words-per-minute figure's centre.
constexpr float kWpmX = 119.0f;
constexpr float kWpmY = 667.0f;
// The segments' centres: base points plus a common offset.
constexpr float kSegmentX[3] = {867.0f, 887.0f, 907.0f};
constexpr float kSegmentY = 686.0f;
constexpr float kSegmentOffsetX = 10.0f;
constexpr float kSegmentOffsetY = 20.0f;
const char* const kFullSegments[3] = {"games/spacejunk/greenfull.png", "games/spacejunk/yellowfull.png",
                                      "games/spacejunk/redfull.png"};
const char* const kEmptySegments[3] = {"games/spacejunk/greenempty", "games/spacejunk/yellowempty",
                                       "games/spacejunk/redempty"};
const char* const kPlanets[3] = {"games/spacejunk/blueplanet", "games/spacejunk/greenplanet",
                                 "games/spacejunk/orangeplanet"};
// The ending lasts this long before the game is finished (ms).
constexpr int32_t kDestroyedMs = 1000;
constexpr int32_t kWonMs = 2000;
// A shot every second word.
constexpr int32_t kWordsPerShot = 2;

uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    // Without a platform every draw is 0, which picks the first planet and places it at (0, 0).
    return platform != nullptr ? platform->Random() : 0u;
}

TSharedString Label(const char* label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    // Without a string table the key itself is shown.
    return table != nullptr ? table->GetString(label) : TSharedString(label);
}

std::shared_ptr<KBillboard> MakeLabel(KGame* game, const TSharedString& text, int right, int bottom, float x, float y)
{
    std::shared_ptr<KBillboard> label =
        (new KBillboard(game, text, kLabelSize, kGreen, 0, 0, right, bottom, true, false))->GetSharedThis();
    label->SetPosition(x, y, 0);
    return label;
}

std::shared_ptr<KGraphic> Segment(KGame* game, const char* picture, int index)
{
    std::shared_ptr<KGraphic> segment = KGraphic::Create(game, picture);
    // Example: segment 2 is centred at (917, 706).
    segment->SetPosition(kSegmentX[index] + kSegmentOffsetX, kSegmentY + kSegmentOffsetY, 0);
    return segment;
}

void Play(const std::shared_ptr<TSound>& sound)
{
    // Null sounds are skipped.
    if (sound)
        sound->Play(false);
}

}  // namespace

KSpaceGame::KSpaceGame(const TSharedString& text, int32_t, CClsRmBase* session) : m_pSession(session), m_text(text)
{
    // The ticker shows blanks where the text breaks its lines; the session
    // judges the same text.
    if (m_pSession != nullptr) {
        // With a session, its text replaces the one passed in; without one, the text is shown as
        // given, line feeds included.
        m_text = m_pSession->GetText();
        m_text.Replace("\n", " ", TSharedString::kReplaceAll, 0);
        // Writing the text back makes the session judge exactly what the ticker shows.
        m_pSession->SetText(m_text);
    }
    m_ticker = KGameText::Create(this, m_text, false, kWhite);
    m_ticker->SetPosition(20.0f, 35.0f, 1);

    // The figure reads 0 until the first key.
    m_wpmLabel = MakeLabel(this, "0", 62, 40, kWpmX, kWpmY);
    m_unitLabel = MakeLabel(this, Label("words_per_minute_abbreviation"), 69, 37, 117.0f, 706.0f);
    m_healthLabel = MakeLabel(this, Label("games_health"), 68, 27, 887.0f, 679.0f);

    for (int i = 0; i < 3; ++i)
        m_segments[i] = Segment(this, kFullSegments[i], i);
    m_panel = KGraphic::Create(this, "games/spacejunk/controlPanel.png");
    m_panel->SetPosition(512.0f, 602.0f, 0);

    m_ship = KSpaceShip::Create(this);
    // Only the ship and the junk are added as objects; the planet, panel, ticker, labels and
    // segments are drawn by Draw itself.
    AddObject(m_ship);

    // The picture, then y, then x.
    m_planet = KGraphic::Create(this, kPlanets[Random() % 3u]);
    // y lies in 0..799 and x in 0..1199.
    const float planetY = static_cast<float>(Random() % 800u);
    const float planetX = static_cast<float>(Random() % 1200u);
    m_planet->SetPosition(planetX, planetY, 0);

    m_words = 0;
    // The first junk is made here, so m_current is set before any key or update uses it.
    MakeJunk();

    m_beam = false;
    m_beamClock = 0;
    m_lastUpdate = GetElapsedTime();
    m_hits = 0;
    m_endClock = 0;

    m_explode = TSound::Get("games/spacejunk/sfx/explode.ogg", true, kEffectGroup);
    m_shootExplode = TSound::Get("games/spacejunk/sfx/shoot explode.ogg", true, kEffectGroup);
    m_zoomAway = TSound::Get("games/spacejunk/sfx/zoom away.ogg", true, kEffectGroup);
}

KSpaceGame::~KSpaceGame() = default;

void KSpaceGame::MakeJunk()
{
    m_current = KSpaceJunk::Create(this, m_ship, m_pace);
    AddObject(m_current);
    // Old junk stays in m_junk after a new one takes its place; the newest is at the back and is
    // m_current.
    m_junk.push_back(m_current);
    const TVec2 at = m_current->GetPosition();
    m_ship->AimAt(at.x, at.y);
    // The word count starts over with every new junk, whether the old one was shot or hit the
    // ship.
    m_words = 0;
}

void KSpaceGame::ShowWpm()
{
    const int32_t wpm = m_pSession != nullptr ? m_pSession->GetWpm() : 0;
    m_wpmLabel->SetText(TSharedString::Format("%i", static_cast<int>(wpm)));
    m_wpmLabel->SetPosition(kWpmX, kWpmY, 0);
}

void KSpaceGame::OnCorrectKey(const TSharedString& typed)
{
    // After the ship is destroyed, correct keys change nothing, while wrong keys still refresh the
    // figure.
    if (m_destroyed)
        return;
    ShowWpm();
    m_ticker->OnCorrect(typed);
    if (typed != " ")
        return;
    // Example: the first blank makes m_words 1 and returns; the second makes it 2 and shoots.
    if (++m_words < kWordsPerShot)
        return;
    // Hidden or exploding junk is not shot, but new junk is made all the same.
    if (m_current->m_visible && m_current->GetState() != KSpaceJunk::kExploding) {
        m_ship->QueueShot(m_junk.back());
        Play(m_shootExplode);
        m_beam = true;
        // The beam stays aimed where the junk was when it was shot.
        m_beamTarget = m_current->GetPosition();
    }
    MakeJunk();
}

void KSpaceGame::OnWrongKey(const TSharedString&)
{
    ShowWpm();
}

void KSpaceGame::Update(int32_t gameTime)
{
    const int32_t dt = gameTime - m_lastUpdate;
    m_lastUpdate = gameTime;
    // Once the game has ended, only the end clock runs: the beam and the junk stop, though
    // KGame::Update still runs.
    if (m_destroyed || m_won) {
        m_endClock += dt;
        // Example: with 16 ms updates, the destroyed ship's clock passes 1000 ms at 1008, on the
        // 63rd update after the end.
        if (m_endClock > (m_destroyed ? kDestroyedMs : kWonMs))
            m_bFinished = true;
    } else {
        if (m_beam) {
            m_beamClock += dt;
            if (m_beamClock > kBeamMs) {
                m_beamClock = 0;
                m_beam = false;
            }
        }
        if (m_current->GetState() == KSpaceJunk::kFlying && m_current->GetRule()) {
            KMoveToPos& rule = *m_current->GetRule();
            rule.Apply(gameTime);
            const TVec2 d = rule.GetPosition() - rule.GetTarget();
            // The hit test is a square reaching kHitReach from the target on each axis, not a
            // circle.
            if (std::abs(d.x) < kHitReach && std::abs(d.y) < kHitReach) {
                m_current->Explode();
                Play(m_explode);
                TakeHit();
                // New junk comes even when this hit destroyed the ship.
                MakeJunk();
            }
        }
    }
    KGame::Update(gameTime);
}

void KSpaceGame::TakeHit()
{
    ++m_hits;
    // Hit 1 empties the green segment, hit 2 the yellow and hit 3 the red; hits past the fourth
    // change nothing.
    if (m_hits <= 3) {
        const int i = m_hits - 1;
        m_segments[i] = Segment(this, kEmptySegments[i], i);
    } else if (m_hits == 4) {
        m_ship->Explode();
        // The explosion sound for this hit has already played in Update.
        m_destroyed = true;
    }
}

void KSpaceGame::SetWon()
{
    if (m_destroyed)
        return;
    m_ship->FlyAway();
    m_won = true;
    Play(m_zoomAway);
}

void KSpaceGame::SetDestroyed()
{
    m_destroyed = true;
    Play(m_explode);
    m_ship->Explode();
}

std::vector<KSpaceGame::TBeamLine> KSpaceGame::BeamLines() const
{
    std::vector<TBeamLine> lines;
    if (!m_beam)
        return lines;
    const std::shared_ptr<TAnimatedSprite>& sprite = m_ship->GetSprite();
    const std::shared_ptr<TAnimatedTexture>& animation = sprite->GetAnimatedTexture();
    // A ship sprite without an animation draws no beam.
    if (!animation)
        return lines;
    const TColor32 core(255, 0, 0, 255);
    const TColor32 glow(155, 25, 0, 155);
    const TVec2 one(1.0f, 1.0f);
    for (const char* gun : {"leftgun", "rightgun"}) {
        // A frame without the muzzle (the explosion's may lack it) draws no
        // beam from that gun.
        int32_t x = 0;
        int32_t y = 0;
        if (!animation->GetFramePoint(sprite->GetCurrentFrame(), gun, x, y))
            continue;
        // The muzzle point is in the frame's coordinates; the ship's transform maps it into the
        // scene.
        const TVec2 p = TVec2(static_cast<float>(x), static_cast<float>(y)) * m_ship->m_transform.transform;
        lines.push_back({p, m_beamTarget, core});
        // Each gun gives a core line and two glow lines shifted one pixel: from (100, 200), the
        // glow lines start at (101, 201) and (99, 199).
        lines.push_back({p + one, m_beamTarget + one, glow});
        lines.push_back({p - one, m_beamTarget - one, glow});
    }
    return lines;
}

void KSpaceGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d is called only when Begin2d succeeded.
    const bool began = renderer != nullptr && renderer->Begin2d();
    const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    // Drawing order sets the depth: the planet behind the objects, the beams over them, then the
    // panel, with the ticker, labels and segments over the panel.
    m_planet->Draw(identity);
    KGame::Draw();
    for (const TBeamLine& line : BeamLines())
        DrawLine(line.from, line.to, line.colour);
    m_panel->Draw(identity);
    m_ticker->Draw(identity);
    m_wpmLabel->Draw(identity);
    m_unitLabel->Draw(identity);
    m_healthLabel->Draw(identity);
    for (const std::shared_ptr<KGraphic>& segment : m_segments)
        segment->Draw(identity);
    if (began)
        renderer->End2d();
}

}  // namespace TolvaGames
