/*
 * Runs the road trip game. The constructor reads and checks the map, gives its nodes letters, and
 * places the monsters, the cloud, the car and the items on it. Each letter from the host goes to
 * OnLetter, which either types the waiting cloud's text or drives the car toward the neighbour
 * with that letter, then checks items and the cloud at the car's new node. Update steps the
 * monsters, the countdown and every move rule, then tests for a monster touch, and sets the flags
 * the host reads.
 */
#include "games/roadtrip/road_trip_game.h"

#include <cmath>

#include "framework/log.h"
#include "framework/platform.h"
#include "games/framework/game_object.h"
#include "games/framework/game_text.h"
#include "games/framework/game_window.h"
#include "games/framework/movement_rules.h"
#include "games/roadtrip/road_pieces.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "tutor/app_state.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

constexpr int kEffectGroup = 1000;
constexpr int kMusicGroup = 1001;
const TColorF kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const TColorF kYellow(1.0f, 1.0f, 0.0f, 1.0f);

// The item cards in the column on the left, in the items' order.
constexpr float kCardX = 88.0f;
constexpr float kCardY[5] = {237.0f, 330.0f, 420.0f, 500.0f, 584.0f};

// Monsters and clouds land on nodes 20 to 149.
constexpr uint32_t kRandomNodeSpan = 130;
constexpr int kFirstRandomNode = 20;

// The car's box for a monster's touch: its position +- 5 px, bounds in.
constexpr float kTouch = 5.0f;
const TVec2 kDriveOffTarget(600.0f, 1000.0f);

uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    // Without a platform every draw is 0, so the start is kRoadStarts[0] and every random node is
    // 20.
    return platform != nullptr ? platform->Random() : 0;
}

int RandomNode()
{
    // Maps a draw onto nodes 20 to 149: a draw of 135 gives 135 % 130 + 20 = 25.
    return static_cast<int>(Random() % kRandomNodeSpan) + kFirstRandomNode;
}

void Invalidate()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

}  // namespace

int KRoadTripGame::CountdownSeconds(int32_t speedGoal)
{
    // The single-precision constants, worked in double precision: the result
    // lies just below a whole number, so goal 25 gives 119 s.
    const double minutes = static_cast<double>(speedGoal) * -0.013333333656191826 + 2.3333332538604736;
    // Truncation goes toward zero, so goal 0 gives 139 s, goal 100 gives 59 s, goal 175 gives 0
    // and goal 200 gives -20 s.
    return static_cast<int>(std::trunc(minutes * 60.0));
}

