/*
 * Runs the jet-ski race: the constructor rewrites the text and builds the pieces, adding some as
 * game objects and keeping the countdown and the end pieces aside for Draw. The key handlers start
 * the race, move the ticker and the rider, and refresh the dials from the session. Update runs the
 * countdown and the rock spawner while the race is open, then the end timer once SetWon or SetLost
 * has been called.
 */
#include "games/ridewave/ridewave_game.h"

#include "games/framework/game_object.h"
#include "games/framework/game_text.h"
#include "games/ridewave/ridewave_pieces.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

constexpr int kEffectGroup = 1000;
constexpr int kMusicGroup = 1001;
const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const TColorF kGreen(0.0f, 1.0f, 0.0f, 1.0f);

// The dials' offsets: a perfect accuracy shows 0.96 of a turn, no speed
// 0.075 of a turn, and every word a minute 1/140 more.
constexpr float kAccuracyOffset = 0.04f;
constexpr float kSpeedOffset = 0.075f;
constexpr float kWordsPerTurn = 140.0f;

}  // namespace

KRideWaveGame::KRideWaveGame(const TSharedString& text, int32_t, CClsRmBase* session) : m_pSession(session)
{
    m_splatSound = TSound::Get("games/wave/sfx/splat.ogg", true, kEffectGroup);
    m_startSound = TSound::Get("games/wave/sfx/speed away.ogg", true, kEffectGroup);
    m_music = TSound::Get("games/wave/sfx/Ride the wave loop.ogg", true, kMusicGroup);

    // The ticker shows blanks where the text breaks its lines; the session
    // judges the same text.
    m_text = m_pSession != nullptr ? m_pSession->GetText() : text;
    m_text.Replace("\n", " ", TSharedString::kReplaceAll, 0);
    if (m_pSession != nullptr)
        m_pSession->SetText(m_text);

    m_ticker = KGameText::Create(this, m_text, true, kWhite);
    m_ticker->SetPosition(15.0f, 10.0f, 0);
    AddObject(m_ticker);
    // The countdown is not added as an object: Update ticks it only while the race is open, and
    // Draw draws it only until a loss.
    m_countdown = KGameTimer::Create(this, kCountdownSeconds, 0, 0, 140, 45, kGreen, 514.0f, 747.0f);

    m_accuracyDial = KWaveDialAcc::Create(this, "games/wave/dialacc");
    m_accuracyDial->SetPosition(567.0f, 537.0f, 0);
    AddObject(m_accuracyDial);
    m_speedDial = KWaveDialAcc::Create(this, UserIsSpanish() ? "games/wave/dialwpm_es" : "games/wave/dialwpm");
    m_speedDial->SetPosition(374.0f, 537.0f, 0);
    AddObject(m_speedDial);
    m_jetSki = KGraphic::Create(this, "games/wave/jetski");
    m_jetSki->SetPosition(512.0f, 584.0f, 0);
    AddObject(m_jetSki);
    m_splash = KSplashAnim::Create(this);
    AddObject(m_splash);
    m_splash->SetPosition(512.0f, 584.0f, 0);
    m_jetSkier = KJetSkier::Create(this);
    AddObject(m_jetSkier);
    m_rock = KObstacle::Create(this);
    AddObject(m_rock);

    // The warning, the sinking jet ski and the finish line are not added either; Update and Draw
    // drive them only in their end phase.
    m_warning = KAnimationGraphic::Create(this, "games/wave/warning.xml");
    m_warning->SetPosition(514.0f, 655.0f, 0);
    m_sinking = KSinkingSki::Create(this);
    m_sinking->SetPosition(612.0f, 584.0f, 0);
    m_finishLine = KFinishLine::Create(this);
    m_finishLine->SetPosition(512.0f, 384.0f, 0);

    if (CAppState* app = CAppState::GetExisting())
        app->StopMusic();
    if (m_music != nullptr)
        m_music->Play(true);
    PlayOnce(m_startSound);
}

KRideWaveGame::~KRideWaveGame()
{
    if (m_music != nullptr)
        m_music->StopAll();
    if (CAppState* app = CAppState::GetExisting())
        app->PlayUserMusic();
}

float KRideWaveGame::AccuracyValue(double accuracy)
{
    // Example: an accuracy of 0.9 gives 0.86 of a turn.
    return static_cast<float>(accuracy) - kAccuracyOffset;
}

