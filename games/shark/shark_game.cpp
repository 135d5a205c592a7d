/*
 * Runs the shark race and two of its pieces. KSharkGame builds the ticker, speed labels, countdown
 * and sea creatures, plays the theme, and starts the countdown on the first key, correct or wrong.
 * Correct keys move the radar's shark away, update the speed label and now and then send a
 * creature past; wrong keys leave a splat. While the race runs, Update pushes the radar shark
 * nearer on each tick and loses the game when the countdown expires; after the end it waits before
 * raising the finished flag. KSharkdar moves the radar's side and front views; KSplat places a
 * random picture.
 */
#include "games/shark/shark_game.h"

#include "framework/log.h"
#include "framework/random.h"
#include "games/framework/game_text.h"
#include "games/framework/game_window.h"
#include "games/shark/shark_sea_life.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

// The labels' colour.
const TColorF kCyan(0.212f, 1.0f, 0.973f, 1.0f);
const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);

constexpr int kEffectGroup = 1000;
constexpr int kMusicGroup = 1001;

constexpr int kRaceSeconds = 150;
// A radar tick on the first update after more than this has gathered.
constexpr uint32_t kRadarTickMs = 100;
// The finished flag rises more than this after the end.
constexpr uint32_t kFinishAfterMs = 5000;

// The radar: the side view runs along y 41 from x 182.5; the front view,
// centred in its scope, starts at a quarter of its size.
constexpr float kSideStart = 182.5f;
constexpr float kSideY = 41.0f;
constexpr float kFrontX = 805.0f;
constexpr float kFrontY = 25.0f;
constexpr float kFrontScale = 0.25f;
constexpr float kRadarStep = 0.075f;
constexpr float kNearer = 1.0005f;
constexpr float kFurther = 0.9995f;

// Subtracts as unsigned so a game clock that wraps past the int32 range still gives the right
// difference: now = INT32_MIN + 10 and then = INT32_MAX - 9 gives 20.
int32_t Since(int32_t now, int32_t then)
{
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(then));
}

std::shared_ptr<TSound> Sound(const char* name, int group)
{
    return TSound::Get(TSharedString::Format("games/shark/sfx/%s.ogg", name), true, group);
}

void Play(const std::shared_ptr<TSound>& sound)
{
    if (sound)
        sound->Play(false);
}

}  // namespace

// --- KSharkdar ---------------------------------------------------------------------

KSharkdar::KSharkdar(KGame* game) : KObject(game), m_distance(kSideStart), m_lastScale(kFrontScale)
{
    // The radar's top-left corner at the origin (where its graphic puts it).
    m_radar = KGraphic::Create(game, "games/shark/radar");
    m_radar->SetPosition(0.0f, 0.0f, 1);
    AddChild(m_radar);
    m_side = KGraphic::Create(game, "games/shark/radarsharkside");
    m_side->SetPosition(m_distance, kSideY, 0);
    AddChild(m_side);
    // Scaling keeps the translation: the front view stays centred in its
    // scope and grows about its centre.
    m_front = KGraphic::Create(game, "games/shark/radarsharkfront");
    m_front->SetPosition(kFrontX, kFrontY, 0);
    m_front->m_transform.transform.ScaleUniform(kFrontScale);
    AddChild(m_front);
}

void KSharkdar::Move(float step, float scale)
{
    // The scale is remembered and applied to the front view on every move; the side view shifts by
    // step along kSideY.
    m_lastScale = scale;
    m_distance += step;
    m_front->m_transform.transform.ScaleUniform(scale);
    m_side->SetPosition(m_distance, kSideY, 0);
}

void KSharkdar::OnCorrect(const TSharedString&)
{
    // A correct key moves the side view back by kRadarStep with the further scale; an error does
    // the opposite with the nearer one.
    Move(-kRadarStep, kFurther);
}

void KSharkdar::OnError(const TSharedString&)
{
    Move(kRadarStep, kNearer);
}

// --- KSplat ------------------------------------------------------------------------

