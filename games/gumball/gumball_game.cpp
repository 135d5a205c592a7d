#include "games/gumball/gumball_game.h"

#include "games/framework/game_object.h"
#include "games/gumball/gumball_pieces.h"
#include "render/animated_texture.h"
#include "render/renderer.h"
#include "render/sound/sound.h"

namespace TolvaGames {

namespace {

// The group of the games' sound effects.
constexpr int kEffectsGroup = 1000;

std::shared_ptr<TSound> Effect(const char* name)
{
    return TSound::Get(name, true, kEffectsGroup);
}

}  // namespace

KGumballGame::KGumballGame(const TSharedString& text) : m_sprites(GumballAnimationSprite), m_text(text)
{
    m_wrongSound = Effect("games/gumball/sfx/error.ogg");
    m_spinSound = Effect("games/gumball/sfx/lab_spin.ogg");
    m_spraySound = Effect("games/gumball/sfx/Spray.ogg");
    m_startSound = Effect("games/gumball/sfx/start whistle.ogg");

    m_vials = KVials::Create(this);
    AddObject(m_vials);
    m_holes = KGraphic::Create(this, "games/gumball/holes");
    m_holes->SetPosition(962.0f, 599.0f, 0);
    AddObject(m_holes);
    for (size_t i = 0; i < kQueueLength; ++i)
        AddGumball();
    for (int colour = 0; colour < 3; ++colour) {
        if (std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Get(KPaintedGumball::AnimationName(colour),
                                                                                "", ""))
            m_paintedAnimations.push_back(animation);
    }
    for (size_t i = 0; i < kPaintedQueueLength; ++i)
        AddPaintedGumball(0);

    // Drawn by the game itself, under the objects.
    m_vialsPicture = KGraphic::Create(this, "games/gumball/vials");
    m_vialsPicture->SetPosition(50.0f, 0.0f, 1);
    m_redGumballPicture = KGraphic::Create(this, "games/gumball/redgumball");
    m_redGumballPicture->SetPosition(130.0f, 541.0f, 1);

    m_tube = KTube::Create(this);
    AddObject(m_tube);

    // Over everything once the game has ended.
    m_winPicture = KGraphic::Create(this, "games/gumball/win");
    m_losePicture = KGraphic::Create(this, "games/gumball/lose");

    PlayOnce(m_startSound);
    m_lastUpdate = static_cast<uint32_t>(GetElapsedTime());
}

KGumballGame::~KGumballGame() = default;

void KGumballGame::AddGumball()
{
    const int index = static_cast<int>(m_queue.size());
    // Past the end of the text the gumballs carry no letter.
    const TSharedString letter = m_nextLetter < m_text.Length() ? TSharedString(m_text.CStr() + m_nextLetter, 1)
                                                                : TSharedString();
    std::shared_ptr<KObject> leader;
    if (!m_queue.empty())
        leader = m_queue.back();
    std::shared_ptr<KGumball> gumball = KGumball::Create(this, letter, index, leader);
    m_queue.push_back(gumball);
    AddPiece(gumball);
    ++m_nextLetter;
}

void KGumballGame::AddPaintedGumball(int colour)
{
    const int index = static_cast<int>(m_painted.size());
    std::shared_ptr<KObject> leader;
    if (!m_painted.empty())
        leader = m_painted.back();
    std::shared_ptr<KPaintedGumball> gumball = KPaintedGumball::Create(this, colour, index, leader);
    m_painted.push_back(gumball);
    AddPiece(gumball);
}

void KGumballGame::OnCorrectKey(const TSharedString& typed)
{
    PlayOnce(m_spraySound);
    PlayOnce(m_spinSound);
    m_bFirstKey = true;

    // The front gumball is sprayed and leaves; one joins at the back and the
    // next goes to the front.
    m_sprites.OnKey();
    m_sprites.LetGo(m_queue.front()->GetSprite());
    m_queue.front()->Release();
    m_queue.erase(m_queue.begin());
    AddGumball();
    m_queue.front()->MoveToFront();

    m_vials->OnCorrect(typed);
    m_tube->OnCorrect(typed);
    KGame::OnCorrectKey(typed);

    // The painted queue moves on by one of the vials' colour; its new front
    // keeps following the one that left, so it rests a place behind it.
    m_sprites.LetGo(m_painted.front()->GetSprite());
    m_painted.front()->Release();
    m_painted.erase(m_painted.begin());
    AddPaintedGumball(m_vials->GetColour());
}

void KGumballGame::OnWrongKey(const TSharedString& typed)
{
    m_sprites.OnKey();
    m_vials->OnError(typed);
    if (m_wrongSound)
        m_wrongSound->Play(false);
}

void KGumballGame::Update(int32_t gameTime)
{
    KGame::Update(gameTime);
    m_sprites.Tend();
    const uint32_t now = static_cast<uint32_t>(gameTime);
    if (m_bWon || m_bLost) {
        // Counted from the update that first saw the end (wrap-safe).
        if (m_bEndSeen)
            m_sinceEnd += now - m_lastUpdate;
        m_bEndSeen = true;
    }
    m_lastUpdate = now;
    if (m_sinceEnd > kEndMs)
        m_bFinished = true;
}

void KGumballGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = renderer != nullptr && !renderer->IsIn2d() && renderer->Begin2d();
    const TDrawParams fresh(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    m_vialsPicture->Draw(fresh);
    if (!m_bFirstKey)
        m_redGumballPicture->Draw(fresh);
    KGame::Draw();
    if (m_bWon)
        m_winPicture->Draw(fresh);
    else if (m_bLost)
        m_losePicture->Draw(fresh);
    if (began)
        renderer->End2d();
}

}  // namespace TolvaGames
