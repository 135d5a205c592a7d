/*
 * Runs the far-off voyage: the letter tiles of the two rows, the airship and the game that drives
 * them. Each key advances both rows: the front tiles are eaten, a new upper tile joins the end, a
 * new typed tile is added, and the airship and scenery get the key and the host's pace. Update
 * turns the airship's drop into crash, dial and finish state, starts and stops the ship sounds,
 * then updates the objects. Update and Draw skip the eaten tiles between the constructor's objects
 * and the oldest tile still in a row, using the list index each tile records when it is added.
 */
#include "games/faroff/far_off_game.h"

#include <algorithm>

#include "framework/log.h"
#include "games/faroff/far_off_scenery.h"
#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

constexpr int kEffectGroup = 1000;
// The text's lead: the first character of the text stands at slot 4.
constexpr char kLead[] = "    ";
// Labels of upcoming and in-rhythm typed tiles are black; wrong typed characters are red.
const TColorF kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const TColorF kRed(1.0f, 0.0f, 0.0f, 1.0f);
// The label's rectangle around the tile's middle.
constexpr int kLabelHalf = 50;

// The airship's rise and sinks (px/s).
constexpr float kRise = 10.0f;
// Per second while the pace is idle; every other non-steady pace (faster or slower) uses
// kUnevenSink, so from the cruising height the drop reaches kBlimp::kFallFrom (150) in 10 s.
constexpr float kIdleSink = 5.0f;
constexpr float kUnevenSink = 15.0f;
// Its wobble: the turn swings between these (radians), a fifteenth of a
// radian a second.
constexpr float kTiltHigh = 3.15f;
constexpr float kTiltLow = 3.1f;
// The tilt moves dt / 15 rad per tick, so the 0.05 rad swing between kTiltLow and kTiltHigh takes
// 0.75 s each way.
constexpr float kTiltSecondsPerRadian = 15.0f;

// The left dial: -35 at the cruising height, +35 where the airship is lost.
constexpr float kDialRange = 70.0f;

// Same order as the ships array in UpdateShipSounds: tall ship, Norman, steamboat.
const char* const kShipSoundNames[3] = {"games/faroff/sfx/ship 1.ogg", "games/faroff/sfx/ship 2.ogg",
                                        "games/faroff/sfx/ship 3(steam).ogg"};
// Indexed by look: 0 normal, 1 sputter, 2 splash.
const char* const kLookNames[3] = {"games/faroff/blimp.xml", "games/faroff/sputter.xml", "games/faroff/splash.xml"};

void Invalidate()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

// Unsigned subtraction keeps the gap right across the 32-bit clock's wrap: from INT32_MAX to
// INT32_MIN gives 1 ms, 0.001 s.
double SecondsBetween(int32_t from, int32_t to)
{
    return static_cast<double>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from)) / 1000.0;
}

}  // namespace

// x = 300 + 47 * slot, so slot 4 is at x 488; the lower row is at y 700, the upper at y 640.
TVec2 TileSlot(int slot, bool typedRow)
{
    return TVec2(kFirstSlotX + kTileStep * static_cast<float>(slot), typedRow ? kTypedRowY : kUpcomingRowY);
}

// --- KTextTile ---------------------------------------------------------------------

KTextTile::KTextTile(KFarOffGame* game, const TSharedString& character) : KGamePiece(character, game)
{
    // A failed load is only logged; the sprite is created with whatever Get returned.
    std::shared_ptr<TTexture> texture = TTexture::Get("games/faroff/lettertile", 0);
    if (!texture)
        LogPrintf("KTextTile: cannot load games/faroff/lettertile");
    m_graphic = TSprite::Create(0, texture);
}

KTextTile::~KTextTile() = default;