KSplat::KSplat(KGame* game) : KObject(game)
{
    // The house rand(), in this order: picture, x, y, angle.
    m_pictureName = CRand() % 2 == 0 ? "shrimp" : "seahorsesplat";
    // x falls in 240..787 and y in 270..579; the angle is 0..359 divided by 6.2, so 0 to about
    // 57.9.
    const float x = static_cast<float>(CRand() % 548 + 240);
    const float y = static_cast<float>(CRand() % 310 + 270);
    m_angle = static_cast<float>(CRand() % 360) / 6.2f;
    std::shared_ptr<TTexture> texture = TTexture::Get(TSharedString::Format("games/shark/%s", m_pictureName));
    // A missing texture is only logged; the sprite is still made with it.
    if (!texture)
        LogPrintf("KSplat: cannot load games/shark/%s", m_pictureName);
    std::shared_ptr<TSprite> sprite = TSprite::Create(0, texture);
    sprite->GetDrawParams().transform.Rotate(m_angle);
    m_graphic = sprite;
    // The splat object carries the position; its sprite carries only the rotation.
    SetPosition(x, y, 0);
}

// --- KSharkGame --------------------------------------------------------------------

KSharkGame::KSharkGame(CClsRmBase* session) : m_pSession(session)
{
    m_splatSound = Sound("splat", kEffectGroup);
    m_loseSound = Sound("Shark Lose", kMusicGroup);
    m_swimBySound = Sound("Shark swim by", kEffectGroup);
    m_fishSound = Sound("fish swim by", kEffectGroup);
    m_winSound = Sound("Shark win", kMusicGroup);
    m_theme = Sound("shark theme", kMusicGroup);

    // The ticker shows the text on one line.
    TSharedString text = m_pSession != nullptr ? m_pSession->GetText() : TSharedString();
    // Newlines become spaces, and the session's text is replaced too, so both texts stay alike.
    text.Replace("\n", " ", TSharedString::kReplaceAll);
    if (m_pSession != nullptr)
        m_pSession->SetText(text);
    m_ticker = KGameText::Create(this, text, false, kWhite);
    AddObject(m_ticker);
    m_ticker->SetPosition(0.0f, 36.0f, 0);

    m_wpm = (new KBillboard(this, "0", 60, kCyan, 482, 61, 535, 82, true, false))->GetSharedThis();
    AddObject(m_wpm);
    m_wpmLabel = (new KBillboard(this, LocalizedText("words_per_minute_abbreviation"), 60, kCyan, 482, 84, 535, 103,
                                 true, false))
                     ->GetSharedThis();
    AddObject(m_wpmLabel);

    // The countdown is not added as an object: Update updates it and Draw draws its label itself.
    m_countdown = KGameTimer::Create(this, kRaceSeconds, 0, 0, 122, 72, kCyan, 515.0f, 20.0f);

    m_foreground = KGraphic::Create(this, "games/shark/foreground");
    m_foreground->SetPosition(0.0f, 0.0f, 1);
    AddObject(m_foreground);
    m_radar = KSharkdar::Create(this);
    AddObject(m_radar);
    m_lose = KSharkEat::Create(this);
    // The lose and win animations stay hidden until End shows one of them.
    m_lose->SetPosition(512.0f, 384.0f, 0);
    m_lose->m_visible = false;
    AddObject(m_lose);
    m_seahorse = KSeahorse::Create(this);
    AddObject(m_seahorse);
    m_school = KSchool::Create(this);
    AddObject(m_school);
    m_ray = KRay::Create(this);
    AddObject(m_ray);
    m_shark = KShark::Create(this, m_swimBySound);
    AddObject(m_shark);
    m_whale = KWhale::Create(this);
    AddObject(m_whale);
    m_win = KSharkTreasure::Create(this);
    m_win->SetPosition(512.0f, 384.0f, 0);
    m_win->m_visible = false;
    AddObject(m_win);
    m_water = KWaterAnim::Create(this);
    m_water->SetPosition(398.0f, 222.0f, 0);
    AddObject(m_water);

    // The user's music stops for the theme; the destructor starts it again.
    if (CAppState* app = CAppState::GetExisting())
        app->StopMusic();
    Play(m_theme);
}

