/*
 * Builds and moves the chameleon pieces, each loading its animation through MakeChameleonSprite,
 * while ants take theirs from the game's reserve. An ant's movement is one rule it owns: walking
 * to the front, following the ant ahead, or falling after a fling. SetRule replaces the rule and
 * Update applies it, and the ant's state decides whether keys make it step. The eye changes its
 * look on its own timer, while the head and the snail play their animation on OnCorrect.
 */
#include "games/chameleon/chameleon_pieces.h"

#include <set>
#include <string>

#include "framework/log.h"
#include "framework/random.h"
#include "games/chameleon/chameleon_game.h"
#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

const TVec2 kAntQueueFront(309.0f, 540.0f);
const TVec2 kAntQueueDirection(730.0f, -205.0f);
const TVec2 kAntOrigin(87.0f, 125.0f);
const char* const kAntAnimation = "games/chameleon/ant.xml";

namespace {

constexpr float kAntSpeed = 768.0f;  // px/s, to the front and following
constexpr float kFollowNearest = 70.0f;
constexpr float kFollowFarthest = 210.0f;
// A flung ant: velocity (px/s), spin (rad/s), acceleration (px/s²) and the
// box it flies in.
constexpr float kFlingVelocityX = -300.0f;
constexpr float kFlingVelocityY = -125.0f;
constexpr float kFlingSpin = 0.25f;
constexpr float kFlingAccelerationY = 300.0f;
constexpr int kFlingBoxLeft = -200;
constexpr int kFlingBoxTop = -200;
constexpr int kFlingBoxRight = 1224;
constexpr int kFlingBoxBottom = 968;
constexpr int32_t kFlungFrame = 5;
// The label: a 73 x 82 box from the ant's point, black letters of 43 px.
constexpr uint32_t kLabelSize = 43;
constexpr int kLabelWidth = 73;
constexpr int kLabelHeight = 82;
// The eye's looks and its times (ms).
constexpr int32_t kEyeLooks = 5;
constexpr uint32_t kEyeFirstLook = 1000;
constexpr int32_t kEyeLookSpread = 6000;
constexpr uint32_t kEyeShortestLook = 3000;
const TVec2 kSnailPosition(320.0f, 675.0f);

void Invalidate()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

}  // namespace

// Example: the direction (730, -205) has length about 758.2. So slot 0 is (222, 415) and slot 1 is
// about (289.4, 396.1), 70 px further along the queue.
TVec2 AntSlotPosition(uint32_t n)
{
    TVec2 unit = kAntQueueDirection;
    unit.Normalize();
    const float distance = static_cast<float>(static_cast<double>(n) * kAntSlotDistance);
    return kAntQueueFront + unit * distance - kAntOrigin;
}

std::shared_ptr<TAnimatedSprite> MakeChameleonSprite(const char* animationName)
{
    std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
    if (std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(animationName, "", "")) {
        sprite->SetTexture(texture);
    } else {
        static std::set<std::string> logged;
        // The set remembers every name that failed, so each missing file is logged only on its
        // first failure.
        if (logged.insert(animationName).second)
            LogPrintf("chameleon: cannot load %s", animationName);
    }
    return sprite;
}

// --- KAnt ------------------------------------------------------------------------

KAnt::KAnt(KChameleonGame* game, const TSharedString& label)
    : KGamePiece(label, game), m_sprite(game != nullptr ? game->TakeAntSprite() : MakeChameleonSprite(kAntAnimation)),
      m_game(game)
{
    // The ant draws the sprite taken from the game's reserve, or a new one when it has no game.
    m_graphic = m_sprite;
}

KAnt::~KAnt() = default;

std::shared_ptr<KAnt> KAnt::Create(KChameleonGame* game, const TSharedString& label, uint32_t slot)
{
    std::shared_ptr<KAnt> ant = (new KAnt(game, label))->GetSharedThis();
    // The rules hold the ant, so they are made once it has its owner.
    uint32_t start = 0;
    // A flung ant starts at slot 0 with no rule; Fling gives it one afterwards.
    if (slot == kNoQueueSlot) {
        start = 0;
    } else if (slot == 0) {
        // A slot-0 ant starts one slot back and walks forward, so it is seen arriving.
        ant->MoveToFront();
        start = 1;
    } else {
        // Here game must not be null. A missing leader only logs, leaving the ant without a rule.
        const auto& queue = game->GetAntQueue();
        if (slot - 1 < queue.size())
            ant->Follow(queue[slot - 1]);
        else
            LogPrintf("KAnt::Create: the queue has no ant %u to follow", slot - 1);
        // A follower starts one slot behind its own; for example, slot 12 appears at slot 13 and
        // catches up.
        start = slot + 1;
    }
    const TVec2 at = AntSlotPosition(start);
    ant->SetPosition(at.x, at.y, 0);
    ant->m_transform.flags = TDrawParams::kUseCentre;
    ant->m_transform.centre = TVec2(0.0f, 0.0f);
    ant->m_label = (new KBillboard(game, label, kLabelSize, TColorF(0.0f, 0.0f, 0.0f, 1.0f), 0, 0, kLabelWidth,
                                   kLabelHeight, true, false))
                       ->GetSharedThis();
    ant->AddChild(ant->m_label);
    return ant;
}

void KAnt::SetRule(std::unique_ptr<KRule> rule)
{
    // The old rule is destroyed before the new one is stored.
    m_rule.reset();
    m_rule = std::move(rule);
}

