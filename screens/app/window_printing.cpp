#include "screens/app/window_printing.h"

#include <algorithm>

#include "framework/log.h"
#include "framework/platform.h"
#include "render/render_back_end.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "ui/text.h"
#include "ui/text_layout.h"
#include "ui/window.h"
#include "ui/window_manager.h"
#include "ui/window_renderer.h"

namespace {

constexpr const char* kBusyCursor = "cursor/hourglass";
constexpr const char* kProgramCursor = "cursor/cursor";
// The hot spots: the hourglass's middle, the program's arrow's tip, and the
// built-in arrow's tip as the display gives it.
constexpr int kBusyHotSpot = 16;
constexpr int kProgramHotSpot = 1;
constexpr int kBuiltInHotSpot = 2;

// The texture's rectangle as the clip, for as long as the scope lasts. The
// clip under it is the screen's, which would cut a page taller or wider than
// the screen. Window drawing reads the clip of the window manager's renderer;
// the fill reads the program renderer's: both get it.
class TextureClip {
public:
    explicit TextureClip(const TRect& rect)
    {
        m_program = GetProgramRenderer();
        TWindowManager* manager = GetWindowManager();
        m_windows = manager ? manager->GetRenderer() : nullptr;
        if (m_windows == m_program)
            m_windows = nullptr;
        m_program->PushClipRect(rect);
        if (m_windows)
            m_windows->PushClipRect(rect);
    }
    ~TextureClip()
    {
        if (m_windows)
            m_windows->PopClipRect();
        m_program->PopClipRect();
    }
    TextureClip(const TextureClip&) = delete;
    TextureClip& operator=(const TextureClip&) = delete;

private:
    TWindowRenderer* m_program;
    TWindowRenderer* m_windows;
};

// One drawing of the window into the texture in a render-target mode, the
// window's top left corner at (-x, -y) of the texture; false when the
// renderer refused the texture.
bool DrawInto(TWindow* window, const std::shared_ptr<TTexture>& texture, int mode, bool whiteGround, int x = 0,
              int y = 0)
{
    // A window draws at its place on the screen: the sum of its ancestors'
    // positions and its own. It is moved to put that place where it belongs,
    // whatever the positions of its ancestors.
    const TRect rect = window->GetRect();
    const TRect screen = window->GetScreenRect();
    window->SetPosition(rect.left - screen.left - x, rect.top - screen.top - y);
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = renderer->BeginRenderTarget(texture, mode);
    if (began) {
        const TRect area(0, 0, static_cast<int32_t>(texture->GetWidth()), static_cast<int32_t>(texture->GetHeight()));
        TextureClip clip(area);
        if (whiteGround && renderer->Begin2d()) {
            renderer->FillRect(area, TColorF(1.0f, 1.0f, 1.0f, 1.0f));
            renderer->End2d();
        }
        window->DrawWindow();
    }
    if (began)
        renderer->EndRenderTarget();
    window->SetPosition(rect.left, rect.top);
    return began;
}

// The size the renderer draws into a texture: only the part of a target that
// lies inside the display is drawn.
TRect DrawableArea()
{
    TRenderBackEnd* backEnd = TRenderer::GetInstance()->GetBackEnd();
    return backEnd ? backEnd->GetState().displayRect : TRect();
}

// The window opaque on white. A window larger than the display is drawn in
// tiles of the display's size, each copied into its place.
bool DrawOpaque(TWindow* window, const std::shared_ptr<TTexture>& texture)
{
    const int width = window->GetWidth();
    const int height = window->GetHeight();
    const TRect display = DrawableArea();
    const int tileWidth = std::min(width, static_cast<int>(display.right));
    const int tileHeight = std::min(height, static_cast<int>(display.bottom));
    if (tileWidth <= 0 || tileHeight <= 0)
        return false;
    if (tileWidth == width && tileHeight == height)
        return DrawInto(window, texture, 0, true);
    const std::shared_ptr<TTexture> tile = TTexture::Create(tileWidth, tileHeight, false);
    if (!tile)
        return false;
    for (int y = 0; y < height; y += tileHeight) {
        for (int x = 0; x < width; x += tileWidth) {
            if (!DrawInto(window, tile, 0, true, x, y))
                return false;
            const TRect part(0, 0, std::min(tileWidth, width - x), std::min(tileHeight, height - y));
            tile->Blit(x, y, &part, texture);
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<TTexture> RenderWindowToTexture(TWindow* window, bool withAlpha)
{
    if (!window)
        return nullptr;
    std::shared_ptr<TTexture> texture = TTexture::Create(window->GetWidth(), window->GetHeight(), withAlpha);
    if (!texture)
        return nullptr;

    bool drawn = false;
    if (!withAlpha) {
        drawn = DrawOpaque(window, texture);
    } else if (TText* text = CastToText(window)) {
        RenderTextToTexture(text, texture);
        drawn = true;
    } else {
        // Colours, then coverage (inside the display only).
        drawn = DrawInto(window, texture, 3, false);
        drawn = DrawInto(window, texture, 4, false) || drawn;
    }
    if (!drawn) {
        LogPrintf("Printing: a window of %d x %d cannot be drawn into a texture now", window->GetWidth(),
                  window->GetHeight());
        return nullptr;
    }
    return texture;
}

void RenderTextToTexture(TText* text, const std::shared_ptr<TTexture>& texture)
{
    if (!text || !texture || !text->GetLayout())
        return;
    // The layout is laid out again whenever its text or size changes, so it
    // is drawn as it stands.
    TTextDrawParams params;
    params.rect = TRect(0, 0, static_cast<int32_t>(texture->GetWidth()), static_cast<int32_t>(texture->GetHeight()));
    params.scale = 1.0f;
    params.padding = 0;
    params.opacity = 1.0f;
    params.target = texture;
    text->GetLayout()->Draw(params);
}

void SetBusyCursor(bool on)
{
    TPlatform* platform = TPlatform::Get();
    if (!platform)
        return;
    if (on) {
        if (std::shared_ptr<TTexture> hourglass = TTexture::GetSystemMemoryImage(kBusyCursor)) {
            platform->SetCursor(hourglass, kBusyHotSpot, kBusyHotSpot, false);
        } else {
            LogPrintf("No cursor picture %s; the pointer stays as it is", kBusyCursor);
        }
        return;
    }
    if (std::shared_ptr<TTexture> arrow = TTexture::GetSystemMemoryImage(kProgramCursor)) {
        platform->SetCursor(arrow, kProgramHotSpot, kProgramHotSpot, false);
    } else {
        platform->SetCursor(nullptr, kBuiltInHotSpot, kBuiltInHotSpot, false);
    }
}

TText* CastToText(TWindow* window)
{
    return window && window->IsKindOf(TText::GetClassId()) ? static_cast<TText*>(window) : nullptr;
}