KSharkGame::~KSharkGame()
{
    if (CAppState* app = CAppState::GetExisting())
        app->PlayUserMusic();
}

void KSharkGame::StartOnFirstKey()
{
    // Only the first key counts; m_nLastUpdate is set here so the first elapsed time is measured
    // from that key.
    if (m_bStarted)
        return;
    m_bStarted = true;
    m_nLastUpdate = GetElapsedTime();
    m_countdown->Start(this);
}

void KSharkGame::OnCorrectKey(const TSharedString& typed)
{
    StartOnFirstKey();
    m_wpm->SetText(TSharedString::Format("%i", m_pSession != nullptr ? m_pSession->GetWpm() : 0));
    // Now and then a creature swims past: 1 in 100 each, the fish sound with
    // the swimmers (and once alone); the shark has its own sound.
    const int32_t r = CRand() % 100;
    switch (r) {
    case 0:
        m_school->OnCorrect(typed);
        break;
    case 1:
        m_ray->OnCorrect(typed);
        break;
    case 3:
        m_whale->OnCorrect(typed);
        break;
    case 4:
        m_seahorse->OnCorrect(typed);
        break;
    case 5:
        m_shark->OnCorrect(typed);
        break;
    default:
        break;
    }
    if (r <= 4)
        Play(m_fishSound);
    // Every correct key also moves the radar away and advances the ticker before the base
    // handling.
    m_radar->OnCorrect(typed);
    m_ticker->OnCorrect(typed);
    KGame::OnCorrectKey(typed);
}

void KSharkGame::OnWrongKey(const TSharedString& typed)
{
    StartOnFirstKey();
    m_ticker->OnError(typed);
    Play(m_splatSound);
    // Each wrong key adds one more splat to the list Draw shows.
    m_splats.push_back(KSplat::Create(this));
    KGame::OnWrongKey(typed);
}

void KSharkGame::Update(int32_t gameTime)
{
    // Nothing moves before the first key.
    if (!m_bStarted)
        return;
    // Time since the last update, summed into the radar clock both during and after the race.
    const uint32_t elapsed = static_cast<uint32_t>(Since(gameTime, m_nLastUpdate));
    m_nRadarClock += elapsed;
    // After the end only the wait counts: more than 5000 ms raises the finished flag, and the
    // countdown is no longer updated.
    if (m_bLost || m_bWon) {
        m_nSinceEnd += elapsed;
        if (m_nSinceEnd > kFinishAfterMs)
            m_bFinished = true;
    } else {
        // More than 100 ms of gathered time gives one step nearer and restarts the clock; any
        // excess is dropped, so a 250 ms gap gives a single step.
        if (m_nRadarClock > kRadarTickMs) {
            m_radar->OnError("x");
            m_nRadarClock = 0;
        }
        m_countdown->Update(gameTime);
        if (m_countdown->IsExpired())
            SetLost();
    }
    m_nLastUpdate = gameTime;
    KGame::Update(gameTime);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void KSharkGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = renderer != nullptr && renderer->Begin2d();
    KGame::Draw();
    m_countdown->GetLabel()->Draw(TDrawParams(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0));
    // Splats are hidden once the game is lost.
    if (!m_bLost) {
        for (const std::shared_ptr<KSplat>& splat : m_splats)
            splat->Draw(TDrawParams(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0));
    }
    if (began)
        renderer->End2d();
}

// Shared by both ends: stops the theme, plays the end sound, raises the given flag and shows the
// end animation.
void KSharkGame::End(const std::shared_ptr<TSound>& sound, bool& flag, KObject& animation)
{
    if (m_theme)
        m_theme->StopAll();
    Play(sound);
    flag = true;
    animation.m_visible = true;
}

void KSharkGame::SetWon()
{
    End(m_winSound, m_bWon, *m_win);
}

void KSharkGame::SetLost()
{
    End(m_loseSound, m_bLost, *m_lose);
}

}  // namespace TolvaGames
