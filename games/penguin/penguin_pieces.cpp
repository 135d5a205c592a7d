/*
 * The pieces of the penguin scene load their sprites from named assets, log any that fail to load,
 * and each keeps its own last-update time so that Update moves it by the difference in game time.
 * A floe drifts by its velocity, shows its word with the typed letters wrapped in the colour
 * mark-up, and past x 150 hides and plays the shared berg animation and smash sound. The fall
 * chains nine animations, each switched in once the summed frame time of the ones before has
 * passed. Spectators play on a random wait, and the crowd places four of them and updates each in
 * turn.
 */
#include "games/penguin/penguin_pieces.h"

#include "framework/log.h"
#include "framework/platform.h"
#include "games/framework/game.h"
#include "games/framework/game_text.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sound/sound.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

constexpr char kIcebergPicture[] = "games/penguin/iceberg";
constexpr char kJumpAnimation[] = "games/penguin/jump.xml";
constexpr char kSealAnimation[] = "games/penguin/seal.xml";
constexpr char kIdleAnimation[] = "games/penguin/idle.xml";
constexpr char kClapAnimation[] = "games/penguin/clap.xml";
// The typed letters' colour, as the mark-up has always carried it.
constexpr char kTypedOpen[] = "<font color='FFFFF'>";
constexpr char kTypedClose[] = "</font>";
// The size of the word's text on its floe.
constexpr uint32_t kWordSize = 30;
// Where the word stands on its floe.
constexpr float kLabelX = 0.0f;
constexpr float kLabelY = 10.0f;
// Where the fall plays.
constexpr float kFailX = -35.0f;
constexpr float kFailY = 55.0f;
// Off screen until played.
constexpr float kOffScreenY = 4000.0f;
// A spectator's later waits: rand() % 15000 + 5000 ms.
constexpr uint32_t kWaitSpread = 15000;
constexpr uint32_t kWaitLeast = 5000;

// The first two places show the idle animation, the last two the clap.
struct TSpectatorPlace {
    bool clapping;
    float x;
    float y;
};
constexpr TSpectatorPlace kSpectators[4] = {
    {false, 300.0f, 200.0f},
    {false, 400.0f, 200.0f},
    {true, 500.0f, 210.0f},
    {true, 600.0f, 205.0f},
};

void InvalidateScreen()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

// A failed load gives null; callers go on with it, and AnimatedSprite then makes a sprite without
// frames.
std::shared_ptr<TAnimatedTexture> Animation(const TSharedString& name)
{
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(name, "", "");
    if (!texture)
        LogPrintf("penguin game: cannot load %s", name.CStr());
    return texture;
}

// A sprite of no layer showing `texture` (none: a sprite without frames).
std::shared_ptr<TAnimatedSprite> AnimatedSprite(const std::shared_ptr<TAnimatedTexture>& texture)
{
    std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
    if (texture)
        sprite->SetTexture(texture);
    return sprite;
}

// Without a game the clock starts at 0.
int32_t GameTime(KGame* game)
{
    return game != nullptr ? game->GetElapsedTime() : 0;
}

// Without a platform every draw is 0, so each later spectator wait is exactly 5000 ms.
uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr ? platform->Random() : 0u;
}

}  // namespace

// --- The iceberg ---------------------------------------------------------------------

KIceberg::KIceberg(KGame* game, const TSharedString& word, const TVec2& velocity,
                   const std::shared_ptr<TAnimatedSprite>& berg, const std::shared_ptr<TSound>& smash,
                   const TVec2& position)
    : KObject(game)
{
    // Without the picture no graphic is set; the floe still moves and its label still shows.
    if (std::shared_ptr<TTexture> texture = TTexture::Get(kIcebergPicture, 0))
        m_graphic = TSprite::Create(0, texture);
    else
        LogPrintf("penguin game: cannot load %s", kIcebergPicture);
    m_smash = smash;
    m_berg = berg;
    m_position = position;
    SetPosition(position.x, position.y, 0);
    m_velocity = velocity;
    m_lastUpdate = GameTime(game);

    // The label is a child of the floe, so it moves with it; its place is relative to the floe.
    m_label = (new KBillboard(game, word, kWordSize, TColorF(0.0f, 0.0f, 0.0f, 1.0f), 61, 70, 228, 110, true, true))
                  ->GetSharedThis();
    m_label->SetPosition(kLabelX, kLabelY, 0);
    AddChild(m_label);

    m_word = word;
    m_typed = 0;
    ShowLabel();
    m_active = true;
}

TSharedString KIceberg::LabelText(const TSharedString& word, int32_t typed)
{
    // A negative count is taken as none typed. For "fish" with 2 typed the text is the open tag,
    // "fi", the close tag, then "sh".
    const int count = typed < 0 ? 0 : typed;
    TSharedString text(kTypedOpen);
    text += word.Substring(0, count);
    text += kTypedClose;
    text += word.Substring(count);
    return text;
}

void KIceberg::ShowLabel()
{
    m_labelText = LabelText(m_word, m_typed);
    m_label->SetText(m_labelText);
    // The place is set again after each change of text.
    m_label->SetPosition(kLabelX, kLabelY, 0);
}

void KIceberg::OnCorrect(const TSharedString&)
{
    if (!m_active)
        return;
    ++m_typed;
    ShowLabel();
}

