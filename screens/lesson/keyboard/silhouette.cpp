#include "screens/lesson/keyboard/silhouette.h"

#include <cstdint>
#include <unordered_map>

#include "render/texture.h"

namespace {

// A picture and the silhouette made of it, both held weakly: the entry goes
// stale when either dies.
struct SilhouetteEntry {
    std::weak_ptr<TTexture> picture;
    std::weak_ptr<TTexture> silhouette;
};

std::unordered_map<const TTexture*, SilhouetteEntry>& Silhouettes()
{
    static std::unordered_map<const TTexture*, SilhouetteEntry> silhouettes;
    return silhouettes;
}

// A texture's surface, locked while the view lives.
class LockedPixels {
public:
    explicit LockedPixels(TTexture& texture) : m_texture(texture) { m_locked = texture.Lock(m_pixels, m_pitch); }
    ~LockedPixels()
    {
        if (m_locked)
            m_texture.Unlock();
    }
    LockedPixels(const LockedPixels&) = delete;
    LockedPixels& operator=(const LockedPixels&) = delete;

    bool IsLocked() const { return m_locked && m_pixels != nullptr; }
    uint32_t* Row(uint32_t y) const { return m_pixels + static_cast<size_t>(y) * static_cast<size_t>(m_pitch); }

private:
    TTexture& m_texture;
    uint32_t* m_pixels = nullptr;
    int m_pitch = 0;
    bool m_locked = false;
};

}  // namespace

std::shared_ptr<TTexture> MakeWhiteSilhouette(const std::shared_ptr<TTexture>& texture)
{
    if (!texture)
        return nullptr;
    const uint32_t width = texture->GetWidth();
    const uint32_t height = texture->GetHeight();
    std::shared_ptr<TTexture> silhouette = TTexture::Create(static_cast<int>(width), static_cast<int>(height), true);
    if (!silhouette)
        return nullptr;
    // Each surface may be larger than the picture (padded to a power of two,
    // its rows a pitch apart); the picture sits at its top left.
    const LockedPixels source(*texture);
    const LockedPixels target(*silhouette);
    if (!source.IsLocked() || !target.IsLocked())
        return nullptr;
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* in = source.Row(y);
        uint32_t* out = target.Row(y);
        for (uint32_t x = 0; x < width; ++x)
            out[x] = (in[x] & 0xFF000000u) | 0x00FFFFFFu;
    }
    return silhouette;
}

std::shared_ptr<TTexture> GetWhiteSilhouette(const std::shared_ptr<TTexture>& texture)
{
    if (!texture)
        return nullptr;
    auto& silhouettes = Silhouettes();
    const auto found = silhouettes.find(texture.get());
    if (found != silhouettes.end() && found->second.picture.lock() == texture) {
        if (std::shared_ptr<TTexture> silhouette = found->second.silhouette.lock())
            return silhouette;
    }
    std::shared_ptr<TTexture> silhouette = MakeWhiteSilhouette(texture);
    if (!silhouette)
        return nullptr;
    // Stale entries go before a new one comes.
    std::erase_if(silhouettes, [](const auto& entry) {
        return entry.second.picture.expired() || entry.second.silhouette.expired();
    });
    silhouettes[texture.get()] = SilhouetteEntry{texture, silhouette};
    return silhouette;
}