KRoadTripGame::KRoadTripGame(const TSharedString& cloudText, int32_t speedGoal)
{
    // The text must be set before NewTicker, which builds the ticker from it.
    m_cloudText = cloudText;
    NewTicker();

    const uint32_t start = Random() % 3;
    m_startNode = kRoadStarts[start];

    // The countdown is built before the map is read, so a refused map still leaves Draw and Update
    // a countdown to use.
    m_countdown = KGameTimer::Create(this, CountdownSeconds(speedGoal), 0, 0, 122, 72, kYellow, 915.0f, 630.0f);

    for (size_t i = 0; i < m_items.size(); ++i) {
        m_items[i] = KRoadItem::Create(this, kRoadItems[i].card);
        m_items[i]->SetPosition(kCardX, kCardY[i], 0);
        AddObject(m_items[i]);
    }
    m_car = KRoadCar::Create(this);
    AddObject(m_car);
    m_monster1 = KSmogMonster::Create(this, true);
    AddObject(m_monster1);
    m_monster2 = KSmogMonster::Create(this, false);
    AddObject(m_monster2);
    m_cloud = KTypingCloud::Create(this);
    AddObject(m_cloud);
    m_cloudPicture = KGraphic::Create(this, "games/roadtrip/typingcloud");
    m_cloudPicture->SetPosition(512.0f, 384.0f, 0);

    // Order matters here. The letters are given before the items are placed, because placing
    // outlines the node's letter, and the car's node is set before UpdateChoices reads it.
    if (LoadMap()) {
        AssignNodeLetters(m_nodes);
        m_monster1->m_node = RandomNode();
        m_monster2->m_node = RandomNode();
        for (const std::shared_ptr<KSmogMonster>& monster : {m_monster1, m_monster2}) {
            const TVec2 at = NodePosition(monster->m_node);
            monster->SetPosition(at.x, at.y, 0);
        }
        const int cloudNode = RandomNode();
        m_cloud->PlaceAt(cloudNode, NodePosition(cloudNode));
        const TVec2 at = NodePosition(m_startNode);
        m_car->SetPosition(at.x, at.y, 0);
        m_carNode = m_startNode;
        UpdateChoices();
        PlaceItems(*this, m_nodes, m_items, m_itemNodes);
    } else {
        // Nothing to drive on: the host ends the game through its lose path.
        m_bMapRefused = true;
        m_bLost = true;
    }

    m_foundSound = TSound::Get("games/roadtrip/sfx/Found Item.ogg", true, kEffectGroup);
    m_smogSound = TSound::Get("games/roadtrip/sfx/Smog Monster.ogg", true, kEffectGroup);
    m_wrongSound = TSound::Get("games/roadtrip/sfx/wrong letter.ogg", true, kEffectGroup);
    m_music = TSound::Get("games/roadtrip/sfx/RoadTrip_Loop.ogg", true, kMusicGroup);
    // The user's music is stopped before the loop starts, and the destructor brings it back.
    if (CAppState* app = CAppState::GetExisting())
        app->StopMusic();
    if (m_music != nullptr)
        m_music->Play(true);
}

KRoadTripGame::~KRoadTripGame()
{
    if (m_music != nullptr)
        m_music->StopAll();
    if (CAppState* app = CAppState::GetExisting())
        app->PlayUserMusic();
}

bool KRoadTripGame::LoadMap()
{
    const TRoadMapFile map = ReadRoadMap(kMapFile);
    const std::vector<TRoadMapProblem> problems = ValidateRoadMap(map);
    if (IsRoadMapRefused(problems)) {
        for (const TRoadMapProblem& problem : problems) {
            if (problem.level == TRoadMapLevel::kRefused) {
                // Only the first refused problem is logged; problems of other levels are not.
                LogPrintf("KRoadTripGame: %s cannot be played (node %d: %s)", kMapFile, problem.node,
                          problem.text.c_str());
                break;
            }
        }
        return false;
    }
    MakeRoadNodes(*this, map.nodes, m_nodes);
    LinkRoadNodes(map.links, m_nodes);
    return true;
}

TVec2 KRoadTripGame::NodePosition(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_nodes.size()))
        return TVec2();
    return m_nodes[static_cast<size_t>(index)]->GetPosition();
}

void KRoadTripGame::NewTicker()
{
    m_ticker = KGameText::Create(this, m_cloudText, true, kBlack);
    m_ticker->SetPosition(0.0f, -300.0f, 1);
}

void KRoadTripGame::OnCorrectKey(const TSharedString& typed)
{
    if (!m_bStarted) {
        m_bStarted = true;
        m_lastUpdate = GetElapsedTime();
    }
    KGame::OnCorrectKey(typed);
}

void KRoadTripGame::OnWrongKey(const TSharedString& typed)
{
    KGame::OnWrongKey(typed);
}

