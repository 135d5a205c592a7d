/*
 * Runs the road race. The constructor rewrites the text and builds the pieces, adding only the car
 * and the road as game objects and keeping the rest for Draw. Correct keys start the race.
 * ShowGoodJob marks the win, after which keys are ignored and Update runs the fly-over and the end
 * timer in place of the sign spawner.
 */
#include "games/roadrace/roadrace_game.h"

#include "games/framework/game_object.h"
#include "games/framework/game_text.h"
#include "games/framework/game_window.h"
#include "games/roadrace/roadrace_pieces.h"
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
const TColorF kBlack(0.0f, 0.0f, 0.0f, 1.0f);

// The dials' offsets: a perfect accuracy shows 0.96 of a turn, no speed
// 0.075 of a turn, and every word a minute 1/140 more.
constexpr float kAccuracyOffset = 0.04f;
constexpr float kSpeedOffset = 0.075f;
constexpr float kWordsPerTurn = 140.0f;

constexpr float kGoodJobX = 485.0f;
constexpr float kGoodJobY = 180.0f;

}  // namespace

KRoadRaceGame::KRoadRaceGame(const TSharedString& text, int32_t, CClsRmBase* session) : m_pSession(session)
{
    // The ticker shows blanks where the text breaks its lines; the session
    // judges the same text.
    m_text = m_pSession != nullptr ? m_pSession->GetText() : text;
    m_text.Replace("\n", " ", TSharedString::kReplaceAll, 0);
    if (m_pSession != nullptr)
        m_pSession->SetText(m_text);

    m_ticker = KGameText::Create(this, m_text, true, kWhite);
    m_ticker->SetPosition(-40.0f, -70.0f, 0);

    m_accuracyDial = KRoadCarDial::Create(this, "games/roadrace/dialacc");
    m_accuracyDial->SetPosition(737.0f, 492.0f, 0);
    // Both dials start at a value of 0 rather than waiting for the first key.
    m_accuracyDial->SetValue(0.0f);
    m_speedDial = KRoadCarDial::Create(this, UserIsSpanish() ? "games/roadrace/dialwpm_es" : "games/roadrace/dialwpm");
    m_speedDial->SetPosition(11.0f, 491.0f, 0);
    m_speedDial->SetValue(0.0f);
    m_dashboard = KGraphic::Create(this, "games/roadrace/dashboard");
    m_dashboard->SetPosition(512.0f, 384.0f, 0);

    m_car = KCarDriver::Create(this);
    AddObject(m_car);
    m_road = KRoadAnim::Create(this);
    AddObject(m_road);
    m_road->SetPosition(512.0f, 384.0f, 0);

    // The first sign stands still until the first sign of the race.
    m_sign = KRoadSign::Create(this);
    m_flyOver = KRoadWin::Create(this);
    m_flyOver->SetPosition(512.0f, 234.0f, 0);

    // The label is built here. ShowGoodJob only resets its text and place after changing the game
    // font.
    m_goodJob =
        (new KBillboard(this, LocalizedText("games_goodjob"), 95, kBlack, 0, 0, 400, 95, true, false))->GetSharedThis();
    m_goodJob->SetPosition(kGoodJobX, kGoodJobY, 0);

    m_splatSound = TSound::Get("games/roadrace/sfx/splat.ogg", true, kEffectGroup);
    m_engineSound = TSound::Get("games/roadrace/sfx/Auto_Engine_Rev.ogg", true, kEffectGroup);
    m_music = TSound::Get("games/roadrace/sfx/racetheme.ogg", true, kMusicGroup);

    if (CAppState* app = CAppState::GetExisting())
        app->StopMusic();
    PlayOnce(m_engineSound);
    // The music is played once, not looped.
    PlayOnce(m_music);
}

KRoadRaceGame::~KRoadRaceGame()
{
    if (m_music != nullptr)
        m_music->StopAll();
    if (CAppState* app = CAppState::GetExisting())
        app->PlayUserMusic();
}

