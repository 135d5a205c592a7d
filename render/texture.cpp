/*
 * Shares image textures through the asset manager: Get, GetWithMask and GetSystemMemoryImage build
 * a key from the name and options, return the live texture found under it, or else register a new
 * texture and then load it. Create instead registers every blank texture under a key of its own.
 * The TTextureData store made in the constructor does the loading, sizing and pixel work, while
 * TTexture sets the store's flags before Load and forwards size, device-reset, lock and blit calls
 * to it. Draw and DrawAt hand the texture to the renderer only during 2D drawing.
 */
#include "render/texture.h"

#include <algorithm>
#include <cinttypes>

#include "framework/asset_manager.h"

namespace {

// The live texture under a key, or empty.
std::shared_ptr<TTexture> FindTexture(TAssetManager* manager, const TSharedString& key)
{
    if (manager == nullptr)
        return nullptr;
    std::shared_ptr<TAsset> asset = manager->Find(key);
    // An asset of another class under the same key counts as not found, so the static cast below
    // only ever sees a texture.
    if (!asset || !asset->IsKindOf(TTexture::ClassId()))
        return nullptr;
    return std::static_pointer_cast<TTexture>(asset);
}

// A new texture entered under the key (kept after a failed load: the entry
// goes with the texture).
std::shared_ptr<TTexture> MakeTexture(TAssetManager* manager, const TSharedString& key)
{
    auto texture = std::make_shared<TTexture>();
    if (manager != nullptr)
        manager->Add(key, texture);
    return texture;
}

TSharedString WithForwardSlashes(const TSharedString& name)
{
    TSharedString result = name;
    // Backslashes become forward slashes, so "ui\btn" and "ui/btn" make the same key.
    result.Replace("\\", "/", TSharedString::kReplaceAll);
    return result;
}

}  // namespace

TTexture::TTexture() : m_data(CreateTextureData()) {}

// The asset base takes the texture's key out of the asset manager.
TTexture::~TTexture() = default;

const void* TTexture::ClassId()
{
    // The address of this function serves as the class identity that IsKindOf compares against.
    return reinterpret_cast<const void*>(&TTexture::ClassId);
}

bool TTexture::IsKindOf(const void* classId) const
{
    // Falls back to the base class, so a TTexture also answers as a TAsset.
    return classId == ClassId() || TAsset::IsKindOf(classId);
}

void TTexture::ReleaseDeviceData()
{
    m_data->Release();
}

void TTexture::RestoreDeviceData()
{
    m_data->Restore();
}

uint32_t TTexture::GetWidth() const
{
    return m_data->GetWidth();
}

uint32_t TTexture::GetHeight() const
{
    return m_data->GetHeight();
}

TSharedString TTexture::MakeKey(const TSharedString& name, unsigned flags)
{
    // Example: "ui\btn.png" with kForceAlpha | kMipmap gives "ui/btn.png:a:m:tex"; kForceNoAlpha
    // adds no suffix.
    TSharedString key = WithForwardSlashes(name);
    if (flags & kForceAlpha)
        key += ":a";
    if (flags & kMipmap)
        key += ":m";
    key += ":tex";
    return key;
}

TSharedString TTexture::MakeMaskKey(const TSharedString& name, const TSharedString& mask, bool mipmap)
{
    // Example: "logo.jpg", mask "logo_a", mipmap true gives "logo.jpg:logo_a:m:tex".
    TSharedString key = name + ":" + mask;
    if (mipmap)
        key += ":m";
    key += ":tex";
    return key;
}

TSharedString TTexture::MakeSystemMemoryKey(const TSharedString& name)
{
    // The ":s" part keeps a system-memory image of a file apart from a normal texture of the same
    // file.
    return WithForwardSlashes(name) + ":s:tex";
}

std::shared_ptr<TTexture> TTexture::Get(const TSharedString& name, unsigned flags)
{
    TAssetManager* manager = TAssetManager::Get();
    const TSharedString key = MakeKey(name, flags);
    if (std::shared_ptr<TTexture> live = FindTexture(manager, key))
        return live;
    std::shared_ptr<TTexture> texture = MakeTexture(manager, key);
    TTextureData& data = *texture->m_data;
    // The store's other flag bits are kept; kForceAlpha wins over kForceNoAlpha, and with neither
    // the store lets the file decide.
    uint8_t storeFlags = data.GetFlags();
    if (flags & kForceAlpha)
        storeFlags |= kTextureAlpha;
    else if (flags & kForceNoAlpha)
        storeFlags &= static_cast<uint8_t>(~kTextureAlpha);
    else
        storeFlags |= kTextureAlphaFromFile;
    // The mipmap bit is set or cleared explicitly in both cases.
    if (flags & kMipmap)
        storeFlags |= kTextureMipmap;
    else
        storeFlags &= static_cast<uint8_t>(~kTextureMipmap);
    data.SetFlags(storeFlags);
    // Load gets the name as given, "?" options included, and those options may add more flags.
    if (!data.Load(name))
        return nullptr;
    return texture;
}

std::shared_ptr<TTexture> TTexture::GetWithMask(const TSharedString& name, const TSharedString& mask, bool mipmap)
{
    TAssetManager* manager = TAssetManager::Get();
    const TSharedString key = MakeMaskKey(name, mask, mipmap);
    if (std::shared_ptr<TTexture> live = FindTexture(manager, key))
        return live;
    std::shared_ptr<TTexture> texture = MakeTexture(manager, key);
    TTextureData& data = *texture->m_data;
    // A masked texture always has alpha, since the mask supplies it.
    data.SetFlags(static_cast<uint8_t>(data.GetFlags() | kTextureAlpha | (mipmap ? kTextureMipmap : 0)));
    if (!data.Load(name, mask))
        return nullptr;
    return texture;
}

