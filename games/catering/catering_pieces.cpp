/*
 * Builds the catering pieces: a tray sprite whose word label marks the letters typed so far, and a
 * plain cover picture. Both load their texture through Picture, which logs a failure and returns
 * none, so a missing file only leaves a blank sprite.
 */
#include "games/catering/catering_pieces.h"

#include <string>

#include "framework/log.h"
#include "games/framework/game.h"
#include "games/framework/game_text.h"
#include "render/animated_sprite.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The picture's texture; a picture that does not load leaves the sprite
// without one (it draws nothing), and the game goes on.
std::shared_ptr<TTexture> Picture(const TSharedString& picture)
{
    std::shared_ptr<TTexture> texture = TTexture::Get(picture);
    if (!texture)
        LogPrintf("catering: cannot load %s", picture.CStr());
    return texture;
}

}  // namespace

// --- KTray -------------------------------------------------------------------------

KTray::KTray(KGame* game, const TSharedString& word, const TSharedString& picture) : KObject(game)
{
    m_graphic = TSprite::Create(0, Picture(picture));
    // A tray made without a game starts its clock at 0.
    m_lastUpdate = game != nullptr ? game->GetElapsedTime() : 0;
    m_label = (new KBillboard(game, word, kLabelFontSize, kWhite, kLabelLeft, kLabelTop, kLabelRight, kLabelBottom,
                              true, true))
                  ->GetSharedThis();
    m_label->SetPosition(0.0f, 0.0f, 0);
    AddChild(m_label);
    m_word = word;
    // Until the first correct letter, GetLabelText returns one blank per letter of the word, while
    // the billboard itself shows the word.
    m_labelText = TSharedString(std::string(static_cast<size_t>(word.Length()), ' ').c_str());
    m_lettersTyped = 0;
    m_active = true;
}

void KTray::Update(int32_t gameTime)
{
    m_lastUpdate = gameTime;
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

TSharedString KTray::LabelText(const TSharedString& word, int typed)
{
    const int length = word.Length();
    // typed is clamped into 0..length. For "soup" with 2, the label is the tag around "so"
    // followed by "up". With 9, the whole word sits in the tag and nothing follows. With -1, the
    // tag is empty and the whole word follows.
    const int n = typed < 0 ? 0 : (typed > length ? length : typed);
    const std::string text(word.CStr(), static_cast<size_t>(length));
    const std::string label = "<font color='FFFFF'>" + text.substr(0, static_cast<size_t>(n)) + "</font>" +
                              text.substr(static_cast<size_t>(n));
    return TSharedString(label.data(), static_cast<int>(label.size()));
}

void KTray::OnCorrect(const TSharedString&)
{
    if (!m_active)
        return;
    ++m_lettersTyped;
    m_labelText = LabelText(m_word, m_lettersTyped);
    m_label->SetText(m_labelText);
    // The label is put back at the tray's origin after its text changes.
    m_label->SetPosition(0.0f, 0.0f, 0);
}

// A wrong letter leaves the label as it is.
void KTray::OnError(const TSharedString&)
{
}

// --- KCover ------------------------------------------------------------------------

KCover::KCover(KGame* game, const TSharedString& picture) : KObject(game)
{
    std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
    sprite->SetTexture(Picture(picture));
    m_graphic = sprite;
}

void KCover::OnCorrect(const TSharedString&)
{
}

}  // namespace TolvaGames
