/*
 * Moves the shark race's sea life. A swimmer waits until OnCorrect sets it off. On each update it
 * moves by its velocity times the seconds since it set off, and it returns to its start once past
 * x 1200. The seahorse changes its vertical speed by bands of x. The shark dives at 200 px/s,
 * timed from its last update, and cycles five pictures. Frame animations step to their next
 * picture once more than 200 ms have gathered, and each subclass's AfterLast picks the picture
 * that follows the last.
 */
#include "games/shark/shark_sea_life.h"

#include "framework/log.h"
#include "games/framework/game.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sound/sound.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

// A swimmer that passes this x (or the shark this y) is back at its start.
constexpr float kFarEdge = 1200.0f;
// The shark's dive and its pictures.
constexpr float kSharkStartX = 500.0f;
constexpr float kSharkStartY = -350.0f;
constexpr float kSharkSpeed = 200.0f;  // px/s, downwards
constexpr uint32_t kSharkPictureMs = 100;
constexpr int kSharkPictures = 5;
// The frame animations' step.
constexpr uint32_t kFramePictureMs = 200;

// Game times are compared by wrap-safe differences.
int32_t Since(int32_t now, int32_t then)
{
    // Subtracting as unsigned keeps the difference right across a wrap: then 2147483632 and now
    // wrapped to -2147483632 give 32.
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(then));
}

std::shared_ptr<TTexture> Picture(const char* name)
{
    std::shared_ptr<TTexture> texture = TTexture::Get(name);
    // A picture that cannot be loaded is logged and returned as null; callers still set it on
    // their sprite.
    if (!texture)
        LogPrintf("shark game: cannot load %s", name);
    return texture;
}

std::shared_ptr<TTexture> Animation(const char* name)
{
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(name, "", "");
    if (!texture)
        LogPrintf("shark game: cannot load %s", name);
    return texture;
}

void Invalidate()
{
    // Without a window manager the call does nothing.
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

}  // namespace

// --- Swimmers ----------------------------------------------------------------------

KSharkSwimmer::KSharkSwimmer(KGame* game, const std::shared_ptr<TTexture>& texture, const Path& path)
    : KObject(game), m_game(game), m_path(path), m_x(path.startX), m_y(path.startY), m_vy(path.vy)
{
    m_sprite = TAnimatedSprite::Create(0);
    m_sprite->SetTexture(texture);
    m_graphic = m_sprite;
    SetPosition(m_x, m_y, 0);
}

void KSharkSwimmer::OnCorrect(const TSharedString&)
{
    if (m_active)
        return;
    m_active = true;
    // Update measures each move from this time, so it is taken at set-off; without a game it is 0.
    m_setOff = m_game != nullptr ? m_game->GetElapsedTime() : 0;
}

void KSharkSwimmer::Update(int32_t gameTime)
{
    if (!m_active)
        return;
    // The time since the swimmer set off: each update moves it further.
    const float t = static_cast<float>(Since(gameTime, m_setOff)) / 1000.0f;
    // Example: two seconds after setting off, the ray (vx 20) moves 40 px in that one update;
    // three seconds after, it moves 60 px.
    m_x += m_path.vx * t;
    // The y speed is m_vy, not the path's, so the seahorse's zigzag takes effect; the school never
    // moves in y.
    if (!m_path.alongXOnly)
        m_y += m_vy * t;
    AfterMove();
    // AfterMove has already run with the x past the edge; the reset leaves the swimmer inactive at
    // its start, ready for the next correct key.
    if (m_x > kFarEdge) {
        m_active = false;
        m_x = m_path.startX;
        m_y = m_path.startY;
    }
    SetPosition(m_x, m_y, 0);
    Invalidate();
}

void KSharkSwimmer::AfterMove()
{
    // The bounds are strict: the ray and whale replay in (200, 250), the school in (500, 550).
    if (m_x > m_path.animLeft && m_x < m_path.animRight)
        m_sprite->Play("DoAnim");
}

KRay::KRay(KGame* game)
    : KSharkSwimmer(game, Animation("games/shark/ray.xml"), {-250.0f, 50.0f, 20.0f, 8.0f, 200.0f, 250.0f, false})
{
}

KWhale::KWhale(KGame* game)
    : KSharkSwimmer(game, Animation("games/shark/whale.xml"), {-250.0f, 350.0f, 20.0f, -1.0f, 200.0f, 250.0f, false})
{
}

KSchool::KSchool(KGame* game)
    : KSharkSwimmer(game, Animation("games/shark/school.xml"), {-250.0f, 350.0f, 20.0f, 0.0f, 500.0f, 550.0f, true})
{
}

// A plain picture, a slow vx of 3, and a vy of 1 that AfterMove replaces with the zigzag.
KSeahorse::KSeahorse(KGame* game)
    : KSharkSwimmer(game, Picture("games/shark/seahorse"), {-250.0f, 250.0f, 3.0f, 1.0f, 0.0f, 0.0f, false})
{
}