void KAnt::Update(int32_t gameTime)
{
    if (m_rule && m_rule->m_active) {
        m_rule->Apply(gameTime);
        // A flung ant out of its box is off the screen for good: it is no
        // longer drawn nor updated.
        if (m_state == kFlung && !m_rule->m_active)
            m_visible = false;
    }
    KObject::Update(gameTime);
    // Every ant asks for a redraw on each update, whether or not it moved.
    Invalidate();
}

void KAnt::OnKeystroke()
{
    // Only following ants step on a key. An ant walking to the front is already playing, and eaten
    // or flung ants stay still.
    if (m_state == kFollowing)
        m_sprite->Play("DoAnim");
}

void KAnt::Animate()
{
    OnKeystroke();
}

void KAnt::Follow(const std::shared_ptr<KAnt>& leader)
{
    m_state = kFollowing;
    // The nearest distance equals the 70 px slot spacing.
    SetRule(std::make_unique<KFollowTheLeader>(GetSharedThis(), leader, kFollowNearest, kFollowFarthest, kAntSpeed));
}

void KAnt::MoveToFront()
{
    m_state = kMovingToFront;
    SetRule(std::make_unique<KMoveToPos>(GetSharedThis(), AntSlotPosition(0), kAntSpeed));
    m_sprite->Play("DoAnim");
}

void KAnt::Eat()
{
    m_state = kEaten;
    SetRule(nullptr);
    const TVec2 front = AntSlotPosition(0);
    SetPosition(front.x, front.y, 0);
    m_visible = false;
    // Never shown again: its label's picture can go (its sprite's scripts
    // the game lets go).
    if (m_label)
        m_label->m_graphic.reset();
}

void KAnt::Fling()
{
    m_state = kFlung;
    // The ant starts moving left at 300 px/s and up at 125 px/s, is pulled down at 300 px/s², and
    // turns at 0.25 rad/s. It keeps flying until it leaves the box from (-200, -200) to (1224,
    // 968).
    SetRule(std::make_unique<KMovementPhysics>(GetSharedThis(), kFlingVelocityX, kFlingVelocityY, kFlingSpin,
                                               kFlingBoxLeft, kFlingBoxTop, kFlingBoxRight, kFlingBoxBottom, 0.0f,
                                               kFlingAccelerationY));
    // The animation is stopped so the frame set next stays shown.
    m_sprite->Stop();
    // An animation without the flung pose keeps the frame it shows.
    if (m_sprite->GetFrameCount() > kFlungFrame)
        m_sprite->SetCurrentFrame(kFlungFrame);
    if (m_label) {
        m_label->m_visible = false;
        m_label->m_graphic.reset();
    }
}

// --- KChamEye --------------------------------------------------------------------

KChamEye::KChamEye(KGame* game) : KObject(game), m_sprite(MakeChameleonSprite("games/chameleon/cham_eye.xml"))
{
    m_graphic = m_sprite;
    // The clock starts from the game's time, so the first update does not count the whole elapsed
    // time.
    m_lastUpdate = game != nullptr ? game->GetElapsedTime() : 0;
}

std::shared_ptr<KChamEye> KChamEye::Create(KGame* game)
{
    return (new KChamEye(game))->GetSharedThis();
}

void KChamEye::Update(int32_t gameTime)
{
    m_accumulated += static_cast<uint32_t>(gameTime) - static_cast<uint32_t>(m_lastUpdate);
    m_lastUpdate = gameTime;
    // The first look comes once more than 1000 ms have gathered. After that each wait is 3000 to
    // 8999 ms; for example, a draw of 7500 gives 7500 % 6000 + 3000 = 4500 ms.
    if (m_accumulated > m_interval) {
        m_sprite->SetCurrentFrame(CRand() % kEyeLooks);
        m_interval = static_cast<uint32_t>(CRand() % kEyeLookSpread) + kEyeShortestLook;
        m_accumulated = 0;
        Invalidate();
    }
    KObject::Update(gameTime);
}

// --- KCham -----------------------------------------------------------------------

KCham::KCham(KGame* game) : KObject(game), m_sprite(MakeChameleonSprite("games/chameleon/cham.xml"))
{
    m_graphic = m_sprite;
}

std::shared_ptr<KCham> KCham::Create(KGame* game)
{
    std::shared_ptr<KCham> cham = (new KCham(game))->GetSharedThis();
    // As a child, the eye moves with the head.
    cham->m_eye = KChamEye::Create(game);
    cham->AddChild(cham->m_eye);
    return cham;
}

void KCham::OnCorrect(const TSharedString&)
{
    m_sprite->Play("DoAnim");
}

// --- KSnail ----------------------------------------------------------------------

KSnail::KSnail(KGame* game) : KObject(game), m_sprite(MakeChameleonSprite("games/chameleon/snail.xml"))
{
    m_graphic = m_sprite;
    // The snail is placed from the start but is shown only once SetWon adds it to the game's
    // objects.
    SetPosition(kSnailPosition.x, kSnailPosition.y, 0);
}

std::shared_ptr<KSnail> KSnail::Create(KGame* game)
{
    return (new KSnail(game))->GetSharedThis();
}

void KSnail::OnCorrect(const TSharedString&)
{
    m_sprite->Play("DoAnim");
}

}  // namespace TolvaGames