// `index` is the row's size before the tile is pushed, so row[index - 1] is the current last tile.
// A tile whose leader is missing is logged and gets no rule. The label is a 100 by 100 billboard
// centred on the tile and added as its child.
std::shared_ptr<KTextTile> KTextTile::Make(KFarOffGame* game, const TSharedString& character, int index, bool typedRow,
                                           bool wrong, bool lowered)
{
    std::shared_ptr<KTextTile> tile = (new KTextTile(game, character))->GetSharedThis();
    tile->m_bWrong = wrong;
    tile->m_bLowered = lowered;
    // The rules hold the tile, so they are made once it has its owner.
    int start = 0;
    if (index == 0) {
        tile->MoveToFront(typedRow);
        start = 1;
    } else {
        const auto& row = typedRow ? game->GetTypedTiles() : game->GetUpcomingTiles();
        if (static_cast<size_t>(index - 1) < row.size())
            tile->Follow(row[static_cast<size_t>(index - 1)]);
        else
            LogPrintf("KTextTile: the row has no tile %d to follow", index - 1);
        start = index + 1;
    }
    TVec2 at = TileSlot(start, typedRow);
    if (lowered)
        at.y += kLowered;
    tile->SetPosition(at.x, at.y, 0);
    tile->m_transform.flags = TDrawParams::kUseCentre;
    tile->m_transform.centre = TVec2(0.0f, 0.0f);
    tile->m_label = (new KBillboard(game, character, kLabelSize, wrong ? kRed : kBlack, -kLabelHalf, -kLabelHalf,
                                    kLabelHalf, kLabelHalf, true, false))
                        ->GetSharedThis();
    tile->AddChild(tile->m_label);
    return tile;
}

std::shared_ptr<KTextTile> KTextTile::Create(KFarOffGame* game, const TSharedString& character, int index)
{
    return Make(game, character, index, false, false, false);
}

std::shared_ptr<KTextTile> KTextTile::CreateTyped(KFarOffGame* game, const TSharedString& character, int index,
                                                  bool wrong, bool lowered)
{
    return Make(game, character, index, true, wrong, lowered);
}

// The old rule is destroyed before the new one is stored; a null rule, as Eat passes, leaves the
// tile without one.
void KTextTile::SetRule(std::unique_ptr<KRule> rule)
{
    m_rule.reset();
    m_rule = std::move(rule);
}

void KTextTile::Update(int32_t gameTime)
{
    if (m_rule && m_rule->m_active)
        m_rule->Apply(gameTime);
    KObject::Update(gameTime);
}

void KTextTile::Follow(const std::shared_ptr<KTextTile>& leader)
{
    m_state = kFollowing;
    SetRule(std::make_unique<KFollowTheLeader>(GetSharedThis(), leader, kTileStep, 3.0f * kTileStep, kSpeed));
}

void KTextTile::MoveToFront(bool typedRow)
{
    m_state = kMovingToFront;
    SetRule(std::make_unique<KMoveToPos>(GetSharedThis(), TileSlot(0, typedRow), kSpeed));
}

// Hidden tiles are passed over by the game's Update and Draw loops, which check m_visible.
void KTextTile::Eat()
{
    m_state = kEaten;
    SetRule(nullptr);
    const TVec2 front = TileSlot(0, false);
    SetPosition(front.x, front.y, 0);
    m_visible = false;
    if (m_label)
        m_label->m_graphic.reset();
}

// --- KBlimp ------------------------------------------------------------------------

KBlimp::KBlimp(KFarOffGame* game) : KObject(game)
{
    // A look that fails to load is logged and left null; Show and Crash then keep the current
    // texture.
    for (size_t i = 0; i < m_looks.size(); ++i) {
        m_looks[i] = TAnimatedTexture::Get(kLookNames[i], "", "");
        if (!m_looks[i])
            LogPrintf("KBlimp: cannot load %s", kLookNames[i]);
    }
    m_sprite = TAnimatedSprite::Create(0);
    m_sprite->SetTexture(m_looks[0]);
    m_graphic = m_sprite;
    SetPosition(kCruiseX, kCruiseY, 0);
    m_sprite->Play("DoAnim");
}

// Only the first call records the clock, so the first Update's dt runs from the first key, not
// from construction.
void KBlimp::Start()
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    m_lastUpdate = GetGameTime();
}

// m_look changes even when that look did not load, so GetLook can differ from the texture shown.
void KBlimp::Show(int look)
{
    if (m_look == look)
        return;
    m_look = look;
    // Both flying looks turn the propeller the same: the frame runs on.
    if (m_looks[static_cast<size_t>(look)])
        m_sprite->SetTexture(m_looks[static_cast<size_t>(look)]);
}

void KBlimp::OnCorrect(const TSharedString&)
{
    Start();
    if (!m_bCrashed)
        Show(0);
}

