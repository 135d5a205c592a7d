// TTexture: the image asset. A picture loaded from a PNG or JPEG file
// (optionally with a second image that supplies its alpha channel), or a blank
// picture of a given size that other code draws into. Textures are shared
// through the asset manager: every request for the same file with the same
// options returns the same object while somebody holds it.
//
// The pixels live in the texture's store (TTextureData). A loaded image sits
// at the top left of a surface of power-of-two size; texture coordinates are
// taken against the surface size, so a source rectangle in image pixels maps
// to the same texels whatever the padding.
//
// Names: a virtual file name; "\" and "/" are the same; a name without an
// extension is tried as ".png", then ".jpg". Text after the last "?" holds
// options: "slow" (a system-memory image without the size limit), "simple"
// (a system-memory image), "alpha" (force an alpha channel), "mipmap".
// Images larger than 1024 pixels are refused unless "slow" is given, and
// images larger than 4096 pixels always.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/asset.h"
#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/texture_data.h"

class TAssetManager;

class TTexture : public TAsset, public TRenderTexture {
public:
    // Flags of Get.
    enum : unsigned { kMipmap = 1, kForceAlpha = 2, kForceNoAlpha = 4 };

    // A texture with a new, empty store.
    TTexture();
    ~TTexture() override;

    const char* GetClassName() const override { return "TTexture"; }
    bool IsKindOf(const void* classId) const override;
    static const void* ClassId();

    // The store gives its surface up before a display reset and makes it again
    // afterwards (reloading the file; a blank texture comes back cleared).
    void ReleaseDeviceData() override;
    void RestoreDeviceData() override;

    // Draws the texture as a quad (only between TRenderer::Begin2d and End2d;
    // never for a system-memory image).
    virtual void Draw(const TDrawParams& params);
    // Draw at (x, y) with an alpha, a uniform scale, a rotation (radians) and
    // TDrawParams flags.
    virtual void DrawAt(float x, float y, float alpha, float scale, float angle, int flags);
    // Copies a rectangle of the image (default: all of it; clamped to the
    // image) to (x, y) of another texture, or of the screen when destination
    // is empty. Not while the renderer draws a frame or into a texture.
    virtual void Blit(int x, int y, const TRect* rect = nullptr,
                      const std::shared_ptr<TTexture>& destination = nullptr);
    // The image size (not the surface's).
    virtual uint32_t GetWidth() const;
    virtual uint32_t GetHeight() const;

    // --- Makers: empty on failure -----------------------------------------
    // An image file; flags kMipmap, kForceAlpha, kForceNoAlpha. Without either
    // alpha flag a PNG file decides. A live texture of the same key is
    // returned as it is.
    static std::shared_ptr<TTexture> Get(const TSharedString& name, unsigned flags = 0);
    // An image whose alpha channel is the red channel of the mask image.
    static std::shared_ptr<TTexture> GetWithMask(const TSharedString& name, const TSharedString& mask, bool mipmap);
    // A system-memory image (mouse-cursor pictures): readable and copyable,
    // never drawn as a texture.
    static std::shared_ptr<TTexture> GetSystemMemoryImage(const TSharedString& name);
    // A blank texture of that size, cleared; every call makes a new one.
    static std::shared_ptr<TTexture> Create(int width, int height, bool alpha);

    // The keys the makers register textures under.
    static TSharedString MakeKey(const TSharedString& name, unsigned flags);
    static TSharedString MakeMaskKey(const TSharedString& name, const TSharedString& mask, bool mipmap);
    static TSharedString MakeSystemMemoryKey(const TSharedString& name);

    // Registers the loaders of "png" and "jpg" files (Get with flags 0).
    static void RegisterLoaders(TAssetManager& manager);

    // --- Queries and pixels ---------------------------------------------------
    bool IsSystemMemory() const { return m_data->HasFlag(kTextureSystemMemory); }
    bool HasAlpha() const { return m_data->HasFlag(kTextureAlpha); }
    // The image size plus the padding, rounded down to even: a loaded image's
    // power-of-two allocation; a blank texture's size rounded up to even.
    void GetPaddedSize(int& width, int& height) const;
    // The image name, ".", and the mask name.
    TSharedString GetFileName() const;
    // The pixels (bytes blue, green, red, alpha) and the row pitch in pixels,
    // until Unlock.
    bool Lock(uint32_t*& pixels, int& pitch) { return m_data->Lock(pixels, pitch); }
    void Unlock() { m_data->Unlock(); }

    TTextureData* GetData() const { return m_data.get(); }
    // What the renderer draws from: the store's surface, the image size and
    // the flags.
    TRenderSurfaceInfo GetRenderSurface() override;

private:
    std::unique_ptr<TTextureData> m_data;
};
