// TDxTextureData: the texture store of the display back end. Its device
// surface is a surface of the software rasteriser (platform::Surface), which
// always holds the framework's pixel format, so Lock hands out the surface's
// own memory and uploads are plain copies.
//
// A store without an alpha channel (no kTextureAlpha) behaves like a surface
// format without alpha bits: every pixel it holds has alpha 255. Uploads,
// clears and copies into it write alpha 255, and what a caller writes through
// Lock gets alpha 255 at Unlock.
#pragma once

#include <memory>

#include "platform/raster_surface.h"
#include "render/texture_data.h"

class TDxTextureData : public TTextureData {
public:
    TDxTextureData();
    ~TDxTextureData() override;

    void Release() override;
    bool Restore() override;
    bool Upload(uint32_t rowLength, uint32_t rowCount, const uint32_t* pixels) override;
    bool CreateSurface(uint32_t width, uint32_t height, bool clear) override;
    void BlitTo(int x, int y, const TRect* rect, const std::shared_ptr<TTexture>& destination) override;
    void Clear() override;
    bool Lock(uint32_t*& pixels, int& pitch) override;
    void Unlock() override;
    platform::Surface* GetSurface() override { return m_surface.get(); }

private:
    // The pixel value of transparent black, or opaque black without alpha.
    uint32_t ClearValue() const;

    std::unique_ptr<platform::Surface> m_surface;
    bool m_locked = false;
};