void KRoadRaceGame::StartRace()
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    m_nLastUpdate = GetElapsedTime();
}

void KRoadRaceGame::SetDials()
{
    if (m_pSession == nullptr)
        return;
    m_accuracyDial->SetValue(static_cast<float>(m_pSession->GetAccuracy()) - kAccuracyOffset);
    // This is the jet-ski race's mapping: an accuracy of 1.0 shows 0.96 of a turn, and 35 words a
    // minute shows 0.325.
    m_speedDial->SetValue(static_cast<float>(m_pSession->GetWpm()) / kWordsPerTurn + kSpeedOffset);
}

void KRoadRaceGame::OnCorrectKey(const TSharedString& typed)
{
    // After the win, correct keys reach neither the ticker, the car, the base game nor the dials.
    if (m_bWon)
        return;
    StartRace();
    m_ticker->OnCorrect(typed);
    m_car->OnCorrect(typed);
    KGame::OnCorrectKey(typed);
    SetDials();
}

void KRoadRaceGame::OnWrongKey(const TSharedString& typed)
{
    if (m_bWon)
        return;
    // Wrong keys do not start the race, so before the first correct key they only add splats, move
    // the dials and reach the ticker, the car and the base game, while Update still does nothing.
    PlayOnce(m_splatSound);
    m_splats.push_back(KRoadSplat::Create(this));
    SetDials();
    m_ticker->OnError(typed);
    m_car->OnError(typed);
    KGame::OnWrongKey(typed);
}

void KRoadRaceGame::ShowGoodJob()
{
    // A text completed by wrong keys alone never started the race; the win
    // starts it, or the fly-over and the finish would never come.
    StartRace();
    m_bWon = true;
    m_flyOver->Start();
    SetGameFontName(kGoodJobFont);
    m_goodJob->SetText(LocalizedText("games_goodjob"));
    m_goodJob->SetPosition(kGoodJobX, kGoodJobY, 0);
}

void KRoadRaceGame::Update(int32_t gameTime)
{
    if (!m_bStarted)
        return;
    // The sign timer grows in every phase but is read and reset only before the win.
    const int32_t dt = gameTime - m_nLastUpdate;
    m_nSignTimer += dt;
    m_nLastUpdate = gameTime;

    // With 16 ms ticks the end timer passes 10 s at 10 016 ms, and the finished flag rises on the
    // next update.
    if (m_nEndTimer > kEndMs) {
        m_bFinished = true;
    } else if (m_bWon) {
        m_flyOver->Update(gameTime);
        m_nEndTimer += static_cast<uint32_t>(dt);
    } else if (m_nSignTimer > kSignMs) {
        m_nSignTimer = 0;
        m_sign = KRoadSign::Create(this);
        AddObject(m_sign);
    }

    KGame::Update(gameTime);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void KRoadRaceGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = renderer != nullptr && renderer->Begin2d();
    const TDrawParams fresh(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    KGame::Draw();
    // The flag is cleared on each Draw and set only when this Draw draws the label, which waits
    // for the fly-over to be done.
    m_bGoodJobDrawn = false;
    if (m_bWon) {
        m_flyOver->Draw(fresh);
        if (m_flyOver->IsDone()) {
            m_goodJob->Draw(fresh);
            m_bGoodJobDrawn = true;
        }
    }
    // The sign in m_sign is drawn here on every Draw, including the first sign, which is not an
    // added object.
    m_sign->Draw(fresh);
    for (const std::shared_ptr<KRoadSplat>& splat : m_splats)
        splat->Draw(fresh);
    // The dashboard is drawn over the signs and the splats, and the dials and the ticker over the
    // dashboard.
    m_dashboard->Draw(fresh);
    m_accuracyDial->Draw(fresh);
    m_speedDial->Draw(fresh);
    m_ticker->Draw(fresh);
    if (began)
        renderer->End2d();
}

}  // namespace TolvaGames
