// HeadlessDisplaySystem: a display without a screen. It answers from a
// capability record (the desktop mode, which targets can be made, what the
// device can do) and from queues of results for the frame and recovery steps,
// records the message boxes, exits and sleeps asked of it instead of doing
// them, and keeps presented frames in a HeadlessPresenter. The pointer is not
// drawn by the system: the display draws it into each frame.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/display_system.h"
#include "platform/presenter.h"

namespace platform {

struct DisplayCapabilities {
    DesktopMode desktop{1280, 1024, -1};
    // Whether a target of each kind can be made.
    bool windowCreates = true;
    bool fullScreenCreates = true;
    // A window's target fails for lack of video memory (windowCreates false too).
    bool windowOutOfVideoMemory = false;
    DeviceCaps caps;
    bool foreground = true;
};

class HeadlessDisplaySystem final : public DisplaySystem {
public:
    struct Target {
        bool fullScreen = false;
        int width = 0;
        int height = 0;
        int bitsPerPixel = 0;
        bool child = false;
    };
    struct Box {
        std::string caption;
        std::string text;
        MessageBoxKind kind = MessageBoxKind::Plain;
        bool owned = false;
    };

    HeadlessDisplaySystem() = default;
    explicit HeadlessDisplaySystem(const DisplayCapabilities& record) : capabilities(record) { }

    DesktopMode ReadDesktopMode() override { return capabilities.desktop; }
    DisplayResult CreateTarget(bool fullScreen, int width, int height, int bitsPerPixel, bool child) override;
    void DestroyTarget() override;
    DeviceCaps GetDeviceCaps() override { return capabilities.caps; }
    DisplayIdentity GetIdentity() override;
    void ShowWindow(bool fullScreen) override;
    bool IsForeground() override { return capabilities.foreground; }

    DisplayResult CheckPresentDone() override { return Next(presentDoneResults); }
    DisplayResult BeginScene() override { return Next(beginSceneResults); }
    DisplayResult EndScene() override { return Next(endSceneResults); }
    DisplayResult Present(const Surface& frame, bool waitForVerticalBlank) override;
    void LimitNextPresent(const std::vector<Rect>& changed) override
    {
        limit = changed;
        limited = true;
    }

    DisplayResult CheckDisplay() override { return Next(checkResults); }
    DisplayResult ClaimDisplay() override { return Next(claimResults); }
    DisplayResult RestoreSurfaces() override { return Next(restoreResults); }

    bool DrawsPointer() override { return false; }
    bool GetPointerPosition(int& x, int& y) override;
    bool SetPointerImage(const Surface* image, int hotSpotX, int hotSpotY) override;

    void ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind, bool owned) override;
    void ExitProcess(int code) override { exits.push_back(code); }
    void Sleep(uint32_t milliseconds) override { sleeps.push_back(milliseconds); }

    // --- What the display answers ---
    DisplayCapabilities capabilities;
    // Each queue's results are given one per call, in order; an empty queue
    // answers Ok.
    std::deque<DisplayResult> presentDoneResults;
    std::deque<DisplayResult> beginSceneResults;
    std::deque<DisplayResult> endSceneResults;
    std::deque<DisplayResult> presentResults;
    std::deque<DisplayResult> checkResults;
    std::deque<DisplayResult> claimResults;
    std::deque<DisplayResult> restoreResults;
    // The pointer position the system reports (when known).
    bool pointerKnown = false;
    int pointerX = 0;
    int pointerY = 0;

    // --- What was asked of it ---
    std::vector<Target> attempts;  // every CreateTarget, made or not
    bool hasTarget = false;
    Target target;  // the one made last
    int windowShows = 0;
    std::vector<Box> boxes;
    std::vector<int> exits;
    std::vector<uint32_t> sleeps;
    std::vector<bool> verticalBlankWaits;  // one per present
    Surface pointerImage;                  // empty when no pointer is set
    int pointerHotSpotX = 0;
    int pointerHotSpotY = 0;
    HeadlessPresenter presenter;

private:
    // The next present's limit (LimitNextPresent), for that present only.
    bool limited = false;
    std::vector<Rect> limit;

    static DisplayResult Next(std::deque<DisplayResult>& queue);
};

}  // namespace platform
