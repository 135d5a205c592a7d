/*
 * Builds and runs the pirate race scene. The constructor creates the ships, waves, ticker, labels,
 * countdown and sounds, and works out the race figures once with RaceFor. OnCorrectKey starts the
 * race on the first correct letter, moves the player's ship one step and passes the letter on to
 * the pieces. Update does nothing until that start; afterwards it ticks the countdown, moves the
 * rival by elapsed game time, plays ambient sounds and keeps the treasure ship beside the leader.
 * Draw paints the scene, then the foreground and the countdown label over it.
 */
#include "games/pirate/pirate_game.h"

#include <algorithm>

#include "framework/platform.h"
#include "games/framework/game_text.h"
#include "games/pirate/pirate_ships.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/user_profile.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

// Effects and the music loop are loaded into separate sound groups through TSound::Get.
constexpr int kEffectGroup = 1000;
constexpr int kMusicGroup = 1001;
const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The next ambient sound comes 3 to 18 s after the last.
constexpr uint32_t kAmbientSpread = 15000;
constexpr int32_t kAmbientLeast = 3000;

// Without a platform this returns 0, so every ambient delay is 3000 ms and the first sound of each
// numbered set is always chosen.
uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr ? platform->Random() : 0;
}

int32_t NextAmbientDelay()
{
    // Random() % 15000 gives 0 to 14999, plus 3000, so the delay is 3000 to 17999 ms.
    return static_cast<int32_t>(Random() % kAmbientSpread) + kAmbientLeast;
}

std::shared_ptr<TSound> Effect(const char* name)
{
    return TSound::Get(name, true, kEffectGroup);
}

// "<prefix><n>.ogg" for n = 1 to 3.
std::array<std::shared_ptr<TSound>, 3> Numbered(const char* prefix)
{
    std::array<std::shared_ptr<TSound>, 3> sounds;
    for (int i = 0; i < 3; ++i)
        sounds[i] = TSound::Get(TSharedString(prefix) + TSharedString::Format("%i", i + 1) + ".ogg", true,
                                kEffectGroup);
    return sounds;
}

}  // namespace

KPirateGame::TRace KPirateGame::RaceFor(int32_t textLength, int32_t speedGoal, int32_t mode)
{
    TRace race;
    // In mode 1 the goal counts keystrokes, so it is divided by 4 to get words. A goal of 40 gives
    // 40 words in other modes and 10 words in mode 1.
    const int32_t words = mode == 1 ? speedGoal / 4 : speedGoal;
    // A goal below 4 words a minute (a profile without a goal stores 0) would
    // leave the rival standing and the countdown endless: the slowest race
    // takes the goal as 4.
    race.quarterGoal = std::max(words / 4, 1);
    // Worked example: a 200-character text with a goal of 40 in mode 0 gives q = 10 and T = 200 /
    // 10 / 10 × 60 = 120 s. The rival then sails at 720 / 120 = 6 px/s, and each letter moves the
    // player 3.6 px. In mode 1 the same goal gives q = 2 and T = 600 s.
    race.seconds = textLength / 10.0 / race.quarterGoal * 60.0;
    // The fractional second is dropped, so T = 120.9 gives a countdown of 120.
    race.countdown = static_cast<int32_t>(race.seconds);
    // An empty text gives T = 0. Both guards then leave the speeds at 0 instead of dividing by
    // zero.
    race.rivalSpeed = race.seconds > 0.0 ? static_cast<float>(kCourse / race.seconds) : 0.0f;
    race.playerStep = textLength > 0 ? kCourse / static_cast<float>(textLength) : 0.0f;
    return race;
}

KPirateGame::KPirateGame(CClsRmBase* session, const CLessonRecord* lesson) : m_pSession(session)
{
    // The ticker shows blanks where the text breaks its lines; the session
    // judges the same text.
    if (m_pSession != nullptr) {
        m_text = m_pSession->GetText();
        // The session is given the edited text, so the ticker and the judging see the same
        // characters at the same positions.
        m_text.Replace("\n", " ", 2, 0);
        m_pSession->SetText(m_text);
    }

    m_ticker = KGameText::Create(this, m_text, false, kWhite);
    m_wpmLabel = (new KBillboard(this, "0", 43, kWhite, 42, 645, 186, 689, true, false))->GetSharedThis();
    m_player = KPirateShip::Create(this);
    m_nearWave = KWave::Create(this, "games/pirate/wave2");
    m_treasure = KTreasureShip::Create(this);
    m_farWave = KWave::Create(this, "games/pirate/wave3");
    m_rival = KVikingShip::Create(this);
    AddObject(m_ticker);
    AddObject(m_wpmLabel);
    AddObject(m_player);
    AddObject(m_nearWave);
    AddObject(m_treasure);
    AddObject(m_farWave);
    AddObject(m_rival);
    // The foreground is not added as an object. Draw paints it itself, after KGame::Draw, so it
    // covers the ships and waves.
    m_foreground = KGraphic::Create(this, UserIsSpanish() ? "games/pirate/foreground_es" : "games/pirate/foreground");
    m_foreground->SetPosition(0.0f, 0.0f, 1);

    // Without a session the length is 0, so every race figure is 0 except quarterGoal, which is 1.
    const int32_t length = m_pSession != nullptr ? m_pSession->GetTextLength() : 0;
    m_race = RaceFor(length, lesson != nullptr ? lesson->GetSpeedGoal() : 0, lesson != nullptr ? lesson->GetMode() : 0);
    // The countdown is created here but only started by the first correct letter.
    m_countdown = KGameTimer::Create(this, m_race.countdown, 0, 0, 122, 72, kWhite, 910.0f, 670.0f);

    // The first ambient delay is drawn now but only counts down once the race has started.
    m_nAmbientCountdown = NextAmbientDelay();

    m_leadLost = Effect("games/pirate/sfx/losing 1.ogg");
    m_raceStart = Effect("games/pirate/sfx/start the race.ogg");
    m_gameLost = Effect("games/pirate/sfx/you lose.ogg");
    m_gameWon = Effect("games/pirate/sfx/you win.ogg");
    m_wrongKey = Effect("games/pirate/sfx/error.ogg");
    m_correctKey = Effect("games/pirate/sfx/keystroke.ogg");
    m_ambient = Numbered("games/pirate/sfx/ambient ");
    m_leadTaken = Numbered("games/pirate/sfx/winning ");

    // The user's music is stopped while the loop plays; the destructor starts it again.
    if (CAppState* app = CAppState::GetExisting())
        app->StopMusic();
    m_music = TSound::Get("games/pirate/sfx/Pirate_music_loop.ogg", true, kMusicGroup);
    if (m_music != nullptr)
        m_music->Play(true);
    // The player counts as leading at the start, so the first Update, with both ships at 0, plays
    // no lead-taken sound.
    m_bPlayerLeads = true;
}