float KSeahorse::ZigzagVelocity(float x, float vy, float zigzagSpeed)
{
    // Bands of 50 px every 100 px from 0: rising in the even hundreds,
    // sinking in the odd ones, up to 1050.
    for (int left = 0; left <= 1000; left += 100) {
        // Example: x 230 lies in (200, 250), band 2 is even, so it rises; x 120 sinks; x 175 lies
        // in no band and keeps vy.
        if (x > static_cast<float>(left) && x < static_cast<float>(left + 50))
            return (left / 100) % 2 == 0 ? zigzagSpeed : -zigzagSpeed;
    }
    return vy;
}

void KSeahorse::AfterMove()
{
    // With m_zigzagSpeed 1 the vertical speed is +1 or -1 in the bands and keeps its last value
    // between them.
    m_vy = ZigzagVelocity(m_x, m_vy, m_zigzagSpeed);
}

// --- The shark ---------------------------------------------------------------------

KShark::KShark(KGame* game, const std::shared_ptr<TSound>& swimBy)
    : KObject(game), m_game(game), m_swimBy(swimBy), m_x(kSharkStartX), m_y(kSharkStartY)
{
    // Pictures shark01 to shark05; m_picture counts from 1, so index 0 is the first shown.
    for (int i = 1; i <= kSharkPictures; ++i)
        m_pictures.push_back(Picture(TSharedString::Format("games/shark/shark%02d", i).CStr()));
    m_sprite = TSprite::Create(0);
    m_sprite->SetTexture(m_pictures[0]);
    m_graphic = m_sprite;
    SetPosition(m_x, m_y, 0);
}

void KShark::OnCorrect(const TSharedString&)
{
    if (m_active)
        return;
    m_active = true;
    // Starting the clock here keeps the time spent waiting out of the first update's move.
    m_lastUpdate = m_game != nullptr ? m_game->GetElapsedTime() : 0;
    if (m_swimBy)
        m_swimBy->Play(false);
}

void KShark::Update(int32_t gameTime)
{
    if (!m_active)
        return;
    const int32_t elapsed = Since(gameTime, m_lastUpdate);
    // Example: a 16 ms update moves 3.2 px; diving from -350 to past 1200 takes about 7.75 s.
    m_y += kSharkSpeed * static_cast<float>(elapsed) / 1000.0f;
    if (m_y > kFarEdge) {
        m_active = false;
        m_x = kSharkStartX;
        m_y = kSharkStartY;
    }
    SetPosition(m_x, m_y, 0);
    m_pictureClock += static_cast<uint32_t>(elapsed);
    if (m_pictureClock > kSharkPictureMs) {
        // Cycles 1 to 5, since 5 % 5 + 1 is 1; the time past 100 ms is dropped.
        m_picture = m_picture % kSharkPictures + 1;
        m_pictureClock = 0;
        m_sprite->SetTexture(m_pictures[static_cast<size_t>(m_picture - 1)]);
    }
    m_lastUpdate = gameTime;
    Invalidate();
}

// --- Frame animations --------------------------------------------------------------

KSharkFrames::KSharkFrames(KGame* game, const char* prefix, int count)
    : KObject(game), m_lastUpdate(game != nullptr ? game->GetElapsedTime() : 0)
{
    for (int i = 1; i <= count; ++i)
        m_pictures.push_back(Picture(TSharedString::Format("%s%02d", prefix, i).CStr()));
    m_sprite = TSprite::Create(0);
    // The count must be at least 1, as the first picture is shown at once.
    m_sprite->SetTexture(m_pictures[0]);
    m_graphic = m_sprite;
}

void KSharkFrames::Update(int32_t gameTime)
{
    m_pictureClock += static_cast<uint32_t>(Since(gameTime, m_lastUpdate));
    if (m_pictureClock > kFramePictureMs) {
        // Example: the attack at 6 of 6 gets 6 and rests there; the treasure at 7 of 7 gets 6,
        // then 7, by turns; the water at 4 gets 1.
        m_picture = m_picture < static_cast<int>(m_pictures.size()) ? m_picture + 1 : AfterLast();
        m_pictureClock = 0;
        m_sprite->SetTexture(m_pictures[static_cast<size_t>(m_picture - 1)]);
    }
    m_lastUpdate = gameTime;
}

KSharkEat::KSharkEat(KGame* game) : KSharkFrames(game, "games/shark/SharkAttack_lose_", 6)
{
}

int KSharkEat::AfterLast() const
{
    return 6;
}

KSharkTreasure::KSharkTreasure(KGame* game) : KSharkFrames(game, "games/shark/SharkAttack_win_", 7)
{
}

int KSharkTreasure::AfterLast() const
{
    return 6;
}

KWaterAnim::KWaterAnim(KGame* game) : KSharkFrames(game, "games/shark/wateranimation", 4)
{
}

int KWaterAnim::AfterLast() const
{
    return 1;
}

}  // namespace TolvaGames
