// TWindowManager: the single owner of the window tree. It keeps the modal
// stack (the top layer takes all input), the root screen, the focus window,
// the windows that hold the mouse capture, the window under the pointer, the
// windows waiting for deletion and the queue of window messages. The main
// loop hands it every platform event through HandleEvent; on every tick it
// runs the top layer's timed tasks, delivers the queued messages and draws a
// frame when something was invalidated.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "framework/lifetime.h"
#include "framework/subsystem_interfaces.h"
#include "ui/message.h"
#include "ui/window.h"

class TLuaFunction;
class TModalWindow;
class TScreen;
class TWindowManagerHost;
class TWindowRenderer;
class TWindowScriptHost;

class TWindowManager : public TWindowManagerBase {
public:
    // Frames are at least this far apart (ms); in the background, unless the
    // host keeps the pace, kBackgroundFrameInterval.
    static constexpr uint32_t kFrameInterval = 12;
    static constexpr uint32_t kBackgroundFrameInterval = 200;

    // Null host: the platform's (CreatePlatformWindowManagerHost). The new
    // manager is the one GetWindowManager returns while it lives.
    explicit TWindowManager(std::unique_ptr<TWindowManagerHost> host = nullptr);
    ~TWindowManager() override;

    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    // --- What the platform calls ---
    // Routes one event; true when a window handled it.
    bool HandleEvent(const TEvent& event) override;
    // The whole screen is drawn in the next frame.
    void Invalidate() override
    {
        m_invalidated = true;
        m_wholeInvalidated = true;
    }
    // Only that part of the screen (screen pixels, right and bottom
    // exclusive) is drawn again in the next frame, unless more is asked for
    // meanwhile: the parts asked for add up to the rectangle that bounds them.
    // The rest of the frame keeps what the last one drew. An empty rectangle
    // asks for nothing.
    void InvalidateRect(const TRect& rect);
    bool IsDrawingSuspended() const override { return m_drawingSuspended.load(std::memory_order_relaxed); }
    bool IsMouseBlocked() const override { return m_mouseBlocked.load(std::memory_order_relaxed); }
    // The top layer's next timed task, and the next paced frame while the
    // screen is invalidated (not while drawing is suspended or there is no
    // renderer).
    uint32_t GetDelay(uint32_t everyPassDelay) override;
    TWindowScriptBase* GetScript() const override { return m_script.get(); }
    // Installs the script host: it learns "XSellWindow", the registered window
    // types and the top layer, gets the function "SetTopModalOnly", and its
    // frame task joins the per-frame list.
    void SetScript(std::shared_ptr<TWindowScriptBase> script) override;
    // The flag is the script host's; the manager holds it only while there
    // is no host and hands it over when one is installed.
    bool SetLocalizeLabels(bool on) override;
    // Makes a root screen of that size when there is none.
    void EnsureRootScreen(int width, int height) override;

    // --- Set-up ---
    TWindowManagerHost& GetHost() { return *m_host; }
    // The renderer windows draw through (not owned); null: nothing is drawn.
    void SetRenderer(TWindowRenderer* renderer) { m_renderer = renderer; }
    TWindowRenderer* GetRenderer() const { return m_renderer; }
    // The script host when it is a full TWindowScriptHost.
    TWindowScriptHost* GetScriptHost() const { return m_scriptHost; }
    // Installs the root screen: pushes it, sizes it to the renderer's viewport
    // and attaches it once more. A second root is refused.
    TScreen* SetRoot(std::unique_ptr<TScreen> screen);
    TScreen* GetRoot() const { return m_root; }
    // Set while a movie plays: no frames are drawn.
    void SetDrawingSuspended(bool suspended) { m_drawingSuspended.store(suspended, std::memory_order_relaxed); }
    // Set while a movie takes the mouse: the event pump drops mouse buttons.
    void SetMouseBlocked(bool blocked) { m_mouseBlocked.store(blocked, std::memory_order_relaxed); }
    // Only the top layer is drawn (scripts set it with "SetTopModalOnly").
    void SetTopModalOnly(bool on) { m_topModalOnly = on; }
    bool IsTopModalOnly() const { return m_topModalOnly; }
    bool IsInvalidated() const { return m_invalidated; }
    // What the next frame draws: the whole screen, or the rectangle of
    // InvalidateRect (empty while nothing is invalidated).
    bool IsWholeScreenInvalidated() const { return m_invalidated && m_wholeInvalidated; }
    TRect GetInvalidRect() const { return m_invalidated && !m_wholeInvalidated ? m_invalidRect : TRect(); }

    // --- Window types by name ---
    // A later registration of a name replaces the creator.
    void RegisterWindowType(const TSharedString& name, TWindowCreator creator);
    // Null when the name is not registered.
    TWindowCreator FindWindowType(const TSharedString& name) const;

