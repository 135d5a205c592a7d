/*
 * Manages the display's presentation target, back buffer and drawing device, together with the
 * mouse cursor. Create checks the desktop and embedding, asks the display system for a target,
 * then builds the back buffer and the device on it; DestroyObjects tears all three down before
 * every creation and after a failed step. Present hands the system the back buffer, or, when the
 * system draws no pointer, a copy with the cursor picture drawn in, remade only in changed
 * rectangles when a limit was set. The cursor calls keep the picture, hot spot and frame-pixel
 * position that Present uses. A restore task in the platform's list rebuilds the pointer image
 * after the display is restored.
 */
#include "render/dx_context.h"

#include <algorithm>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/task.h"
#include "platform/cursor_image.h"
#include "render/renderer.h"

using platform::DisplayResult;

// The task in the platform's restore list that builds the pointer again
// after the display was restored. It stays in the list until the context
// goes; either side forgets the other when it goes first.
class MouseTextureListener final : public TTask {
public:
    explicit MouseTextureListener(TDXContext* context) : m_context(context) { }
    ~MouseTextureListener() override
    {
        // A task that goes first clears the context's pointer, so the context neither detaches nor
        // deletes it later.
        if (m_context != nullptr)
            m_context->m_restoreTask = nullptr;
    }

    bool Run() override
    {
        if (m_context != nullptr)
            m_context->RestoreMouseImage();
        return true;
    }

    void Detach() { m_context = nullptr; }

private:
    TDXContext* m_context;
};

// Read at once, so the desktop size and colour count are known before the first Create.
TDXContext::TDXContext(std::unique_ptr<platform::DisplaySystem> system) : m_system(std::move(system))
{
    ReadDesktopMode();
}

TDXContext::~TDXContext()
{
    // Detached first, so a restore run from the platform's list cannot reach a context being
    // destroyed.
    DetachRestoreTask();
    DestroyObjects();
    m_cursorTexture.reset();
    m_hiddenTexture.reset();
}

void TDXContext::DetachRestoreTask()
{
    if (m_restoreTask == nullptr)
        return;
    MouseTextureListener* task = m_restoreTask;
    m_restoreTask = nullptr;
    // The task forgets the context before removal, so it does nothing if the list still runs it.
    task->Detach();
    // The list hands the task back (it is ours again) or has already let go
    // of it; a task that is not in the list any more is not ours to delete.
    if (TPlatform* platform = TPlatform::Get()) {
        if (platform->RemoveRestoreTask(task))
            delete task;
    }
}

void TDXContext::ReadDesktopMode()
{
    const platform::DesktopMode desktop = m_system->ReadDesktopMode();
    m_desktopWidth = desktop.width;
    m_desktopHeight = desktop.height;
    m_desktopColourCount = desktop.colourCount;
}

void TDXContext::DestroyObjects()
{
    // The device draws on the back buffer, so it is released before the buffer, then the target.
    m_device.reset();
    m_backBuffer.reset();
    m_system->DestroyTarget();
    InvalidateScreen();
    // A position read on the old display is not carried over to the next one.
    m_positionKnown = false;
}

