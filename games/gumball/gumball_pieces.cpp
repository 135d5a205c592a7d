/*
 * Builds the lab's pieces. Queue gumballs take their sprites from the game's reserve and move
 * under a follow-the-leader rule or a move-to-front rule. The tube runs a chain of three balls and
 * a half ball that hides after each correct key. The vials pick a random paint colour on each
 * correct key and puff on a wrong one. Queue positions come from two place functions 70 px apart.
 * Each Create first puts a new object under a shared owner, then wires up the rules and children
 * that need that owner.
 */
#include "games/gumball/gumball_pieces.h"

#include "framework/log.h"
#include "framework/random.h"
#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "games/gumball/gumball_game.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/renderer.h"
#include "ui/window_manager.h"

namespace TolvaGames {

std::shared_ptr<TAnimatedSprite> GumballAnimationSprite(const TSharedString& name)
{
    std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(name, "", "");
    // On a failed load the sprite is still returned, only without a texture, so callers never get
    // a null sprite from here.
    if (texture)
        sprite->SetTexture(texture);
    else
        LogPrintf("gumball: cannot load %s", name.CStr());
    return sprite;
}

namespace {

constexpr char kGumballAnimation[] = "games/gumball/gumball.xml";

// A queue piece's sprite: in the gumball game, from its reserve, which holds
// one made ready between keys.
std::shared_ptr<TAnimatedSprite> PieceSprite(TWindow* parent, const TSharedString& animation)
{
    // Only a parent that really is a KGumballGame has a reserve; pieces made under any other
    // window get a new sprite.
    if (auto* game = dynamic_cast<KGumballGame*>(parent))
        return game->TakeSprite(animation);
    return GumballAnimationSprite(animation);
}

// The letter label: black, centred on the gumball's 90 x 90 letter box.
constexpr uint32_t kLetterSize = 43;
constexpr int kLabelLeft = -50;
constexpr int kLabelTop = -50;
constexpr int kLabelRight = 40;
constexpr int kLabelBottom = 40;

// The tube's parts.
constexpr float kGlassX = 314.0f;
constexpr float kHalfBallX = 835.0f;
constexpr float kHalfBallY = 502.0f;
// The half ball hides from this long after a correct key...
constexpr uint32_t kHalfBallHides = 100;
// ... until this long after it.
constexpr uint32_t kHalfBallReturns = 1480;
// The frame of a ball at which the next one starts.
constexpr int32_t kChainFrame = 5;

// The vials and what lies on them, relative to them.
constexpr float kVialsX = 157.0f;
constexpr float kVialsY = 512.0f;
struct BubblesRow {
    const char* animation;
    float x;
    float y;
    TColorF tint;  // the spray's colour for this vial
};
const BubblesRow kBubbles[3] = {
    {"games/gumball/redbubbles.xml", 0.0f, -310.0f, {1.0f, 0.5f, 0.5f, 1.0f}},
    {"games/gumball/bluebubbles.xml", -63.0f, -227.0f, {0.5f, 0.5f, 1.0f, 1.0f}},
    {"games/gumball/yellowbubbles.xml", 73.0f, -305.0f, {1.0f, 1.0f, 0.5f, 1.0f}},
};

void InvalidateScreen()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

}  // namespace

TVec2 GumballPlace(int index)
{
    // For example, index 2 gives (238 + 140, 575) = (378, 575).
    return TVec2(238.0f + 70.0f * static_cast<float>(index), 575.0f);
}

TVec2 PaintedGumballPlace(int index)
{
    // Painted index 2 gives (-42 + 140, 575) = (98, 575).
    return TVec2(-42.0f + 70.0f * static_cast<float>(index), 575.0f);
}

// --- KGumballPiece -----------------------------------------------------------------

KGumballPiece::KGumballPiece(TWindow* parent, const TSharedString& text, const TSharedString& animation, int index)
    : KGamePiece(text, parent), m_index(index), m_sprite(PieceSprite(parent, animation))
{
    m_graphic = m_sprite;
}

KGumballPiece::~KGumballPiece() = default;

void KGumballPiece::Join(const std::shared_ptr<KObject>& leader)
{
    // A piece starts one place behind its own index. For example, index 3 starts at Place(4) and
    // follows its leader from there; index 0 starts at Place(1) and rolls forward to Place(0).
    int place = m_index + 1;
    if (m_index == 0) {
        MoveToFront();
        place = 1;
    } else {
        Follow(leader);
    }
    const TVec2 at = Place(place);
    SetPosition(at.x, at.y, 0);
    m_transform.flags |= TDrawParams::kUseCentre;
}

void KGumballPiece::Follow(const std::shared_ptr<KObject>& leader)
{
    m_state = kFollowing;
    // AdoptShared needs an existing shared owner, which is why Create calls Join only after
    // GetSharedThis. The rule keeps the leader 70 to 210 px ahead at 7680 px/s.
    m_rule = std::make_unique<KFollowTheLeader>(AdoptShared(), leader, kFollowDistance, kFollowMaximum, kSpeed);
}

void KGumballPiece::MoveToFront()
{
    m_state = kMovingToFront;
    m_rule = std::make_unique<KMoveToPos>(AdoptShared(), Place(0), kSpeed);
    if (m_sprite)
        m_sprite->Play("DoAnim");
}

void KGumballPiece::Release()
{
    m_state = kReleased;
    m_rule.reset();
    // The released piece is parked where the front one stood, so nothing jumps elsewhere on screen
    // when it hides.
    const TVec2 at = Place(0);
    SetPosition(at.x, at.y, 0);
    m_visible = false;
    // Never shown again: the sprite goes with its animation's script state
    // (a state put aside by a stop lives as long as its sprite).
    m_graphic.reset();
    m_sprite.reset();
}

void KGumballPiece::Update(int32_t gameTime)
{
    // A rule that is no longer active stays attached but is not applied.
    if (m_rule && m_rule->m_active)
        m_rule->Apply(gameTime);
    KObject::Update(gameTime);
    // Every piece invalidates the whole screen on every update, so moving pieces are redrawn each
    // frame.
    InvalidateScreen();
}

void KGumballPiece::OnKeystroke()
{
    // Pieces moving to the front or already released do not replay their animation on a keystroke.
    if (m_state == kFollowing && m_sprite)
        m_sprite->Play("DoAnim");
}

void KGumballPiece::Animate()
{
    if (m_state == kFollowing && m_sprite)
        m_sprite->Play("DoAnim");
}

// --- KGumball ----------------------------------------------------------------------

KGumball::KGumball(KGame* game, const TSharedString& letter, int index)
    : KGumballPiece(game, letter, kGumballAnimation, index)
{
}

std::shared_ptr<KGumball> KGumball::Create(KGame* game, const TSharedString& letter, int index,
                                           const std::shared_ptr<KObject>& leader)
{
    // The piece is made with new and handed to its shared owner at once. Join and AddChild both
    // need that owner.
    std::shared_ptr<KGumball> gumball = (new KGumball(game, letter, index))->GetSharedThis();
    gumball->Join(leader);
    // The label box spans -50 to 40 on both axes, a 90 x 90 box around the gumball's position,
    // with 43-size black text.
    gumball->m_label = (new KBillboard(game, letter, kLetterSize, TColorF(0.0f, 0.0f, 0.0f, 1.0f), kLabelLeft,
                                       kLabelTop, kLabelRight, kLabelBottom, true, false))
                           ->GetSharedThis();
    // As a child, the label is updated along with the gumball by KObject::Update.
    gumball->AddChild(gumball->m_label);
    return gumball;
}

void KGumball::Release()
{
    // The base Release runs first: it drops the gumball's rule and sprite and hides it, and then
    // the label is cleared.
    KGumballPiece::Release();
    // Hidden for good: what only drawing needs can go (a display restore
    // renders the label again, still hidden).
    if (m_label) {
        m_label->m_graphic.reset();
        m_label->m_visible = false;
    }
}

// --- KPaintedGumball ---------------------------------------------------------------

const char* KPaintedGumball::AnimationName(int colour)
{
    // These numbers match the kBubbles order (0 red, 1 blue, 2 yellow), which is what
    // KVials::OnCorrect picks from.
    switch (colour) {
    case 0:
        return "games/gumball/redgumball.xml";
    case 1:
        return "games/gumball/bluegumball.xml";
    default:
        return "games/gumball/yellowgumball.xml";
    }
}

KPaintedGumball::KPaintedGumball(KGame* game, int colour, int index)
    : KGumballPiece(game, TSharedString(), AnimationName(colour), index), m_colour(colour)
{
}

std::shared_ptr<KPaintedGumball> KPaintedGumball::Create(KGame* game, int colour, int index,
                                                         const std::shared_ptr<KObject>& leader)
{
    std::shared_ptr<KPaintedGumball> gumball = (new KPaintedGumball(game, colour, index))->GetSharedThis();
    gumball->Join(leader);
    return gumball;
}

// --- KTube -------------------------------------------------------------------------

KTube::KTube(KGame* game) : KObject(game)
{
    m_frontGlass = KGraphic::Create(game, "games/gumball/tubefkg");
    // The third argument 1 moves the graphic by the given amount instead of placing it, as the
    // penguin game's hidden and revealed offsets show, so each glass ends up 314 px right of where
    // it was made.
    m_frontGlass->SetPosition(kGlassX, 0.0f, 1);
    m_backGlass = KGraphic::Create(game, "games/gumball/tubebkg");
    m_backGlass->SetPosition(kGlassX, 0.0f, 1);
    m_halfBall = KGraphic::Create(game, "games/gumball/tubehalfball");
    m_halfBall->SetPosition(kHalfBallX, kHalfBallY, 0);
    static const char* const kBalls[3] = {"games/gumball/ball1.xml", "games/gumball/ball2.xml",
                                          "games/gumball/ball3.xml"};
    for (int i = 0; i < 3; ++i) {
        m_balls[i] = KAnimationGraphic::Create(game, kBalls[i]);
        // Play(true) starts each ball from its beginning. Later calls use Play(false), which does
        // not restart a ball that is still running.
        m_balls[i]->Play(true);
    }
    // Taking the game's current clock here means the first Update adds only the time since
    // construction to m_sinceCorrect, not the whole clock.
    m_lastTime = game != nullptr ? game->GetElapsedTime() : 0;
}

std::shared_ptr<KTube> KTube::Create(KGame* game)
{
    return (new KTube(game))->GetSharedThis();
}

void KTube::Draw(const TDrawParams&)
{
    TRenderer* renderer = TRenderer::GetInstance();
    // The tube starts a 2D pass only when none is open, and ends only a pass it started itself.
    const bool began = renderer != nullptr && !renderer->IsIn2d() && renderer->Begin2d();
    // The parts are drawn at an untransformed origin with scale 1, so their own positions are
    // their screen positions.
    const TDrawParams fresh(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    m_backGlass->Draw(fresh);
    for (const std::shared_ptr<KAnimationGraphic>& ball : m_balls)
        ball->Draw(fresh);
    m_frontGlass->Draw(fresh);
    if (m_halfBall->m_visible)
        m_halfBall->Draw(fresh);
    if (began)
        renderer->End2d();
}

void KTube::Update(int32_t gameTime)
{
    // Wrap-safe: the game time is a count of ms.
    m_sinceCorrect += static_cast<uint32_t>(gameTime) - static_cast<uint32_t>(m_lastTime);
    // The half ball shows for the first 100 ms after a correct key, hides from just past 100 ms to
    // 1480 ms, then shows again. At exactly 100 neither branch runs, so it keeps the visible state
    // that OnCorrect set.
    if (m_sinceCorrect > kHalfBallReturns)
        m_halfBall->m_visible = true;
    else if (m_sinceCorrect > kHalfBallHides)
        m_halfBall->m_visible = false;
    // Each ball starts the next when it comes to its chain frame, once per
    // time it gets there.
    for (int i = 0; i < 2; ++i) {
        // m_chain[i] re-arms on any frame other than 5, so a ball that rests on frame 5 starts the
        // next ball only once. Ball 3 has no successor, which is why the loop stops at i = 1.
        if (m_balls[i]->GetSprite()->GetCurrentFrame() != kChainFrame) {
            m_chain[i] = true;
        } else if (m_chain[i]) {
            m_balls[i + 1]->Play(false);
            m_chain[i] = false;
        }
    }
    m_lastTime = gameTime;
}

void KTube::OnCorrect(const TSharedString&)
{
    // Resetting the counter restarts the half-ball timeline above from zero.
    m_sinceCorrect = 0;
    m_halfBall->m_visible = true;
    m_balls[0]->Play(false);
}

// --- KBubbles ----------------------------------------------------------------------

KBubbles::KBubbles(KGame* game, const TSharedString& animation, float x, float y)
    : KObject(game), m_sprite(GumballAnimationSprite(animation))
{
    m_graphic = m_sprite;
    // Each position is taken relative to the vials, which own the bubbles as children.
    SetPosition(x, y, 0);
}

std::shared_ptr<KBubbles> KBubbles::Create(KGame* game, const TSharedString& animation, float x, float y)
{
    return (new KBubbles(game, animation, x, y))->GetSharedThis();
}

void KBubbles::OnCorrect(const TSharedString&)
{
    m_sprite->Play("DoAnim");
}

// --- KVials ------------------------------------------------------------------------

KVials::KVials(KGame* game) : KObject(game), m_paint(GumballAnimationSprite("games/gumball/paint.xml"))
{
    m_graphic = m_paint;
    SetPosition(kVialsX, kVialsY, 0);
}

std::shared_ptr<KVials> KVials::Create(KGame* game)
{
    std::shared_ptr<KVials> vials = (new KVials(game))->GetSharedThis();
    for (int i = 0; i < 3; ++i) {
        vials->m_bubbles[i] = KBubbles::Create(game, kBubbles[i].animation, kBubbles[i].x, kBubbles[i].y);
        vials->AddChild(vials->m_bubbles[i]);
    }
    // The puff lies at the screen's origin and shows nothing until played.
    vials->m_puff = KAnimationGraphic::Create(game, "games/gumball/puff.xml");
    vials->m_puff->SetPosition(-kVialsX, -kVialsY, 0);
    const std::shared_ptr<TAnimatedSprite>& puff = vials->m_puff->GetSprite();
    // The puff is parked on its last frame, so it stays still until OnError plays it.
    puff->SetCurrentFrame(puff->GetFrameCount() - 1);
    vials->AddChild(vials->m_puff);
    return vials;
}

void KVials::OnCorrect(const TSharedString&)
{
    // The result indexes kBubbles for both the tint and the vial, and it stays in m_colour for
    // GetColour until the next correct key.
    m_colour = CRand() % 3;
    // The tint is set before the spray plays, so the spray shows the new colour from its first
    // frame.
    m_paint->GetDrawParams().tint = kBubbles[m_colour].tint;
    m_paint->Play("DoAnim");
    m_bubbles[m_colour]->GetSprite()->Play("DoAnim");
}

void KVials::OnError(const TSharedString&)
{
    m_puff->Play(true);
}

}  // namespace TolvaGames