    // --- Scripts for a window ---
    void RunWindowScript(TWindow* window, const TSharedString& path);
    void DoWindowLuaString(TWindow* window, const TSharedString& text);

    // --- Modal stack ---
    // The layer that receives input; null when the stack is empty.
    TModalWindow* GetTopModal() const;
    // The layers, top first.
    std::vector<TModalWindow*> GetModalStack() const;
    // Makes the layer the new top: a child of the previous top (or owned by
    // the manager when the stack was empty), with the focus. Returns it.
    TModalWindow* PushModal(std::unique_ptr<TModalWindow> modal);
    // Closes the top layer; the root layer is never popped.
    void PopModal();
    // Closes layers from the top until the one whose name or id text is
    // `name` is closed; resumes the clock of the layer then on top.
    void DoPopModal(const TSharedString& name);

    // --- Focus, capture, hover ---
    void SetFocusWindow(TWindow* window);
    TWindow* GetFocusWindow() const { return m_focus; }
    // Listed windows receive every pointer event.
    void AddCapture(TWindow* window);
    void RemoveCapture(TWindow* window);
    bool IsCapturing(const TWindow* window) const;
    TWindow* GetHovered() const { return m_hovered; }
    // A window is being destroyed: every reference to it is dropped.
    void OnWindowDestroyed(TWindow* window);
    // A modal layer is being destroyed: one still in the stack (deleted behind
    // the stack's back) leaves it.
    void ForgetLayer(TModalWindow* layer);

    // --- Retiring windows ---
    // Takes an unlinked window (or one unlinked before the next event) and
    // deletes it at the start of the next event. A modal layer inside it is
    // closed first, through PopModal.
    void DeleteLater(TWindow* window);
    void FlushDeletions();

    // --- Messages ---
    void PostMessage(std::unique_ptr<TMessage> message);
    // Delivers queued messages until the queue is empty (also those posted
    // meanwhile).
    void ProcessMessages();
    void DispatchMessage(std::unique_ptr<TMessage> message);
    // The last stop of a message: the script host, or nowhere.
    void DeliverToScript(std::unique_ptr<TMessage> message, TLuaFunction* function);
    int GetQueuedMessageCount() const { return static_cast<int>(m_queue.size()); }

    // --- Frames ---
    void DrawFrame();
    void DrawWindows();
    // Draws the windows over the part, only inside it; gives the rectangle
    // drawn in (empty when the part lies off the screen).
    TRect DrawWindowsInside(const TRect& part);

private:
    // The least time between two frames now.
    uint32_t FrameInterval();
    bool HandlePointerEvent(const TEvent& event);
    bool ServeCaptures(const TEvent& event);
    void PopTopLayer(bool allowRoot);
    // Unlinks and owns a layer that leaves the stack; null when somebody else
    // owns it (it was unlinked by its owner).
    std::unique_ptr<TWindow> TakeLayer(TModalWindow* layer);
    void Retire(std::unique_ptr<TWindow> window);
    bool IsRetired(const TWindow* window) const;

    std::unique_ptr<TWindowManagerHost> m_host;
    TWindowRenderer* m_renderer = nullptr;
    std::shared_ptr<TWindowScriptBase> m_script;
    TWindowScriptHost* m_scriptHost = nullptr;

    TScreen* m_root = nullptr;
    bool m_poppedThisFrame = false;
    uint32_t m_lastFrameTime = 0;
    std::list<TModalWindow*> m_modals;  // front: top
    // Layers without a parent (the root, or a layer pushed on an empty stack).
    std::vector<std::unique_ptr<TModalWindow>> m_ownedLayers;
    std::list<std::unique_ptr<TWindow>> m_deletions;
    // Read without a lock by the cursor thread and the event pump.
    std::atomic<bool> m_drawingSuspended{false};
    std::atomic<bool> m_mouseBlocked{false};
    bool m_topModalOnly = false;
    bool m_invalidated = true;
    bool m_wholeInvalidated = true;  // else only m_invalidRect waits to be drawn
    TRect m_invalidRect;
    bool m_frameDeferred = false;            // the last frame attempt found the display not ready
    std::optional<uint64_t> m_marksCleared;  // the tree revision the last pass of ClearFrameMarks left
    TWindow* m_hovered = nullptr;
    std::list<TWindow*> m_captures;  // front first
    TWindow* m_focus = nullptr;
    std::deque<std::unique_ptr<TMessage>> m_queue;
    std::map<TSharedString, TWindowCreator> m_windowTypes;
    bool m_localizeLabels = false;  // the label flag while there is no script host
    TLifetime m_lifetime;           // for the functions bound for scripts
};

// The live window manager; null when there is none.
TWindowManager* GetWindowManager();

// A window manager for the platform (its subsystem factory), drawing through
// the program's renderer.
std::unique_ptr<TWindowManagerBase> CreateWindowManager();
