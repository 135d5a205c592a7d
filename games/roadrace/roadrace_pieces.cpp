/*
 * Sets the road race pieces' numbers and picks their pictures. Road signs are picked by a draw of
 * the platform generator and splats by CRand(). KRoadWin runs the win fly-over on its own clock:
 * Start sets that clock to the game time and plays part 1. Each Update then adds the time since
 * the last call and swaps in the next plane's texture once the running total reaches the current
 * part's end. Update does nothing until Start has run.
 */
#include "games/roadrace/roadrace_pieces.h"

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/random.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    // Without a platform every draw is 0, which picks the first picture.
    return platform != nullptr ? platform->Random() : 0;
}

void Invalidate()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

}  // namespace

const TRiderSpec KCarDriver::kSpec = {"games/roadrace/car.xml", 250.0f, 300.0f, 520.0f, 1.0001f};
const TObstacleSpec KRoadSign::kSpec = {400.0f, 240.0f, 340.0f, 0.035f, 0.05f};

TSharedString KRoadSign::PictureOf(uint32_t draw)
{
    static const char* const kSigns[] = {"games/roadrace/signback", "games/roadrace/signbuckle",
                                         "games/roadrace/signpass", "games/roadrace/signspeed"};
    // Only the two low bits choose the sign: a draw of 6 gives index 2, the pass sign.
    return kSigns[draw & 3];
}

KRoadSign::KRoadSign(TWindow* game) : KRaceObstacle(game, PictureOf(Random()), kSpec)
{
}

// An even CRand() gives the first splat and an odd one the second.
KRoadSplat::KRoadSplat(TWindow* game)
    : KRaceSplat(game, CRand() % 2 == 0 ? "games/roadrace/bugsplat1" : "games/roadrace/bugsplat2")
{
}

// --- KRoadWin ----------------------------------------------------------------------

KRoadWin::KRoadWin(TWindow* game) : KObject(game)
{
    m_sprite = TAnimatedSprite::Create(0);
    for (int i = 0; i < kParts; ++i) {
        const TSharedString name = TSharedString::Format("games/roadrace/plane%i.xml", i + 1);
        // A plane that fails to load is logged and left empty; PlayPart then keeps whatever
        // texture the sprite already shows.
        m_planes[static_cast<size_t>(i)] = TAnimatedTexture::Get(name, "", "");
        if (!m_planes[static_cast<size_t>(i)])
            LogPrintf("KRoadWin: cannot load %s", name.CStr());
    }
    // Part 1's texture is set here, so PlayPart switches textures only for parts 2 to 7.
    if (m_planes[0])
        m_sprite->SetTexture(m_planes[0]);
    m_graphic = m_sprite;
}

void KRoadWin::PlayPart(int part)
{
    // Parts count from 1, so part p reads plane p - 1.
    const std::shared_ptr<TAnimatedTexture>& plane = m_planes[static_cast<size_t>(part - 1)];
    if (part > 1 && plane)
        m_sprite->SetTexture(plane);
    m_sprite->RegisterScriptFunctions();
    m_sprite->Play("DoAnim");
    // Ends add up from the start: a first part of 10 frames ends at 600 ms, and a second of 8
    // frames then ends at 1080 ms.
    m_partEnd += m_sprite->GetFrameCount() * kFrameMs;
    m_part = part;
}

void KRoadWin::Start()
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    // The clock starts at the game time now, so the first Update counts only the time since Start.
    m_lastUpdate = GetGameTime();
    m_accumulated = 0;
    m_partEnd = 0;
    PlayPart(1);
    SetPosition(0.0f, 0.0f, 0);
    m_bDone = false;
}

void KRoadWin::Update(int32_t gameTime)
{
    if (!m_bStarted)
        return;
    m_accumulated += gameTime - m_lastUpdate;
    m_lastUpdate = gameTime;
    // At most one part advances per call; after a long gap, the remaining parts advance on later
    // calls.
    if (m_part >= 1 && m_part < kParts && m_accumulated >= m_partEnd) {
        PlayPart(m_part + 1);
        Invalidate();
        return;
    }
    // Done is set only once the seventh part's end has passed.
    if (m_part == kParts && m_accumulated >= m_partEnd)
        m_bDone = true;
    Invalidate();
}

}  // namespace TolvaGames