void KBlimp::OnError(const TSharedString&)
{
    if (!m_bCrashed)
        Show(1);
    Start();
}

// Worked example at pace -1 once falling: the drop grows 15 + 50 = 65 px/s, so from 150 it passes
// kLostAt (250) in about 1.5 s. Falling latches: a steady pace later slows the fall but never
// clears m_bFalling. After SetFinishing the pace no longer moves the drop, but a fall still goes
// on.
void KBlimp::Update(int32_t gameTime)
{
    if (!m_bStarted || m_bCrashed) {
        KObject::Update(gameTime);
        return;
    }
    const float dt = static_cast<float>(SecondsBetween(m_lastUpdate, gameTime));
    if (!m_bFinishing) {
        if (m_pace == KFarOffGame::kPaceSteady) {
            m_drop -= kRise * dt;
            if (m_drop < 0.0f)
                m_drop = 0.0f;
        } else if (m_pace == KFarOffGame::kPaceIdle) {
            m_drop += kIdleSink * dt;
        } else {
            m_drop += kUnevenSink * dt;
        }
        if (m_drop >= kFallFrom)
            m_bFalling = true;
    }
    if (m_bFalling && m_drop <= kLostAt)
        m_drop += kFallSpeed * dt;
    // The direction flips at the bounds before the step, and the same step is added to both m_tilt
    // and the transform's rotation, so the two stay in step.
    if (m_tilt > kTiltHigh)
        m_bTiltRising = false;
    else if (m_tilt < kTiltLow)
        m_bTiltRising = true;
    const float step = (m_bTiltRising ? dt : -dt) / kTiltSecondsPerRadian;
    m_tilt += step;
    m_transform.transform.Rotate(step);
    m_lastUpdate = gameTime;
    SetPosition(kCruiseX, kCruiseY + m_drop, 0);
    Invalidate();
    KObject::Update(gameTime);
}

// m_look is set directly rather than through Show; once m_bCrashed is set, Update stops moving the
// airship and the key hooks leave the splash showing.
void KBlimp::Crash()
{
    m_sprite->Stop();
    m_look = 2;
    if (m_looks[2]) {
        m_sprite->SetTexture(m_looks[2]);
        m_sprite->RegisterScriptFunctions();
        m_sprite->Play("DoAnim");
    }
    m_bCrashed = true;
}

bool KBlimp::IsSplashOver() const
{
    // A splash that did not load ends the game at the crash, as one of a
    // single frame does.
    if (!m_looks[2])
        return true;
    // Over on the last frame: a one-frame splash is over at once.
    return m_sprite->GetCurrentFrame() + 1 >= m_sprite->GetFrameCount();
}

// --- KFarOffGame -------------------------------------------------------------------

KFarOffGame::KFarOffGame(const TSharedString& text, int32_t)
{
    // Upcoming tile i settles at slot i and takes character i, so the four-space lead puts the
    // text's first character at slot 4.
    m_text = TSharedString(kLead) + text;
    // Four upper and four blank typed tiles are interleaved, then six more upper tiles, all before
    // the scenery; every later tile lands after m_sceneEnd.
    for (int i = 0; i < kTypedTiles; ++i) {
        AddUpcomingTile();
        AddTypedTile(TSharedString(), false, false);
    }
    for (int i = kTypedTiles; i < kUpcomingTiles; ++i)
        AddUpcomingTile();

    m_dialLeft = KDialLeft::Create(this);
    AddObject(m_dialLeft);
    m_dialRight = KDialRight::Create(this);
    AddObject(m_dialRight);
    m_blimp = KBlimp::Create(this);
    AddObject(m_blimp);
    m_eastLand = KEastLand::Create(this);
    AddObject(m_eastLand);
    m_tallShip = KTallShip::Create(this);
    AddObject(m_tallShip);
    m_steamboat = KSteamboat::Create(this);
    AddObject(m_steamboat);
    m_norman = KNorman::Create(this);
    AddObject(m_norman);
    m_westLand = KWestLand::Create(this);
    AddObject(m_westLand);
    m_ocean = KOcean::Create(this);
    AddObject(m_ocean);
    m_clouds = KClouds::Create(this);
    AddObject(m_clouds);

    for (size_t i = 0; i < m_shipSounds.size(); ++i)
        m_shipSounds[i] = TSound::Get(kShipSoundNames[i], true, kEffectGroup);
    // Everything up to here is visited by every Update and Draw pass; later objects are visited
    // only from GetLiveStart on.
    m_sceneEnd = m_objects.size();
}

