/*
 * Runs the chameleon scene. The constructor builds the chameleon, the 13-ant queue, the pictures
 * and the sounds. Each key reshapes the ant queue and plays a sound. Update advances the ending's
 * clock and tends the sprite reserve. Draw layers the body under the objects and the leaves over
 * them. The host drives the game through the key handlers, SetWon and the finished flag.
 */
#include "games/chameleon/chameleon_game.h"

#include "framework/platform.h"
#include "games/chameleon/chameleon_pieces.h"
#include "render/animated_sprite.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

constexpr char kBody[] = "games/chameleon/chamBody";
constexpr char kLeaf[] = "games/chameleon/leaf";
constexpr char kSlurp[] = "games/chameleon/sfx/slurp.ogg";
// The leaves' top-left corner.
constexpr float kLeafTop = 480.0f;
// The ending lasts this long (ms of game time) before the game is finished.
constexpr uint32_t kEndingMs = 2000;
constexpr int kSoundGroup = 1000;

}  // namespace

KChameleonGame::KChameleonGame(const TSharedString& text)
    : m_text(text), m_sprites([](const TSharedString& animation) { return MakeChameleonSprite(animation.CStr()); })
{
    m_cham = KCham::Create(this);
    AddObject(m_cham);
    // Each AddAnt asks for slot m_ants.size(), so the ants are made in order 0 to 12 and each one
    // finds its leader already queued.
    for (int i = 0; i < kInitialAnts; ++i)
        AddAnt();
    // Pictures place their top-left corner at the origin; the leaves are
    // moved down from there.
    m_body = KGraphic::Create(this, kBody);
    m_leaf = KGraphic::Create(this, kLeaf);
    m_leaf->SetPosition(0.0f, kLeafTop, 1);
    m_snail = KSnail::Create(this);
    m_lastUpdate = GetElapsedTime();
    m_slurp = TSound::Get(kSlurp, true, kSoundGroup);
    // Sound names are numbered from 1, so m_yells[0] holds "ant yell 1".
    for (size_t i = 0; i < m_yells.size(); ++i)
        m_yells[i] = TSound::Get(TSharedString::Format("games/chameleon/sfx/ant yell %i.ogg", static_cast<int>(i) + 1),
                                 true, kSoundGroup);
}

KChameleonGame::~KChameleonGame() = default;

void KChameleonGame::AddAnt()
{
    const uint32_t slot = static_cast<uint32_t>(m_ants.size());
    // Past the end of the text the substring is empty and the ant carries no letter, while
    // m_nextLetter keeps growing.
    const TSharedString label = m_text.Substring(m_nextLetter, 1);
    std::shared_ptr<KAnt> ant = KAnt::Create(this, label, slot);
    m_ants.push_back(ant);
    AddPiece(ant);
    ++m_nextLetter;
}

void KChameleonGame::OnCorrectKey(const TSharedString& typed)
{
    m_cham->OnCorrect(typed);
    // The front ant is popped before AddAnt, so the new ant asks for slot 12 and follows
    // queue[11], the old tail. Then the new front is sent walking to slot 0.
    std::shared_ptr<KAnt> eaten = m_ants.front();
    m_ants.pop_front();
    eaten->Eat();
    // The eaten ant's sprite goes back to the reserve.
    m_sprites.LetGo(eaten->GetSprite());
    m_sprites.OnKey();
    AddAnt();
    m_ants.front()->MoveToFront();
    KGame::OnCorrectKey(typed);
    if (m_slurp)
        m_slurp->Play(false);
}

void KChameleonGame::OnWrongKey(const TSharedString& typed)
{
    m_sprites.OnKey();
    m_lastFlung = KAnt::Create(this, TSharedString(), kNoQueueSlot);
    AddObject(m_lastFlung);
    m_lastFlung->Fling();
    KGame::OnWrongKey(typed);
    TPlatform* platform = TPlatform::Get();
    // Without a platform the first yell is always picked; otherwise one of the five is chosen.
    const uint32_t yell = platform != nullptr ? platform->Random() % 5u : 0u;
    if (m_yells[yell])
        m_yells[yell]->Play(false);
}

void KChameleonGame::Update(int32_t gameTime)
{
    const uint32_t step = static_cast<uint32_t>(gameTime) - static_cast<uint32_t>(m_lastUpdate);
    m_lastUpdate = gameTime;
    if (m_endStarted) {
        m_endElapsed += step;
        // Strictly more than 2000 ms is needed, so the update that reaches exactly 2000 does not
        // finish the game yet.
        if (m_endElapsed > kEndingMs)
            m_bFinished = true;
    }
    KGame::Update(gameTime);
    m_sprites.Tend();
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

std::shared_ptr<TAnimatedSprite> KChameleonGame::TakeAntSprite()
{
    return m_sprites.Take(kAntAnimation);
}

std::shared_ptr<TAnimatedSprite> KChameleonGame::GetReadySprite() const
{
    return m_sprites.GetReady(kAntAnimation);
}

void KChameleonGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d is called only when Begin2d succeeded.
    const bool began = renderer != nullptr && renderer->Begin2d();
    const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    m_body->Draw(identity);
    KGame::Draw();
    m_leaf->Draw(identity);
    if (began)
        renderer->End2d();
}

void KChameleonGame::SetWon()
{
    // Guards against a second call adding the snail again and restarting its crawl.
    if (m_endStarted)
        return;
    AddObject(m_snail);
    m_snail->GetSprite()->Play("DoAnim");
    m_endStarted = true;
}

}  // namespace TolvaGames