std::shared_ptr<TTexture> TTexture::GetSystemMemoryImage(const TSharedString& name)
{
    TAssetManager* manager = TAssetManager::Get();
    const TSharedString key = MakeSystemMemoryKey(name);
    if (std::shared_ptr<TTexture> live = FindTexture(manager, key))
        return live;
    std::shared_ptr<TTexture> texture = MakeTexture(manager, key);
    TTextureData& data = *texture->m_data;
    // Alpha is left to a PNG file, and no mipmap bit is set.
    data.SetFlags(static_cast<uint8_t>(data.GetFlags() | kTextureSystemMemory | kTextureAlphaFromFile));
    if (!data.Load(name))
        return nullptr;
    return texture;
}

std::shared_ptr<TTexture> TTexture::Create(int width, int height, bool alpha)
{
    // Zero or negative sizes are refused before anything is made or registered.
    if (width <= 0 || height <= 0)
        return nullptr;
    auto texture = std::make_shared<TTexture>();
    if (TAssetManager* manager = TAssetManager::Get()) {
        // The object's address in hex plus ":tex:r" is unique while this texture lives, and no
        // file-name key has this form.
        const TSharedString key =
            TSharedString::Format("%" PRIxPTR ":tex:r", reinterpret_cast<uintptr_t>(texture.get()));
        manager->Add(key, texture);
    }
    TTextureData& data = *texture->m_data;
    if (alpha)
        data.SetFlags(data.GetFlags() | kTextureAlpha);
    else
        data.SetFlags(static_cast<uint8_t>(data.GetFlags() & ~kTextureAlpha));
    // The true argument clears the new surface.
    if (!data.CreateSurface(static_cast<uint32_t>(width), static_cast<uint32_t>(height), true))
        return nullptr;
    return texture;
}

void TTexture::RegisterLoaders(TAssetManager& manager)
{
    // Flags 0: the PNG file decides alpha, and there are no mipmaps.
    auto loader = [](const TSharedString& name) -> std::shared_ptr<TAsset> { return Get(name, 0); };
    manager.RegisterLoader("png", loader);
    manager.RegisterLoader("jpg", loader);
}

void TTexture::GetPaddedSize(int& width, int& height) const
{
    // Adding 1 and clearing the low bit rounds up to even: a 100-wide image with border 14 gives
    // 128, and a 101-wide blank texture with no border gives 102.
    width = static_cast<int>((m_data->GetWidth() + 2 * m_data->GetBorderX() + 1) & ~1u);
    height = static_cast<int>((m_data->GetHeight() + 2 * m_data->GetBorderY() + 1) & ~1u);
}

TSharedString TTexture::GetFileName() const
{
    // With no mask the result ends in a bare ".".
    return m_data->GetImageName() + "." + m_data->GetMaskName();
}

TRenderSurfaceInfo TTexture::GetRenderSurface()
{
    TRenderSurfaceInfo info;
    info.surface = m_data->GetSurface();
    // The size comes from the store, not from the virtual GetWidth and GetHeight.
    info.width = static_cast<int32_t>(m_data->GetWidth());
    info.height = static_cast<int32_t>(m_data->GetHeight());
    info.systemMemory = IsSystemMemory();
    info.alpha = HasAlpha();
    return info;
}

void TTexture::Draw(const TDrawParams& params)
{
    TRenderer* renderer = TRenderer::GetInstance();
    // A system-memory image is never drawn.
    if (!renderer->IsIn2d() || IsSystemMemory())
        return;
    // The renderer's default source rectangle is the store's image size
    // (GetRenderSurface), whatever a derived class reports as its size.
    std::shared_ptr<TAsset> self = weak_from_this().lock();
    if (!self)
        return;  // not held by a shared pointer: nothing can bind it
    // The cast holds because self is this very object.
    renderer->DrawTexture(std::static_pointer_cast<TTexture>(self), params);
}

void TTexture::DrawAt(float x, float y, float alpha, float scale, float angle, int flags)
{
    if (!TRenderer::GetInstance()->IsIn2d())
        return;
    TDrawParams params(TVec2(x, y), alpha, scale, flags);
    params.transform.Rotate(angle);
    Draw(params);
}

void TTexture::Blit(int x, int y, const TRect* rect, const std::shared_ptr<TTexture>& destination)
{
    if (TRenderer::GetInstance()->IsDrawing())
        return;
    if (rect == nullptr) {
        m_data->BlitTo(x, y, nullptr, destination);
        return;
    }
    // Clamping is against the image size, not the surface: the rect (-5, 0, 2000, 50) on a 300x200
    // image becomes (0, 0, 300, 50).
    TRect clamped = *rect;
    clamped.left = std::max(clamped.left, 0);
    clamped.top = std::max(clamped.top, 0);
    clamped.right = std::min(clamped.right, static_cast<int32_t>(m_data->GetWidth()));
    clamped.bottom = std::min(clamped.bottom, static_cast<int32_t>(m_data->GetHeight()));
    m_data->BlitTo(x, y, &clamped, destination);
}