// Only sounds this game marked as playing are stopped.
KFarOffGame::~KFarOffGame()
{
    for (size_t i = 0; i < m_shipSounds.size(); ++i) {
        if (m_shipPlaying[i] && m_shipSounds[i])
            m_shipSounds[i]->StopAll();
    }
}

// Past the text's end tiles get an empty character; m_nextLetter advances regardless.
void KFarOffGame::AddUpcomingTile()
{
    const int index = static_cast<int>(m_upcoming.size());
    const TSharedString character = m_nextLetter < m_text.Length() ? m_text.Substring(m_nextLetter, 1)
                                                                   : TSharedString();
    std::shared_ptr<KTextTile> tile = KTextTile::Create(this, character, index);
    m_upcoming.push_back(tile);
    AddTile(tile);
    ++m_nextLetter;
}

void KFarOffGame::AddTypedTile(const TSharedString& character, bool wrong, bool lowered)
{
    const int index = static_cast<int>(m_typed.size());
    std::shared_ptr<KTextTile> tile = KTextTile::CreateTyped(this, character, index, wrong, lowered);
    m_typed.push_back(tile);
    AddTile(tile);
}

// The index is the object list's size before AddPiece; GetLiveStart relies on it being the tile's
// place in m_objects.
void KFarOffGame::AddTile(const std::shared_ptr<KTextTile>& tile)
{
    tile->SetObjectIndex(m_objects.size());
    AddPiece(tile);
}

// With both rows empty this is the list's size, so every tile past m_sceneEnd is skipped. The max
// keeps the constructor's objects, which include the first tiles, always visited.
size_t KFarOffGame::GetLiveStart() const
{
    size_t start = m_objects.size();
    if (!m_upcoming.empty())
        start = std::min(start, m_upcoming.front()->GetObjectIndex());
    if (!m_typed.empty())
        start = std::min(start, m_typed.front()->GetObjectIndex());
    return std::max(start, m_sceneEnd);
}

// The pop comes before AddUpcomingTile, so the new tile gets index 9 and follows the previous last
// tile, keeping ten tiles in the upper row. The typed row is left one short for the caller's
// AddTypedTile.
void KFarOffGame::AdvanceRows()
{
    if (!m_upcoming.empty()) {
        m_upcoming.front()->Eat();
        m_upcoming.pop_front();
    }
    AddUpcomingTile();
    m_upcoming.front()->MoveToFront(false);
    if (!m_typed.empty()) {
        m_typed.front()->Eat();
        m_typed.pop_front();
    }
}

void KFarOffGame::StartOnce()
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    m_lastUpdate = GetElapsedTime();
}

// Steady and faster paces (>= 0) count as in rhythm; a negative pace gives a lowered tile and the
// sputter. The pace is passed to the airship before its key hook.
void KFarOffGame::OnCorrectKey(const TSharedString& typed)
{
    AdvanceRows();
    m_blimp->SetPace(m_pace);
    if (m_pace >= 0) {
        AddTypedTile(typed, false, false);
        m_blimp->OnCorrect(typed);
    } else {
        AddTypedTile(typed, false, true);
        m_blimp->OnError(typed);
    }
    m_typed.front()->MoveToFront(true);
    StartOnce();
    m_steamboat->OnCorrect(typed);
    m_tallShip->OnCorrect(typed);
    m_norman->OnCorrect(typed);
    m_clouds->OnCorrect(typed);
    m_westLand->OnCorrect(typed);
    m_eastLand->OnCorrect(typed);
    // Every piece is a tile, whose keystroke hook does nothing: the pass over
    // them all (KGame::OnCorrectKey) is left out.
}

// Only the west coast and the airship are told of a wrong key.
void KFarOffGame::OnWrongKey(const TSharedString& typed)
{
    AdvanceRows();
    AddTypedTile(typed, true, m_pace < 0);
    m_typed.front()->MoveToFront(true);
    StartOnce();
    m_westLand->OnCorrect(typed);
    m_blimp->OnError(typed);
}