KPirateGame::~KPirateGame()
{
    if (CAppState* app = CAppState::GetExisting())
        app->PlayUserMusic();
    // The loop stops with the sound, released with the members (the sound
    // cache holds it weakly).
}

void KPirateGame::Play(const std::shared_ptr<TSound>& sound)
{
    if (sound != nullptr)
        sound->Play(false);
}

void KPirateGame::SetLost()
{
    if (!m_bLost) {
        Play(m_gameLost);
        if (m_music != nullptr)
            m_music->SetPaused(true);
    }
    m_bLost = true;
}

void KPirateGame::SetWon()
{
    if (!m_bWon) {
        Play(m_gameWon);
        if (m_music != nullptr)
            m_music->SetPaused(true);
    }
    m_bWon = true;
}

void KPirateGame::OnCorrectKey(const TSharedString& typed)
{
    // GetElapsedTime at the first letter becomes the base of Update's first step, so the rival
    // does not jump for the time spent before typing.
    if (!m_bStarted) {
        m_bStarted = true;
        m_nLastUpdate = GetElapsedTime();
        m_countdown->Start(this);
        Play(m_raceStart);
    }
    if (m_pSession != nullptr)
        m_wpmLabel->SetText(TSharedString::Format("%i", m_pSession->GetWpm()));
    // The player's progress grows before the pieces hear the letter. The treasure ship's progress
    // is only set in the next Update.
    m_player->m_progress += m_race.playerStep;
    m_rival->OnCorrect(typed);
    m_player->OnCorrect(typed);
    m_treasure->OnCorrect(typed);
    m_ticker->OnCorrect(typed);
    KGame::OnCorrectKey(typed);
    Play(m_correctKey);
}

void KPirateGame::OnWrongKey(const TSharedString& typed)
{
    KGame::OnWrongKey(typed);
    Play(m_wrongKey);
}

void KPirateGame::Update(int32_t gameTime)
{
    if (!m_bStarted)
        return;
    m_countdown->Update(gameTime);
    if (m_countdown->IsExpired())
        SetLost();

    // Worked example: an Update at 1500 after one at 1000 gives a 500 ms step. That takes 500 off
    // the ambient countdown and moves a 6 px/s rival 3 px.
    const int32_t step = gameTime - m_nLastUpdate;
    m_nAmbientCountdown -= step;
    if (m_nAmbientCountdown <= 0) {
        // Random() % 3 picks one of the three loaded ambient sounds.
        Play(m_ambient[Random() % 3]);
        m_nAmbientCountdown = NextAmbientDelay();
    }

    const double dt = step / 1000.0;
    m_rival->m_progress += static_cast<float>(dt * m_race.rivalSpeed);

    // A tie is the player's.
    if (m_player->m_progress >= m_rival->m_progress) {
        m_treasure->m_progress = m_player->m_progress;
        // A sound plays only when the lead changes hands, not on every update.
        if (!m_bPlayerLeads) {
            m_bPlayerLeads = true;
            Play(m_leadTaken[Random() % 3]);
        }
    } else {
        m_treasure->m_progress = m_rival->m_progress;
        if (m_bPlayerLeads) {
            m_bPlayerLeads = false;
            Play(m_leadLost);
        }
    }

    // The time is stored only after the step has been used, so the next step is measured from this
    // update.
    m_nLastUpdate = gameTime;
    KGame::Update(gameTime);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void KPirateGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d is called only when Begin2d succeeded. Without a renderer the scene is still drawn,
    // but with no 2D block around it.
    const bool began = renderer != nullptr && renderer->Begin2d();
    KGame::Draw();
    // The foreground and the countdown label both use these draw params at the origin.
    const TDrawParams fresh(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    m_foreground->Draw(fresh);
    m_countdown->GetLabel()->Draw(fresh);
    if (began)
        renderer->End2d();
}

}  // namespace TolvaGames
