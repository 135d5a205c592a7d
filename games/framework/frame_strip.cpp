/*
 * Shows a list of pictures one after another on a single sprite. The constructor loads each
 * picture, keeping an empty slot for one that fails so frame numbers stay aligned with the list.
 * It also starts the time count at the current game time. Update gathers elapsed game time; past
 * kFrameMs it moves one frame forward, wraps to the first frame when looping, or keeps the last.
 */
#include "games/framework/frame_strip.h"

#include "framework/log.h"
#include "render/sprite.h"
#include "render/texture.h"

namespace TolvaGames {

KFrameStrip::KFrameStrip(TWindow* game, const std::vector<TSharedString>& pictures, bool loop)
    : KObject(game), m_loop(loop)
{
    m_textures.reserve(pictures.size());
    for (const TSharedString& picture : pictures) {
        std::shared_ptr<TTexture> texture = TTexture::Get(picture, 0);
        if (!texture)
            LogPrintf("KFrameStrip: cannot load %s", picture.CStr());
        m_textures.push_back(texture);
    }
    m_graphic = TSprite::Create(0);
    if (!m_textures.empty())
        m_graphic->SetTexture(m_textures.front());
    m_lastUpdate = GetGameTime();
}

std::shared_ptr<KFrameStrip> KFrameStrip::Create(TWindow* game, const std::vector<TSharedString>& pictures, bool loop)
{
    return (new KFrameStrip(game, pictures, loop))->GetSharedThis();
}

void KFrameStrip::Update(int32_t gameTime)
{
    // Example: updates at 0, 150 and 300 ms gather 150 and then 300 ms; the second passes 200, so
    // frame 1 becomes 2 and the count restarts.
    m_accumulated += static_cast<uint32_t>(gameTime - m_lastUpdate);
    if (m_accumulated > kFrameMs && !m_textures.empty()) {
        if (m_frame < GetFrameCount())
            ++m_frame;
        else if (m_loop)
            m_frame = 1;
        // Frames count from 1, hence the index frame - 1; at the end without looping, the last
        // texture is set again.
        m_graphic->SetTexture(m_textures[static_cast<size_t>(m_frame - 1)]);
        // Time beyond the frame length is dropped, not carried over.
        m_accumulated = 0;
    }
    m_lastUpdate = gameTime;
}

std::vector<TSharedString> KFrameStrip::Numbered(const char* prefix, int count, bool twoDigits)
{
    std::vector<TSharedString> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(TSharedString(prefix) + TSharedString::Format(twoDigits ? "%02i" : "%i", i));
    return names;
}

}  // namespace TolvaGames