bool TDXContext::Create(bool fullScreen, int width, int height, int colourDepth, bool child,
                        const TDisplayEmbedding& embedding)
{
    // 1. Inside a parent window the display is always a window.
    if (embedding.externalParent) {
        fullScreen = false;
        // The refusal of windows after a video-memory shortage does not apply inside an external
        // parent.
        m_windowMemoryShort = false;
    }
    // 2.
    DestroyObjects();
    ReadDesktopMode();
    if (width <= 0 || height <= 0)
        return false;
    // 3. A window must fit inside the desktop with room to spare.
    if (!embedding.embedded && !fullScreen && !(m_desktopWidth > width && m_desktopHeight > height))
        return false;
    // 4. A palettised desktop: 16 colours or fewer never work, 256 only full screen.
    if (m_desktopColourCount != -1) {
        if (m_desktopColourCount <= 16) {
            m_fewerThan256Colours = true;
            return false;
        }
        if (!fullScreen)
            return false;
    }
    // 5.
    if (m_windowMemoryShort && !fullScreen)
        return false;

    // 6. The target; inside another window the frame is scaled.
    int targetWidth = width;
    int targetHeight = height;
    m_displayScale = 1.0f;
    if (!fullScreen && embedding.embedded && embedding.displayScale > 0.0f) {
        // Rounded to the nearest pixel: width 640 at scale 1.5 gives 960.5, truncated to 960.
        targetWidth = static_cast<int>(width * embedding.displayScale + 0.5f);
        targetHeight = static_cast<int>(height * embedding.displayScale + 0.5f);
        m_displayScale = embedding.displayScale;
    }
    const DisplayResult made = m_system->CreateTarget(fullScreen, targetWidth, targetHeight, colourDepth, child);
    // Only a windowed shortage is remembered; full-screen failures do not refuse later windows.
    if (made == DisplayResult::OutOfVideoMemory && !fullScreen)
        m_windowMemoryShort = true;
    if (made != DisplayResult::Ok)
        return false;
    m_fullScreen = fullScreen;
    // Windowed displays report 32 bits per pixel whatever depth was asked for.
    m_bitsPerPixel = fullScreen ? colourDepth : 32;
    if (fullScreen)
        LogPrintf("Created screen at %d bpp.", colourDepth);

    // 9 - 12. The back buffer, cleared, and the device drawing on it.
    auto backBuffer = std::make_unique<platform::Surface>();
    // A failed buffer also releases the target just made.
    if (!backBuffer->Reset(targetWidth, targetHeight)) {
        DestroyObjects();
        return false;
    }
    m_backBuffer = std::move(backBuffer);
    m_device = std::make_unique<platform::RasterDevice>();
    m_device->SetRenderTarget(m_backBuffer.get());

    // 13.
    ResetCursor();

    // 14.
    m_caps = m_system->GetDeviceCaps();
    // Displays whose textures cannot reach 1024 pixels in both directions are refused, and the
    // target and buffer are released.
    if (m_caps.maxTextureWidth < 1024 || m_caps.maxTextureHeight < 1024) {
        LogPrintf("TDXContext::Create - context does not support 1024x1024 textures! Failing!");
        DestroyObjects();
        return false;
    }

    // 15, 16. What draws the display, for the log.
    const platform::DisplayIdentity identity = m_system->GetIdentity();
    const TSharedString text = TSharedString::Format(
        "Device identifier:  \n  Driver: '%s'\n  Description: '%s'\n  Version: %x:%x\n  Vendor ID: %x (%d)\n"
        "  Device ID: %x (%d)\n  SubSys:  : %x (%d)\n  Revision:  %x (%d)\n  GUID:      %x:%x:%x:%x\n",
        identity.driver.c_str(), identity.description.c_str(), identity.versionHigh, identity.versionLow,
        identity.vendorId, static_cast<int>(identity.vendorId), identity.deviceId, static_cast<int>(identity.deviceId),
        identity.subSystemId, static_cast<int>(identity.subSystemId), identity.revision,
        static_cast<int>(identity.revision), identity.guid[0], identity.guid[1], identity.guid[2], identity.guid[3]);
    LogPrintf("%s", text.CStr());
    // Appended on every successful creation, so the text grows with each display set-up.
    m_description += text;
    // There are no capability records of a driver to dump: both texts are empty.
    m_description += "DDCAPS: \n";
    m_description += "D3DDESC: \n";
    return true;
}

