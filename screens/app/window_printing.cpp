#include "screens/app/window_printing.h"

#include "framework/log.h"
#include "framework/platform.h"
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

// One drawing of the window into the texture in a render-target mode; false
// when the renderer refused the texture.
bool DrawInto(TWindow* window, const std::shared_ptr<TTexture>& texture, int mode, bool whiteGround)
{
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginRenderTarget(texture, mode))
        return false;
    {
        const TRect rect(0, 0, window->GetWidth(), window->GetHeight());
        TextureClip clip(rect);
        if (whiteGround && renderer->Begin2d()) {
            renderer->FillRect(rect, TColorF(1.0f, 1.0f, 1.0f, 1.0f));
            renderer->End2d();
        }
        window->DrawWindow();
    }
    renderer->EndRenderTarget();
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

    // A window draws at its place on the screen: the sum of its ancestors'
    // positions and its own. It is moved so that this is the origin, whatever
    // the positions of its ancestors.
    const TRect rect = window->GetRect();
    const TRect screen = window->GetScreenRect();
    window->SetPosition(rect.left - screen.left, rect.top - screen.top);

    bool drawn = false;
    if (!withAlpha) {
        drawn = DrawInto(window, texture, 0, true);
    } else if (TText* text = CastToText(window)) {
        RenderTextToTexture(text, texture);
        drawn = true;
    } else {
        // Colours, then coverage.
        drawn = DrawInto(window, texture, 3, false);
        drawn = DrawInto(window, texture, 4, false) || drawn;
    }

    window->SetPosition(rect.left, rect.top);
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