void KFarOffGame::FinishRace()
{
    m_eastLand->SetBase(KEastLand::kFinishX);
    m_blimp->SetFinishing();
    m_norman->SetFinishing();
    m_tallShip->SetFinishing();
    m_steamboat->SetFinishing();
}

void KFarOffGame::FailRace()
{
    m_blimp->SetFalling();
}

// Nothing runs, not even object updates, before the first key. The crash happens once, the first
// tick the drop reaches kLostAt. The dial value is linear in the drop: 125, half of kLostAt, gives
// 35 - kDialLeft::kLimit, the middle of the range the constant's comment names.
void KFarOffGame::Update(int32_t gameTime)
{
    if (!m_bStarted)
        return;
    const uint32_t dt = static_cast<uint32_t>(gameTime) - static_cast<uint32_t>(m_lastUpdate);
    if (m_blimp->GetDrop() >= KBlimp::kLostAt && !m_bRaceOver) {
        m_blimp->Crash();
        m_bRaceOver = true;
    }
    if (m_bRaceOver && m_blimp->IsSplashOver())
        m_bFinished = true;
    m_blimp->SetPace(m_pace);
    if (m_eastLand->GetX() <= kCoastGone)
        m_bFinished = true;
    const float value = m_blimp->GetDrop() / KBlimp::kLostAt * kDialRange - KDialLeft::kLimit;
    m_dialLeft->SetValue(value);
    // The timer must pass 500 ms before a step: at 16 ms ticks it reaches 512 after 32 ticks and
    // steps on the next, then restarts at 0. A drop that grew since the last step counts as an
    // error.
    if (m_dialTimer <= kDialStepMs) {
        m_dialTimer += dt;
    } else {
        if (value > m_previousDial)
            m_dialRight->OnError("x");
        else
            m_dialRight->OnCorrect("x");
        m_previousDial = value;
        m_dialTimer = 0;
    }
    UpdateShipSounds();
    m_lastUpdate = gameTime;
    // KGame::Update over the objects that may be visible, in its order.
    const size_t count = m_objects.size();
    const size_t live = GetLiveStart();
    // Visits 0 to m_sceneEnd - 1, then jumps to the live start. With m_sceneEnd S and live start
    // L, objects S to L - 1, the eaten tiles, are skipped. The shared_ptr copy keeps the object
    // alive during its Update.
    for (size_t i = 0; i < count; i = i + 1 == m_sceneEnd ? std::max(live, m_sceneEnd) : i + 1) {
        const std::shared_ptr<KObject> object = m_objects[i];
        if (object->m_visible)
            object->Update(gameTime);
    }
    Invalidate();
}

// A ship is audible while its x is strictly between 0 and 1024. The flag is set even when its
// sound did not load, so a missing sound is not retried every tick.
void KFarOffGame::UpdateShipSounds()
{
    const KFarOffShip* ships[3] = {m_tallShip.get(), m_norman.get(), m_steamboat.get()};
    for (size_t i = 0; i < 3; ++i) {
        const float x = ships[i]->GetPosition().x;
        const std::shared_ptr<TSound>& sound = m_shipSounds[i];
        if (x > 0.0f && x < 1024.0f) {
            if (!m_shipPlaying[i] && sound)
                sound->Play(true);
            m_shipPlaying[i] = true;
        } else if (m_shipPlaying[i]) {
            if (sound)
                sound->StopAll();
            m_shipPlaying[i] = false;
        }
    }
}

// Objects are drawn from the list's end back to index 0. At index live - 1 the loop jumps to
// m_sceneEnd - 1, skipping the eaten tiles. The right dial's needle comes after all objects, so it
// is drawn over them. End2d runs only when Begin2d succeeded, but the objects are drawn either
// way.
void KFarOffGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = renderer != nullptr && renderer->Begin2d();
    // KGame::Draw over the objects that may be visible, in its order.
    const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    const size_t live = GetLiveStart();
    for (size_t i = m_objects.size(); i-- > 0;) {
        if (i + 1 == live && live > m_sceneEnd)
            i = m_sceneEnd - 1;
        const std::shared_ptr<KObject> object = m_objects[i];
        if (object->m_visible)
            object->Draw(identity);
    }
    m_dialRight->DrawNeedle();
    if (began)
        renderer->End2d();
}

}  // namespace TolvaGames