DisplayResult TDXContext::Present()
{
    if (!m_backBuffer)
        return DisplayResult::Failed;
    const platform::Surface* frame = m_backBuffer.get();
    // The limit is read and cleared, so it covers this present only.
    const bool limited = m_presentLimited;
    m_presentLimited = false;
    if (!m_system->DrawsPointer() && !m_pointerImage.IsEmpty() && m_positionKnown) {
        // The shown frame carries the cursor; the back buffer stays as drawn.
        const int x = static_cast<int>(m_positionX * m_displayScale + 0.5f) - m_hotSpotX;
        const int y = static_cast<int>(m_positionY * m_displayScale + 0.5f) - m_hotSpotY;
        const platform::Rect bounds = m_backBuffer->Bounds();
        const platform::Rect cursor =
            platform::Rect{x, y, x + m_pointerImage.Width(), y + m_pointerImage.Height()}.Intersect(bounds);
        // The limited path needs the copy from the last present at the back buffer's size;
        // otherwise the whole frame is remade.
        if (limited && m_frameShown && m_frame.Width() == m_backBuffer->Width() &&
            m_frame.Height() == m_backBuffer->Height()) {
            // The frame shown before differs only where the back buffer
            // changed and where the cursor was and is: only there is it made
            // again, and only there looked at.
            std::vector<platform::Rect> parts = m_presentLimit;
            // The old cursor area is copied back from the back buffer, wiping the cursor drawn
            // there.
            parts.push_back(m_cursorShown);
            for (const platform::Rect& part : parts) {
                const platform::Rect r = part.Intersect(bounds);
                if (!r.IsEmpty())
                    m_frame.CopyRect(*m_backBuffer, r, r.left, r.top);
            }
            platform::DrawCursorImage(m_frame, m_pointerImage, x, y);
            // The new cursor area is added after drawing, so the system updates it as well.
            parts.push_back(cursor);
            m_system->LimitNextPresent(parts);
        } else {
            if (m_frame.Width() != m_backBuffer->Width() || m_frame.Height() != m_backBuffer->Height())
                m_frame.Reset(m_backBuffer->Width(), m_backBuffer->Height());
            m_frame.CopyRect(*m_backBuffer, bounds, 0, 0);
            platform::DrawCursorImage(m_frame, m_pointerImage, x, y);
        }
        // Kept for the next limited present, which must wipe this cursor.
        m_cursorShown = cursor;
        m_frameShown = true;
        frame = &m_frame;
    } else {
        m_frameShown = false;
        // Without a cursor drawn in, the back buffer is shown as it is, so the limit passes
        // straight to the system.
        if (limited)
            m_system->LimitNextPresent(m_presentLimit);
    }
    // The vertical-blank wait applies only in a window.
    return m_system->Present(*frame, m_waitForVerticalBlank && !m_fullScreen);
}

// ---- Mouse cursor ------------------------------------------------------------

void TDXContext::InvalidateScreen()
{
    if (TPlatform* platform = TPlatform::Get()) {
        if (TWindowManagerBase* manager = platform->GetWindowManager())
            manager->Invalidate();
    }
}

void TDXContext::RefreshPosition(int fallbackX, int fallbackY)
{
    int x = fallbackX;
    int y = fallbackY;
    // Without a system position, the caller's fallback is used.
    if (!m_system->GetPointerPosition(x, y)) {
        x = fallbackX;
        y = fallbackY;
    }
    if (m_displayScale > 0.0f && m_displayScale != 1.0f) {
        // Target pixels to frame pixels, truncated: 301 at scale 1.5 gives 200.
        x = static_cast<int>(x / m_displayScale);
        y = static_cast<int>(y / m_displayScale);
    }
    m_positionX = x;
    m_positionY = y;
}

bool TDXContext::SetCursorImage(const std::shared_ptr<TRenderTexture>& texture, int hotSpotX, int hotSpotY,
                                bool iconMode)
{
    if (!m_device)
        return false;
    m_iconMode = iconMode;
    const bool hadCursor = m_cursorTexture != nullptr;
    m_cursorTexture = texture;
    // Cleared first, so an empty texture leaves no pointer image and the system gets none.
    m_pointerImage.Reset(0, 0);
    if (texture) {
        // At most one task is registered per context, made on the first picture set.
        if (m_restoreTask == nullptr) {
            if (TPlatform* platform = TPlatform::Get()) {
                m_restoreTask = new MouseTextureListener(this);  // the restore list owns it
                platform->AddRestoreTask(m_restoreTask);
            }
        }
        const TRenderSurfaceInfo info = texture->GetRenderSurface();
        // Clamped to the surface, so a picture larger than its surface is cut.
        const int width = info.surface != nullptr ? std::min(info.width, info.surface->Width()) : 0;
        const int height = info.surface != nullptr ? std::min(info.height, info.surface->Height()) : 0;
        if (width <= 0 || height <= 0) {
            LogPrintf("Cursor surface missing!");
            // The picture stays set but its pointer image is empty, so GetCursorImage returns
            // nothing.
            m_system->SetPointerImage(nullptr, 0, 0);
            return false;
        }
        m_pointerImage = platform::MakeCursorImage(info.surface->Pixels(), width, height, info.surface->Pitch(),
                                                   info.alpha);
    }
    m_hotSpotX = hotSpotX;
    m_hotSpotY = hotSpotY;
    m_system->SetPointerImage(m_pointerImage.IsEmpty() ? nullptr : &m_pointerImage, hotSpotX, hotSpotY);
    // The position is re-read only when a picture was set before this call.
    if (hadCursor) {
        // Show the new picture where the pointer is now.
        int x = 0;
        int y = 0;
        if (m_system->GetPointerPosition(x, y)) {
            RefreshPosition(x, y);
            m_positionKnown = true;
        }
    }
    // A cursor drawn into frames shows the new picture only in a new frame.
    if (!m_system->DrawsPointer())
        InvalidateScreen();
    return true;
}