float KRideWaveGame::SpeedValue(int32_t wpm)
{
    // Example: 35 words a minute gives 35 / 140 + 0.075 = 0.325 of a turn.
    return static_cast<float>(wpm) / kWordsPerTurn + kSpeedOffset;
}

void KRideWaveGame::SetWon()
{
    m_jetSkier->m_visible = false;
    m_bWon = true;
}

void KRideWaveGame::SetLost()
{
    m_ticker->m_visible = false;
    m_bLost = true;
    m_warning->Play(true);
}

void KRideWaveGame::StartOnFirstKey()
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    // Measuring from now keeps the first tick's time step from counting the time before the first
    // key.
    m_nLastUpdate = GetElapsedTime();
    m_countdown->Start(this);
}

void KRideWaveGame::SetDials()
{
    // Without a session the dials keep their values.
    if (m_pSession == nullptr)
        return;
    m_accuracyDial->SetValue(AccuracyValue(m_pSession->GetAccuracy()));
    m_speedDial->SetValue(SpeedValue(m_pSession->GetWpm()));
}

void KRideWaveGame::OnCorrectKey(const TSharedString& typed)
{
    StartOnFirstKey();
    m_ticker->OnCorrect(typed);
    m_jetSkier->OnCorrect(typed);
    KGame::OnCorrectKey(typed);
    SetDials();
}

void KRideWaveGame::OnWrongKey(const TSharedString& typed)
{
    StartOnFirstKey();
    PlayOnce(m_splatSound);
    // Each wrong key adds a splat to the list, and Draw draws every one of them over the rest.
    m_splats.push_back(KSplash::Create(this));
    SetDials();
    m_ticker->OnError(typed);
    m_jetSkier->OnError(typed);
    KGame::OnWrongKey(typed);
}

void KRideWaveGame::Update(int32_t gameTime)
{
    if (!m_bStarted)
        return;
    // Every tick feeds the rock timer, but the timer is read and reset only while the race is
    // open.
    const int32_t dt = gameTime - m_nLastUpdate;
    m_nRockTimer += dt;
    m_nLastUpdate = gameTime;

    // The end timer is tested before this tick adds to it, so the sinking jet ski replaces the
    // warning on the update after the end timer passes 1 s.
    if (m_nEndTimer > kWarningMs && m_bLost) {
        m_bSinkingShown = true;
        m_accuracyDial->m_visible = false;
        m_speedDial->m_visible = false;
        m_jetSki->m_visible = false;
        m_sinking->Update(gameTime);
    }
    if (m_bWon)
        m_finishLine->Update(gameTime);

    // The end timer stops growing once it is above 5 s. With 16 ms ticks it reaches 5008 on the
    // 313th tick, and the next update sets the finished flag.
    if (m_nEndTimer > kEndMs) {
        m_bFinished = true;
    } else if (m_bWon || m_bLost) {
        m_nEndTimer += static_cast<uint32_t>(dt);
    } else {
        m_countdown->Update(gameTime);
        if (m_countdown->IsExpired())
            SetLost();
        // Resetting to 0 drops the overshoot, so with 16 ms ticks a rock comes every 10 016 ms.
        // m_rock keeps only the newest rock.
        if (m_nRockTimer > kRockMs) {
            m_nRockTimer = 0;
            m_rock = KObstacle::Create(this);
            AddObject(m_rock);
        }
    }

    // The base update runs in every phase after the start, and invalidating the window makes each
    // tick redraw.
    KGame::Update(gameTime);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void KRideWaveGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = renderer != nullptr && renderer->Begin2d();
    const TDrawParams fresh(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    KGame::Draw();
    if (!m_bLost) {
        // The label is the countdown's child, and is drawn once more.
        m_countdown->Draw(fresh);
        m_countdown->GetLabel()->Draw(fresh);
    }
    if (m_bSinkingShown)
        m_sinking->Draw(fresh);
    else if (m_bLost)
        m_warning->Draw(fresh);
    if (m_bWon)
        m_finishLine->Draw(fresh);
    // Splats are drawn last, so they cover everything, the end pieces included.
    for (const std::shared_ptr<KSplash>& splat : m_splats)
        splat->Draw(fresh);
    if (began)
        renderer->End2d();
}

}  // namespace TolvaGames