void KRoadTripGame::OnLetter(const TSharedString& letter)
{
    if (m_bLost)
        return;
    if (m_cloud->m_active) {
        TypeCloud(letter);
        return;
    }
    if (!m_bStarted) {
        m_bStarted = true;
        m_lastUpdate = GetElapsedTime();
        m_countdown->Start(this);
        m_bCountdownRunning = true;
    }
    bool moved = false;
    // Slot k holds the letter of neighbour k, as UpdateChoices fills it, so the index of the
    // matching slot picks the road. Empty slots never match.
    for (size_t k = 0; k < m_choices.size() && !moved; ++k) {
        if (m_choices[k].IsEmpty() || !(m_choices[k] == letter))
            continue;
        std::shared_ptr<KRoadNode> target = m_nodes[static_cast<size_t>(m_carNode)]->GetNeighbor(static_cast<int>(k));
        // If that neighbour is gone, the search ends and the letter counts as wrong.
        if (!target)
            break;
        // A car still on its way is snapped to its previous target first, so the new leg starts
        // from the node it was driving to.
        if (m_car->m_moveRule) {
            const TVec2 was = m_car->m_moveRule->GetTarget();
            m_car->SetPosition(was.x, was.y, 0);
            m_car->m_moveRule.reset();
        }
        m_car->m_moveRule = std::make_unique<KMoveToPos>(m_car, target->GetPosition(), kDriveSpeed);
        m_car->FaceTarget();
        // Node ids count from 1 while m_nodes counts from 0, so id 7 is index 6. The car's node
        // changes at the key press, not on arrival, so items and the cloud are checked at once.
        m_carNode = target->GetId() - 1;
        UpdateChoices();
        moved = true;
    }
    if (!moved)
        PlayOnce(m_wrongSound);
    CheckItems();
    CheckCloud();
}

void KRoadTripGame::TypeCloud(const TSharedString& letter)
{
    // A letter that is not the next one of the text is ignored, with no sound and no move.
    if (!(letter == m_cloudText.Substring(m_cloudPosition, 1)))
        return;
    m_ticker->OnCorrect(letter);
    ++m_cloudPosition;
    if (m_cloudPosition < m_cloudText.Length())
        return;
    m_cloud->m_active = false;
    const TSharedString second = LocalizedText("games_roadtrip_text_cloud2");
    // Typing the second text means both clouds are done, so the cloud goes to the parking node,
    // far outside the map.
    if (m_cloudText == second) {
        m_cloud->PlaceAt(kRoadCloudParking, TVec2(-1000.0f, -1000.0f));
        m_cloudPosition = 0;
        return;
    }
    // After the first text, the cloud opens again on a random node with the second text.
    // CheckCloud compares it with the car's node only on the next letter.
    const int node = RandomNode();
    m_cloud->PlaceAt(node, NodePosition(node));
    m_cloudText = second;
    NewTicker();
    m_cloudPosition = 0;
}

void KRoadTripGame::UpdateChoices()
{
    // Every slot is emptied first, so a node with fewer than four roads leaves the rest empty.
    for (TSharedString& choice : m_choices)
        choice = TSharedString();
    if (m_carNode < 0 || m_carNode >= static_cast<int>(m_nodes.size()))
        return;
    const KRoadNode& node = *m_nodes[static_cast<size_t>(m_carNode)];
    for (int i = 0; i < node.GetNeighborCount() && i < static_cast<int>(m_choices.size()); ++i) {
        if (std::shared_ptr<KRoadNode> neighbor = node.GetNeighbor(i))
            m_choices[static_cast<size_t>(i)] = neighbor->GetLetter();
    }
}

void KRoadTripGame::CheckItems()
{
    bool all = true;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Collect is true only the first time, so the found sound plays once per item, however
        // often the car comes back.
        if (m_carNode == m_itemNodes[i] && m_items[i]->Collect())
            PlayOnce(m_foundSound);
        all = all && m_items[i]->IsCollected();
    }
    // The won flag is set once and the music paused once; later checks find every item still found
    // and do nothing.
    if (all && !m_bWon) {
        if (m_music != nullptr)
            m_music->SetPaused(true);
        m_bWon = true;
    }
}

void KRoadTripGame::CheckCloud()
{
    if (m_cloud->GetNode() != m_carNode)
        return;
    // Activation resets the ticker and the typed count, so the text is always typed from its
    // start.
    NewTicker();
    m_cloudPosition = 0;
    m_cloud->Activate();
}

