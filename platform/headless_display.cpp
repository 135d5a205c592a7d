/*
 * Implements the headless display. Each frame or recovery step takes its answer from its own queue
 * through Next. Target creation follows the capability record and logs every attempt. Presents
 * hand the frame to the presenter, and a limit set by LimitNextPresent applies to that one present
 * only. Pointer, message box, exit and sleep requests are stored in public fields for later
 * inspection instead of being acted on.
 */
#include "platform/headless_display.h"

namespace platform {

DisplayResult HeadlessDisplaySystem::Next(std::deque<DisplayResult>& queue)
{
    if (queue.empty())
        return DisplayResult::Ok;
    const DisplayResult result = queue.front();
    queue.pop_front();
    return result;
}

DisplayResult HeadlessDisplaySystem::CreateTarget(bool fullScreen, int width, int height, int bitsPerPixel, bool child)
{
    const Target asked{fullScreen, width, height, bitsPerPixel, child};
    attempts.push_back(asked);
    // A failed attempt leaves no target, even when an earlier call made one, so later presents
    // fail until a creation succeeds.
    hasTarget = false;
    if (width <= 0 || height <= 0)
        return DisplayResult::Failed;
    // A window that cannot be made reports out of video memory only when the record says so; a
    // full-screen target that cannot be made always fails plainly.
    if (fullScreen ? !capabilities.fullScreenCreates : !capabilities.windowCreates)
        return !fullScreen && capabilities.windowOutOfVideoMemory ? DisplayResult::OutOfVideoMemory
                                                                  : DisplayResult::Failed;
    hasTarget = true;
    target = asked;
    return DisplayResult::Ok;
}

void HeadlessDisplaySystem::DestroyTarget()
{
    hasTarget = false;
}

DisplayIdentity HeadlessDisplaySystem::GetIdentity()
{
    DisplayIdentity identity;
    identity.driver = "headless";
    identity.description = "frames kept in memory";
    return identity;
}

void HeadlessDisplaySystem::ShowWindow(bool fullScreen)
{
    (void)fullScreen;
    ++windowShows;
}

DisplayResult HeadlessDisplaySystem::Present(const Surface& frame, bool waitForVerticalBlank)
{
    verticalBlankWaits.push_back(waitForVerticalBlank);
    // The limit is cleared before the queued result is read, so a failed present still uses it up;
    // it is never carried to a later present.
    const bool wasLimited = limited;
    limited = false;
    const DisplayResult result = Next(presentResults);
    if (result != DisplayResult::Ok)
        return result;
    if (!hasTarget)
        return DisplayResult::Failed;
    if (wasLimited)
        presenter.LimitNextCopy(limit);
    presenter.Present(frame);
    return DisplayResult::Ok;
}

bool HeadlessDisplaySystem::GetPointerPosition(int& x, int& y)
{
    if (!pointerKnown)
        return false;
    x = pointerX;
    y = pointerY;
    return true;
}

bool HeadlessDisplaySystem::SetPointerImage(const Surface* image, int hotSpotX, int hotSpotY)
{
    if (image == nullptr) {
        pointerImage.Reset(0, 0);
    } else {
        pointerImage.Reset(image->Width(), image->Height());
        pointerImage.CopyRect(*image, image->Bounds(), 0, 0);
    }
    pointerHotSpotX = hotSpotX;
    pointerHotSpotY = hotSpotY;
    return true;
}

void HeadlessDisplaySystem::ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind,
                                           bool owned)
{
    boxes.push_back(Box{caption, text, kind, owned});
}

}  // namespace platform