void KIceberg::Update(int32_t gameTime)
{
    // The difference in ms becomes seconds: 40 ms gives 0.04, so an x velocity of -100 px/s moves
    // the floe 4 px left.
    const float dt = static_cast<float>(static_cast<uint32_t>(gameTime - m_lastUpdate) / 1000.0);
    m_lastUpdate = gameTime;
    m_position = m_position + m_velocity * dt;
    SetPosition(m_position.x, m_position.y, 0);
    // The test is on the left edge of the drift: below x 150 the floe and its label are hidden and
    // the break-up plays.
    if (m_position.x < kBreakUpX) {
        m_visible = false;
        m_label->m_visible = false;
        if (m_berg)
            m_berg->Play("DoAnim");
        if (m_smash)
            m_smash->Play(false);
    }
    // Every update redraws, as the floe moves each time.
    InvalidateScreen();
}

// --- The animations ------------------------------------------------------------------

KPenguinAnims::KPenguinAnims(KGame* game, const TSharedString& animation) : KObject(game)
{
    m_sprite = AnimatedSprite(Animation(animation));
    m_graphic = m_sprite;
    m_lastUpdate = GameTime(game);
}

void KPenguinAnims::Update(int32_t gameTime)
{
    // Only the clock advances; the sprite runs its animation by itself once played.
    m_elapsed += gameTime - m_lastUpdate;
    m_lastUpdate = gameTime;
}

void KPenguinAnims::Play()
{
    m_sprite->Play("DoAnim");
}

KPenguin::KPenguin(KGame* game) : KPenguinAnims(game, kJumpAnimation)
{
}

// --- The fall ------------------------------------------------------------------------

KPenFail::KPenFail(KGame* game) : KObject(game)
{
    // The parts are loaded from fail1.xml to fail9.xml; one that fails to load stays null.
    for (int i = 0; i < kParts; ++i)
        m_parts[static_cast<size_t>(i)] = Animation(TSharedString::Format("games/penguin/fail%d.xml", i + 1));
    m_sprite = AnimatedSprite(m_parts[0]);
    m_graphic = m_sprite;
    // The first part waits off screen until Play moves it into place.
    SetPosition(0.0f, kOffScreenY, 0);
}

void KPenFail::Play()
{
    if (m_playing)
        return;
    m_sprite->RegisterScriptFunctions();
    SetPosition(kFailX, kFailY, 0);
    m_sprite->Play("DoAnim");
    m_playing = true;
    m_lastUpdate = GetGameTime();
    m_elapsed = 0;
    m_stage = 1;
    // The first switch comes after 60 ms for each frame of the first part: 10 frames gives 600 ms,
    // and a second part of 8 frames moves the next switch to 1080 ms.
    m_nextSwitch = kFrameMs * m_sprite->GetFrameCount();
}

void KPenFail::Update(int32_t gameTime)
{
    // Runs on the playing flag alone: a fall played at game time 0 counts
    // from there.
    if (!m_playing)
        return;
    m_elapsed += gameTime - m_lastUpdate;
    m_lastUpdate = gameTime;
    // Stages 1 to 8 can switch; at 9 the last part plays out. Only one switch happens per update,
    // so a long gap between updates delays the later parts. A null part keeps the previous texture
    // but is still replayed and counted.
    if (m_stage >= 1 && m_stage < kParts && m_elapsed >= m_nextSwitch) {
        if (const std::shared_ptr<TAnimatedTexture>& part = m_parts[static_cast<size_t>(m_stage)])
            m_sprite->SetTexture(part);
        m_sprite->RegisterScriptFunctions();
        m_sprite->Play("DoAnim");
        ++m_stage;
        m_nextSwitch += kFrameMs * m_sprite->GetFrameCount();
        InvalidateScreen();
    }
}

// --- The spectators, the seal and the crowd ------------------------------------------

KPenguinSpectator::KPenguinSpectator(KGame* game, const std::shared_ptr<TAnimatedTexture>& animation) : KObject(game)
{
    m_sprite = AnimatedSprite(animation);
    m_graphic = m_sprite;
    m_lastUpdate = GameTime(game);
    m_waited = 0;
    m_wait = kFirstWaitMs;
}

void KPenguinSpectator::Update(int32_t gameTime)
{
    m_waited += gameTime - m_lastUpdate;
    // The time waited must go past the wait, so the first play comes only after more than 10000
    // ms.
    if (static_cast<uint32_t>(m_waited) > m_wait) {
        m_sprite->Play("DoAnim");
        m_waited = 0;
        // Draws of 0 to 14999 plus 5000 give waits of 5000 to 19999 ms.
        m_wait = Random() % kWaitSpread + kWaitLeast;
    }
    m_lastUpdate = gameTime;
}

KSeal::KSeal(KGame* game) : KPenguinSpectator(game, Animation(kSealAnimation))
{
}

KPenguinCrowd::KPenguinCrowd(KGame* game) : KObject(game)
{
    const std::shared_ptr<TAnimatedTexture> idle = Animation(kIdleAnimation);
    const std::shared_ptr<TAnimatedTexture> clap = Animation(kClapAnimation);
    // The four slots of the crowd take the four places in order.
    for (size_t i = 0; i < m_spectators.size(); ++i) {
        const TSpectatorPlace& place = kSpectators[i];
        m_spectators[i] = KPenguinSpectator::Create(game, place.clapping ? clap : idle);
        m_spectators[i]->SetPosition(place.x, place.y, 0);
        AddChild(m_spectators[i]);
    }
    SetPosition(0.0f, 0.0f, 0);
    m_lastUpdate = GameTime(game);
}

void KPenguinCrowd::Update(int32_t gameTime)
{
    // Each spectator is updated whether it is shown or not, so its wait keeps running while
    // hidden.
    for (const std::shared_ptr<KPenguinSpectator>& spectator : m_spectators)
        spectator->Update(gameTime);
    m_lastUpdate = gameTime;
}

}  // namespace TolvaGames