void KRoadTripGame::Update(int32_t gameTime)
{
    // Nothing moves before the first letter. m_lastUpdate is set at that letter, so the first
    // monster interval counts from it.
    if (!m_bStarted)
        return;
    m_monsterTime += gameTime - m_lastUpdate;
    if (m_monsterTime >= kMonsterStepMs) {
        MoveSmogMonsters();
        // Resetting to 0 drops the overshoot: at 2016 accumulated the monsters step once and 16 is
        // lost.
        m_monsterTime = 0;
    }
    m_countdown->Update(gameTime);
    if (TimeIsUp())
        m_bLost = true;
    // The car's rule and both monsters' rules are applied before CheckSmog, so the touch test sees
    // this update's positions.
    for (KRoadMover* mover : {static_cast<KRoadMover*>(m_car.get()), static_cast<KRoadMover*>(m_monster1.get()),
                              static_cast<KRoadMover*>(m_monster2.get())}) {
        if (mover->m_moveRule)
            mover->m_moveRule->Apply(gameTime);
    }
    CheckSmog();
    m_lastUpdate = gameTime;
    KGame::Update(gameTime);
    Invalidate();
}

void KRoadTripGame::MoveSmogMonsters()
{
    for (const std::shared_ptr<KSmogMonster>& monster : {m_monster1, m_monster2}) {
        if (monster->m_node < 0 || monster->m_node >= static_cast<int>(m_nodes.size()))
            continue;
        const KRoadNode& node = *m_nodes[static_cast<size_t>(monster->m_node)];
        const int count = node.GetNeighborCount();
        if (count == 0)
            continue;
        // Each step picks one of the node's roads at random and replaces any leg in progress. A
        // monster not yet at its last target turns from where it stands, and its node changes at
        // once.
        std::shared_ptr<KRoadNode> next = node.GetNeighbor(static_cast<int>(Random() % static_cast<uint32_t>(count)));
        if (!next)
            continue;
        monster->m_node = next->GetId() - 1;
        monster->m_moveRule = std::make_unique<KMoveToPos>(monster, next->GetPosition(), kDriveSpeed);
    }
}

void KRoadTripGame::CheckSmog()
{
    const TVec2 car = m_car->GetPosition();
    for (const std::shared_ptr<KSmogMonster>& monster : {m_monster1, m_monster2}) {
        const TVec2 at = monster->GetPosition();
        // The box includes its edges: with the car at (100, 100), a monster at (105, 95) touches
        // and one at (105.5, 100) does not.
        if (at.x < car.x - kTouch || at.x > car.x + kTouch || at.y < car.y - kTouch || at.y > car.y + kTouch)
            continue;
        PlayOnce(m_smogSound);
        m_bLost = true;
        // Each update with a touch sets a fresh drive-off rule toward the same fixed target.
        m_car->m_moveRule = std::make_unique<KMoveToPos>(m_car, kDriveOffTarget, kDriveOffSpeed);
    }
}

void KRoadTripGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d is called only when this Begin2d began the pass.
    const bool began = renderer->Begin2d();
    const TDrawParams params(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    KGame::Draw();
    // The cloud and its ticker are drawn over the game's objects, and only while the cloud waits
    // for its text; the countdown label is drawn last, on top of all.
    if (m_cloud->m_active) {
        m_cloudPicture->Draw(params);
        m_ticker->Draw(params);
    }
    m_countdown->GetLabel()->Draw(params);
    if (began)
        renderer->End2d();
}

TSharedString KRoadTripGame::GetLoseTextKey() const
{
    // The refused map is tested first, because its countdown never started and TimeIsUp would pick
    // the smog text.
    if (m_bMapRefused)
        return LocalizedText("games_fail_text");
    return LocalizedText(TimeIsUp() ? "games_roadtrip_text_lose" : "games_roadtrip_text_smog");
}

bool KRoadTripGame::TimeIsUp() const
{
    // A countdown not started yet stands expired at its full time.
    return m_bCountdownRunning && m_countdown->IsExpired();
}

}  // namespace TolvaGames