void TDXContext::ShowCursor(bool on)
{
    if (on) {
        // Nothing was put aside: the cursor stays as it is.
        if (!m_hiddenTexture)
            return;
        std::shared_ptr<TRenderTexture> hidden = std::move(m_hiddenTexture);
        m_hiddenTexture.reset();
        // Restored in the ordinary mode, not the mode of the kept picture.
        SetCursorImage(hidden, m_hiddenHotSpotX, m_hiddenHotSpotY, false);
        return;
    }
    // Hiding twice keeps the first picture put aside, since by then no picture is set.
    if (m_cursorTexture) {
        m_hiddenTexture = m_cursorTexture;
        m_hiddenHotSpotX = m_hotSpotX;
        m_hiddenHotSpotY = m_hotSpotY;
    }
    SetCursorImage(nullptr, m_hotSpotX, m_hotSpotY, false);
}

void TDXContext::DrawCursor(int& x, int& y)
{
    // The caller's window position is only the fallback when the system has none.
    RefreshPosition(x, y);
    m_positionKnown = true;
    x = m_positionX;
    y = m_positionY;
    // A cursor drawn into the frames needs a new frame to move.
    if (!m_system->DrawsPointer() && !m_pointerImage.IsEmpty())
        InvalidateScreen();
}

void TDXContext::EraseCursor()
{
    // Nothing to erase when no position was known.
    if (!m_positionKnown)
        return;
    if (!m_system->DrawsPointer() && !m_pointerImage.IsEmpty())
        InvalidateScreen();
    ResetCursor();
}

void TDXContext::ResetCursor()
{
    m_positionX = -1;
    m_positionY = -1;
    m_positionKnown = false;
}

void TDXContext::GetCursorPosition(int& x, int& y)
{
    int px = 0;
    int py = 0;
    if (m_system->GetPointerPosition(px, py)) {
        RefreshPosition(px, py);
        m_positionKnown = true;
    }
    x = m_positionX;
    y = m_positionY;
}

void TDXContext::RestoreMouseImage()
{
    // Stops the rebuild from running inside itself.
    if (m_restoringImage) {
        LogPrintf("Second concurrent call to RestoreMouseImage");
        return;
    }
    if (!m_cursorTexture)
        return;
    if (TPlatform* platform = TPlatform::Get()) {
        // While drawing is suspended, the pointer is left as it is.
        if (TWindowManagerBase* manager = platform->GetWindowManager(); manager && manager->IsDrawingSuspended())
            return;
    }
    m_restoringImage = true;
    // A copy of the pointer keeps the picture alive while SetCursorImage replaces the field with
    // it.
    std::shared_ptr<TRenderTexture> texture = m_cursorTexture;
    SetCursorImage(texture, m_hotSpotX, m_hotSpotY, m_iconMode);
    m_restoringImage = false;
}

std::shared_ptr<TRenderTexture> TDXContext::GetCursorImage() const
{
    // A picture set without pixels counts as no cursor.
    if (!m_cursorTexture || m_pointerImage.IsEmpty())
        return nullptr;
    return m_cursorTexture;
}
