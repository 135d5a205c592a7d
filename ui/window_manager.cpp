/*
 * Keeps a stack of modal layers (front is the top), routes input events and queued messages into
 * the window tree, retires windows for deferred deletion and decides when and how each frame is
 * drawn. HandleEvent is the entry point: it first deletes retired windows, then, by event kind,
 * updates tasks, drains the message queue, draws, or sends pointer events to capturing windows or
 * to the window under the point. Each pushed layer becomes the topmost child of the previous top,
 * or is otherwise held in m_ownedLayers. Popping takes the layer back and retires it into
 * m_deletions, which FlushDeletions empties when the next event arrives. Invalidation builds up
 * either a rectangle or a whole-screen flag, and DrawFrame uses it to choose between partial,
 * recorded and plain frames.
 */
#include "ui/window_manager.h"

#include <algorithm>
#include <utility>

#include "framework/log.h"
#include "framework/task.h"
#include "ui/lua_binding.h"
#include "ui/modal_window.h"
#include "ui/screen.h"
#include "ui/window_manager_host.h"
#include "ui/window_renderer.h"
#include "ui/window_script_host.h"
#include "ui/xsell_window.h"

namespace {

// Set by every constructor, so the most recently constructed manager wins; the destructor clears
// it only while it still names that manager.
TWindowManager* g_windowManager = nullptr;

bool Contains(const TRect& rect, TWindowPoint point)
{
    // Half-open test that matches the exclusive right and bottom: the rect (0,0,10,10) contains
    // (9,9) but not (10,5).
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

// The window itself or one of its descendants.
bool IsWithin(const TWindow* window, const TWindow* ancestor)
{
    // Climbs parent links from the window itself, so a window counts as within itself; a null
    // window gives false.
    for (; window; window = window->GetParent()) {
        if (window == ancestor)
            return true;
    }
    return false;
}

// Each receiver gets the same event with the point moved into its own coordinates.
TEvent AtPoint(const TEvent& event, TWindowPoint point)
{
    TEvent copy = event;
    copy.x = point.x;
    copy.y = point.y;
    return copy;
}

// Tells every descendant of a popped layer, children before their parent.
class TModalPoppedSpider : public TWindowSpider {
public:
    bool Visit(TWindow* window) override
    {
        // Recursing before OnModalPopped tells the children before their parent.
        window->ForEachChild(*this, false);
        window->OnModalPopped();
        return true;
    }
};

}  // namespace

TWindowManager* GetWindowManager()
{
    return g_windowManager;
}

std::unique_ptr<TWindowManagerBase> CreateWindowManager()
{
    auto manager = std::make_unique<TWindowManager>();
    // The renderer is attached after construction; the manager is handed back as its base
    // interface.
    manager->SetRenderer(GetProgramRenderer());
    return manager;
}

TWindowManager::TWindowManager(std::unique_ptr<TWindowManagerHost> host)
    : m_host(host ? std::move(host) : CreatePlatformWindowManagerHost())
{
    // A null host was replaced by the platform host above, so m_host is set from here on.
    g_windowManager = this;
}

TWindowManager::~TWindowManager()
{
    // Captures are dropped first, so no window that is about to be deleted is still served pointer
    // events.
    m_captures.clear();
    // allowRoot lets the root go too; each popped layer is only retired, and FlushDeletions below
    // then deletes them all.
    while (!m_modals.empty())
        PopTopLayer(true);
    FlushDeletions();
    m_queue.clear();
    m_focus = nullptr;
    m_hovered = nullptr;
    if (g_windowManager == this)
        g_windowManager = nullptr;
}

// --- Set-up ----------------------------------------------------------------------

void TWindowManager::SetScript(std::shared_ptr<TWindowScriptBase> script)
{
    // The host leaving takes the label flag with it: keep its value.
    if (m_scriptHost) {
        // SetLocalizeLabels returns the previous value. Writing the stored value and then writing
        // back what came out reads the old host's flag into m_localizeLabels and leaves that host
        // as it was.
        m_localizeLabels = m_scriptHost->SetLocalizeLabels(m_localizeLabels);
        m_scriptHost->SetLocalizeLabels(m_localizeLabels);
    }
    m_script = std::move(script);
    // A script that is not a TWindowScriptHost is still kept, but m_scriptHost stays null and
    // every script call below and elsewhere is skipped.
    m_scriptHost = dynamic_cast<TWindowScriptHost*>(m_script.get());
    if (!m_scriptHost)
        return;
    m_scriptHost->RegisterWindowType("XSellWindow", &TXSellWindow::Create);
    // Types registered before the host arrived are replayed, so the new host knows all of them.
    for (const auto& [name, creator] : m_windowTypes)
        m_scriptHost->RegisterWindowType(name, creator);
    m_scriptHost->SetLocalizeLabels(m_localizeLabels);
    // The host's window stack starts at the current top layer.
    if (TModalWindow* top = GetTopModal())
        m_scriptHost->PushWindow(top);
    if (lua_State* L = m_scriptHost->GetLuaState())
        BindMember(L, "SetTopModalOnly", this, m_lifetime, &TWindowManager::SetTopModalOnly);
    // The host's frame task joins the frame task list that DrawFrame updates in drawing mode.
    if (TTask* task = m_scriptHost->TakeFrameTask())
        m_host->GetFrameTasks().Add(task);
}

bool TWindowManager::SetLocalizeLabels(bool on)
{
    // With a host, the host's flag is the live one; without one, the stored flag is. Either way
    // the previous value is returned.
    if (m_scriptHost)
        return m_scriptHost->SetLocalizeLabels(on);
    return std::exchange(m_localizeLabels, on);
}

void TWindowManager::EnsureRootScreen(int width, int height)
{
    if (m_root)
        return;
    // SetRoot has already sized the screen from the viewport; the explicit size given here then
    // overrides that.
    if (TScreen* root = SetRoot(std::make_unique<TScreen>()))
        root->SetSize(width, height);
}

TScreen* TWindowManager::SetRoot(std::unique_ptr<TScreen> screen)
{
    if (!screen)
        return m_root;
    if (m_root) {
        LogPrintf("TWindowManager::SetRoot: there is a root screen already");
        return m_root;
    }
    TScreen* root = screen.get();
    m_root = root;
    PushModal(std::move(screen));
    if (m_renderer) {
        const TRect viewport = m_renderer->GetViewport();
        root->SetSize(viewport.right - viewport.left, viewport.bottom - viewport.top);
    }
    // PushModal already called OnAttach once; this second call comes after the viewport size is
    // set.
    root->OnAttach();
    return root;
}

// --- Window types and scripts -------------------------------------------------------

void TWindowManager::RegisterWindowType(const TSharedString& name, TWindowCreator creator)
{
    // Replaces any earlier creator registered under the same name.
    m_windowTypes[name] = creator;
    if (m_scriptHost)
        m_scriptHost->RegisterWindowType(name, creator);
}

TWindowCreator TWindowManager::FindWindowType(const TSharedString& name) const
{
    auto it = m_windowTypes.find(name);
    // An unknown name gives a null creator, and ResolveCreator turns that into no window.
    return it != m_windowTypes.end() ? it->second : nullptr;
}

void TWindowManager::RunWindowScript(TWindow* window, const TSharedString& path)
{
    if (!m_scriptHost)
        return;
    // The push and pop bracket the run, so the script sees this window as its current window.
    m_scriptHost->PushWindow(window);
    m_scriptHost->RunScript(path);
    m_scriptHost->PopWindow();
}

void TWindowManager::DoWindowLuaString(TWindow* window, const TSharedString& text)
{
    if (!m_scriptHost)
        return;
    m_scriptHost->PushWindow(window);
    m_scriptHost->DoLuaString(text);
    m_scriptHost->PopWindow();
}

// --- Modal stack -------------------------------------------------------------------

TModalWindow* TWindowManager::GetTopModal() const
{
    // The front of m_modals is the top; GetModalStack likewise lists top first.
    return m_modals.empty() ? nullptr : m_modals.front();
}

std::vector<TModalWindow*> TWindowManager::GetModalStack() const
{
    return std::vector<TModalWindow*>(m_modals.begin(), m_modals.end());
}

TModalWindow* TWindowManager::PushModal(std::unique_ptr<TModalWindow> modal)
{
    if (!modal)
        return nullptr;
    TModalWindow* layer = modal.get();
    // The hovered window may now lie under the new layer.
    m_hovered = nullptr;

    // The windows that held the capture no longer find themselves captured.
    if (!m_captures.empty()) {
        // The capture list is copied and emptied before the handlers run, so IsCapturing is
        // already false inside each OnMouseLeave.
        const std::vector<TWindow*> released(m_captures.begin(), m_captures.end());
        m_captures.clear();
        for (TWindow* window : released)
            window->OnMouseLeave();
    }

    TModalWindow* previous = GetTopModal();
    m_modals.push_front(layer);
    // With notify false, the previous layer's OnAttach cannot refuse. On success the new layer is
    // owned as the previous layer's topmost child and the previous layer's clock pauses until
    // DoPopModal restarts it. Without a previous layer, or when AddChild fails, the manager keeps
    // ownership itself.
    if (previous && previous->AddChild(layer, false)) {
        modal.release();  // the new layer is the previous layer's topmost child
        previous->GetClock().Pause();
    } else {
        m_ownedLayers.push_back(std::move(modal));
    }

    // OnFocus receives the window that had focus until now.
    SetFocusWindow(layer);
    if (m_scriptHost)
        m_scriptHost->ResetWindowStack(layer);
    layer->OnAttach();
    // A layer with zero width takes its parent's full size; a layer without a parent keeps its own
    // size.
    if (layer->GetWidth() == 0 && layer->GetParent())
        layer->SetSize(layer->GetParent()->GetWidth(), layer->GetParent()->GetHeight());
    Invalidate();
    return layer;
}

void TWindowManager::PopModal()
{
    PopTopLayer(false);
}

std::unique_ptr<TWindow> TWindowManager::TakeLayer(TModalWindow* layer)
{
    // A layer is owned either by its parent, whose RemoveChild hands it back, or by m_ownedLayers;
    // if neither holds it, nothing is returned.
    if (TWindow* parent = layer->GetParent()) {
        parent->RemoveChild(layer);
        return std::unique_ptr<TWindow>(layer);
    }
    auto it = std::find_if(m_ownedLayers.begin(), m_ownedLayers.end(),
                           [layer](const std::unique_ptr<TModalWindow>& owned) { return owned.get() == layer; });
    if (it == m_ownedLayers.end())
        return nullptr;  // its owner unlinked it and retires it itself
    std::unique_ptr<TWindow> taken(it->release());
    m_ownedLayers.erase(it);
    return taken;
}

void TWindowManager::PopTopLayer(bool allowRoot)
{
    if (m_modals.empty())
        return;
    TModalWindow* layer = m_modals.front();
    // Only the destructor passes allowRoot, so the root otherwise stays on the stack.
    if (layer == m_root && !allowRoot) {
        LogPrintf("TWindowManager::PopModal: the root layer is never popped");
        return;
    }
    m_modals.pop_front();
    if (layer == m_root)
        m_root = nullptr;
    // The layer is retired rather than deleted, because it may still be on the call stack; it
    // stays alive until FlushDeletions, so ClearTasks can still run on it.
    if (std::unique_ptr<TWindow> owned = TakeLayer(layer))
        Retire(std::move(owned));
    layer->ClearTasks();

    // The new top gets focus and becomes the script's window stack; with no layer left, the script
    // stack is reset to null.
    if (TModalWindow* top = GetTopModal()) {
        if (m_scriptHost)
            m_scriptHost->ResetWindowStack(top);
        SetFocusWindow(top);
    } else if (m_scriptHost) {
        m_scriptHost->ResetWindowStack(nullptr);
    }

    // Only the descendants are told, children before parents; the popped layer itself gets no
    // OnModalPopped.
    TModalPoppedSpider popped;
    layer->ForEachChild(popped, false);
    Invalidate();
    // Makes DrawWindows stop if a layer closes during drawing; DrawFrame resets the flag at the
    // start of each frame.
    m_poppedThisFrame = true;
}

void TWindowManager::DoPopModal(const TSharedString& name)
{
    m_hovered = nullptr;
    TModalWindow* target = nullptr;
    for (TModalWindow* layer : m_modals) {
        // A layer matches by its name or by its id text ("%8x").
        if (layer->GetName() == name || layer->GetIdText() == name) {
            target = layer;
            break;
        }
    }
    if (target) {
        // Pops from the top until the target is gone. With the stack [A, B, root] and target B, A
        // and then B are popped. The loop also stops when the top does not change, which is the
        // root refusing to go. An unmatched name pops nothing.
        while (TModalWindow* top = GetTopModal()) {
            PopModal();
            if (top == target || GetTopModal() == top)
                break;  // closed, or the root, which stays
        }
    }
    // Restarts the clock PushModal paused, even when nothing was popped.
    if (TModalWindow* top = GetTopModal())
        top->GetClock().Start();
}

// --- Focus, capture, hover -----------------------------------------------------------

void TWindowManager::SetFocusWindow(TWindow* window)
{
    TWindow* previous = m_focus;
    m_focus = window;
    // OnFocus runs even when the window already had focus; a null window gets no call.
    if (window)
        window->OnFocus(previous);
}

void TWindowManager::AddCapture(TWindow* window)
{
    if (window && !IsCapturing(window))
        m_captures.push_front(window);
}

void TWindowManager::RemoveCapture(TWindow* window)
{
    auto it = std::find(m_captures.begin(), m_captures.end(), window);
    if (it != m_captures.end())
        m_captures.erase(it);
}

bool TWindowManager::IsCapturing(const TWindow* window) const
{
    return std::find(m_captures.begin(), m_captures.end(), window) != m_captures.end();
}

void TWindowManager::OnWindowDestroyed(TWindow* window)
{
    if (m_scriptHost)
        m_scriptHost->OnWindowDestroyed(window);
    // Drops every reference the manager holds to the window; queued messages aimed at it fall back
    // to the default route.
    m_hovered = nullptr;
    if (m_focus == window)
        m_focus = nullptr;
    m_captures.remove(window);
    for (const std::unique_ptr<TMessage>& message : m_queue) {
        if (message->GetTarget() == window)
            message->SetTarget(nullptr);
    }
    // A retired window deleted by its retired parent leaves the list.
    for (std::unique_ptr<TWindow>& retired : m_deletions) {
        if (retired.get() == window)
            (void)retired.release();
    }
    for (TModalWindow* layer : m_modals) {
        if (layer->GetFocusWindow() == window)
            layer->SetFocusWindow(nullptr);
    }
}

void TWindowManager::ForgetLayer(TModalWindow* layer)
{
    // A layer destroyed while still on the stack is removed from it.
    auto it = std::find(m_modals.begin(), m_modals.end(), layer);
    if (it == m_modals.end())
        return;
    LogPrintf("TWindowManager: modal layer %s was destroyed in the modal stack", layer->GetIdText().CStr());
    const bool wasTop = it == m_modals.begin();
    m_modals.erase(it);
    if (m_root == layer)
        m_root = nullptr;
    for (std::unique_ptr<TModalWindow>& owned : m_ownedLayers) {
        if (owned.get() == layer)
            (void)owned.release();
    }
    m_ownedLayers.erase(std::remove(m_ownedLayers.begin(), m_ownedLayers.end(), nullptr), m_ownedLayers.end());
    // Only a lost top layer moves focus and the script stack to the new top.
    if (wasTop) {
        TModalWindow* top = GetTopModal();
        if (m_scriptHost)
            m_scriptHost->ResetWindowStack(top);
        if (top)
            SetFocusWindow(top);
    }
    Invalidate();
    m_poppedThisFrame = true;
}

// --- Retiring windows ------------------------------------------------------------------

void TWindowManager::DeleteLater(TWindow* window)
{
    // Null and already-retired windows are ignored, and the root is refused.
    if (!window || IsRetired(window))
        return;
    if (window == m_root) {
        LogPrintf("TWindowManager::DeleteLater: the root layer is never retired");
        return;
    }
    m_hovered = nullptr;

    // Modal layers inside the retired window are closed the way every layer
    // is: popped from the top down to the lowest of them.
    TModalWindow* lowest = nullptr;
    // rbegin is the bottom of the stack, so this finds the lowest layer inside the window. With
    // [C, B, A, root], where C and B lie inside, B is found, and C and then B are popped. Any
    // layer above the lowest one is popped as well, whether or not it lies inside.
    for (auto it = m_modals.rbegin(); it != m_modals.rend(); ++it) {
        if (IsWithin(*it, window)) {
            lowest = *it;
            break;
        }
    }
    if (lowest) {
        while (TModalWindow* top = GetTopModal()) {
            if (top == m_root)
                break;
            PopModal();
            if (top == lowest)
                break;
        }
    }
    // The window was itself a layer, and PopTopLayer has already retired it.
    if (IsRetired(window))
        return;  // popped and retired as a layer
    // Takes ownership of the raw pointer, so the window must not be owned elsewhere.
    // FlushDeletions unlinks it first if it is still linked.
    Retire(std::unique_ptr<TWindow>(window));
}

bool TWindowManager::IsRetired(const TWindow* window) const
{
    return std::any_of(m_deletions.begin(), m_deletions.end(),
                       [window](const std::unique_ptr<TWindow>& retired) { return retired.get() == window; });
}

void TWindowManager::Retire(std::unique_ptr<TWindow> window)
{
    m_hovered = nullptr;
    // Messages for the window or its descendants take the default route.
    for (const std::unique_ptr<TMessage>& message : m_queue) {
        // A null target is within nothing, so untargeted messages are left as they are.
        if (IsWithin(message->GetTarget(), window.get()))
            message->SetTarget(nullptr);
    }
    // Neither it nor its descendants receive captured pointer events any more.
    for (auto it = m_captures.begin(); it != m_captures.end();) {
        // Captures inside the subtree are dropped without an OnMouseLeave call.
        if (IsWithin(*it, window.get()))
            it = m_captures.erase(it);
        else
            ++it;
    }
    m_deletions.push_back(std::move(window));
}

void TWindowManager::FlushDeletions()
{
    if (m_deletions.empty())
        return;
    m_hovered = nullptr;
    // The loop checks for emptiness again each time, so entries added while deleting are also
    // flushed in this call.
    while (!m_deletions.empty()) {
        std::unique_ptr<TWindow> window = std::move(m_deletions.front());
        m_deletions.pop_front();
        if (!window)
            continue;  // deleted with its parent
        // One still linked is unlinked first, so that its parent does not
        // keep (and later delete) it.
        if (TWindow* parent = window->GetParent())
            parent->RemoveChild(window.get());
        // Deleting the window also deletes its children; those that were retired too are released
        // through OnWindowDestroyed.
        window.reset();
    }
    Invalidate();
}

// --- Messages ------------------------------------------------------------------------

void TWindowManager::PostMessage(std::unique_ptr<TMessage> message)
{
    if (message)
        m_queue.push_back(std::move(message));
}

void TWindowManager::ProcessMessages()
{
    // Messages posted during dispatch are appended and handled in the same loop.
    while (!m_queue.empty()) {
        std::unique_ptr<TMessage> message = std::move(m_queue.front());
        m_queue.pop_front();
        DispatchMessage(std::move(message));
    }
}

void TWindowManager::DispatchMessage(std::unique_ptr<TMessage> message)
{
    if (!message)
        return;
    if (message->GetType() == kQuitNow) {
        message.reset();
        m_host->PostQuit(0);
        return;
    }
    // A targeted message goes to its target, otherwise to the focus window, otherwise to the top
    // layer; with none of these, the message is dropped.
    if (TWindow* target = message->GetTarget()) {
        target->HandleMessage(std::move(message));
        return;
    }
    if (m_focus)
        m_focus->HandleMessage(std::move(message));
    else if (TModalWindow* top = GetTopModal())
        top->HandleMessage(std::move(message));
}

void TWindowManager::DeliverToScript(std::unique_ptr<TMessage> message, TLuaFunction* function)
{
    if (m_scriptHost)
        m_scriptHost->DeliverMessage(std::move(message), function);
}

// --- Events --------------------------------------------------------------------------

bool TWindowManager::HandleEvent(const TEvent& event)
{
    if (event.kind == kEventNone)
        return false;
    // Deletion runs here, before any window is entered, so no retired window receives the event.
    FlushDeletions();
    TModalWindow* top = GetTopModal();
    if (!top)
        return false;

    bool handled = false;
    switch (event.kind) {
    case kEventTick:
        // The second ProcessMessages handles messages posted while drawing.
        top->UpdateTasks(TTaskList::kModeNormal);
        ProcessMessages();
        DrawFrame();
        ProcessMessages();
        break;
    case kEventPaint:
        // A paint invalidates the whole screen, so the frame is not a partial one.
        Invalidate();
        ProcessMessages();
        DrawFrame();
        ProcessMessages();
        break;
    case kEventMouseDown:
    case kEventMouseButton:
    case kEventMouseUp:
    case kEventMouseMove:
    case kEventMouseHover:
        // While any window holds the capture, capturing windows receive all pointer events and no
        // hit test is made.
        handled = m_captures.empty() ? HandlePointerEvent(event) : ServeCaptures(event);
        ProcessMessages();
        break;
    case kEventMouseLeave: {
        const std::vector<TWindow*> captures(m_captures.begin(), m_captures.end());
        for (TWindow* window : captures) {
            // A handler that changed the top layer ends the loop.
            if (GetTopModal() != top)
                break;
            if (IsCapturing(window))
                window->OnMouseLeave();
        }
        ProcessMessages();
        break;
    }
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventChar: {
        // Keys go to the focus window, or to the top layer when nothing has focus.
        TWindow* receiver = m_focus ? m_focus : top;
        handled = receiver->DispatchEvent(event, false);
        ProcessMessages();
        break;
    }
    // Activation is ignored and reported as not handled.
    case kEventActivate:
        break;
    default:
        ProcessMessages();
        // The top layer is read again, because ProcessMessages may have changed it.
        if (TModalWindow* layer = GetTopModal())
            handled = layer->DispatchEvent(event, false);
        break;
    }
    return handled;
}

bool TWindowManager::HandlePointerEvent(const TEvent& event)
{
    TModalWindow* top = GetTopModal();
    const TWindowPoint screen{event.x, event.y};
    // GetDeepestAt with unlimited depth returns at least the top layer itself (GetChildAt falls
    // back to the window asked), so the hit is never null here.
    TWindow* hit = top->GetDeepestAt(top->ScreenToLocal(screen), -1);
    m_hovered = hit;
    return hit->DispatchEvent(AtPoint(event, hit->ScreenToLocal(screen)), false);
}

bool TWindowManager::ServeCaptures(const TEvent& event)
{
    TModalWindow* top = GetTopModal();
    const TWindowPoint screen{event.x, event.y};
    bool handled = false;
    // Handlers may add and remove captures and retire windows: the list is
    // served from a copy, and only windows still listed are served.
    const std::vector<TWindow*> captures(m_captures.begin(), m_captures.end());
    for (TWindow* window : captures) {
        if (GetTopModal() != top)
            break;
        if (!IsCapturing(window))
            continue;
        // A pointer outside the window first gets OnMouseLeave; a window that keeps the capture
        // still receives the event.
        if (!Contains(window->GetScreenRect(), screen)) {
            window->OnMouseLeave();
            if (!IsCapturing(window))
                continue;
        }
        // DispatchEvent comes before the OR, so every capturing window is served even after one
        // has handled the event.
        handled = window->DispatchEvent(AtPoint(event, window->ScreenToLocal(screen)), false) || handled;
    }
    return handled;
}

// --- Frames --------------------------------------------------------------------------

uint32_t TWindowManager::FrameInterval()
{
    // The slower background pace applies only when the host is in the background and does not keep
    // the frame pace there.
    return (m_host->IsForeground() || m_host->KeepsFramePaceInBackground()) ? kFrameInterval : kBackgroundFrameInterval;
}

uint32_t TWindowManager::GetDelay(uint32_t everyPassDelay)
{
    TModalWindow* top = GetTopModal();
    if (!top)
        return TTask::kNotDue;  // events are ignored until there is a layer
    uint32_t delay = top->GetTaskList().GetDelay(everyPassDelay);
    if (m_invalidated && !IsDrawingSuspended() && m_renderer) {
        // Wrap-safe: the difference of two unsigned times is the time between them.
        const uint32_t elapsed = m_host->GetTimer() - m_lastFrameTime;
        const uint32_t interval = FrameInterval();
        // A frame the display was not ready for is tried again on every pass.
        const uint32_t frame = elapsed < interval ? interval - elapsed : (m_frameDeferred ? everyPassDelay : 0);
        delay = std::min(delay, frame);
    }
    return delay;
}

void TWindowManager::DrawFrame()
{
    m_poppedThisFrame = false;
    m_frameDeferred = false;
    if (IsDrawingSuspended() || !m_invalidated)
        return;
    // The invalidation is kept, so GetDelay retries on every pass.
    if (!m_host->IsFullScreen() && !m_host->IsDisplayReady()) {
        m_frameDeferred = true;
        return;
    }

    // Wrap-safe: the difference of two unsigned times is the time between them.
    const uint32_t interval = FrameInterval();
    const uint32_t now = m_host->GetTimer();
    // Too early: the frame is skipped and the invalidation kept for a later tick.
    if (now - m_lastFrameTime < interval)
        return;
    m_lastFrameTime = now;

    // Clears the per-frame mark everywhere and so refreshes every layer's
    // cover set: not again while nothing it reads has changed since.
    if (!m_modals.empty() && (!m_marksCleared || *m_marksCleared != TWindow::GetTreeRevision())) {
        m_modals.back()->ClearFrameMarks();
        m_marksCleared = TWindow::GetTreeRevision();
    }
    if (!GetTopModal())
        return;

    m_host->GetFrameTasks().Update(TTaskList::kModeDrawing);
    if (TModalWindow* top = GetTopModal())
        top->UpdateTasks(TTaskList::kModeDrawing);

    // BeginDraw failing leaves the invalidation in place for the next tick.
    if (!m_renderer || !m_renderer->BeginDraw())
        return;  // still invalidated: the next tick tries again
    // The state is read and reset before drawing, so anything invalidated while drawing carries
    // over to the next frame.
    const bool whole = m_wholeInvalidated;
    const TRect part = m_invalidRect;
    m_invalidated = false;
    m_wholeInvalidated = false;
    m_invalidRect = TRect();
    // Only a part invalidated (a window's own rectangle: each window draws
    // only inside it), and the last frame kept: the windows over that part
    // are drawn there, and nothing else is looked at.
    if (!whole && m_renderer->BeginPartialFrame()) {
        m_renderer->EndPartialFrame(DrawWindowsInside(part));
        m_renderer->EndFrame();
        return;
    }
    // Recorded whole, drawn where the draws differ from the last frame's:
    // whatever was invalidated, only what changed is drawn.
    if (m_renderer->BeginRecordedFrame()) {
        DrawWindows();
        TRect changed;
        if (m_renderer->EndRecordedFrame(changed)) {
            m_renderer->LimitFrame(changed);
            m_renderer->EndFrame();
            return;
        }
        // The frame could not be recorded: drawn again, whole (unless a
        // window closed a layer while drawing, which ends the frame anyway).
        if (!m_poppedThisFrame) {
            DrawWindows();
        }
        m_renderer->EndFrame();
        return;
    }
    // Fallback without frame support: draws the whole screen, or only inside the invalid part and
    // limits the frame to it.
    if (whole)
        DrawWindows();
    else
        m_renderer->LimitFrame(DrawWindowsInside(part));
    m_renderer->EndFrame();
}

TRect TWindowManager::DrawWindowsInside(const TRect& part)
{
    // Only the windows that overlap the part are drawn, and only inside it:
    // each window clips itself to what its parent's clip leaves.
    TRect clip;
    // The part is clipped to the renderer's current clip; an empty result draws nothing and
    // returns an empty rect.
    clip.Intersect(m_renderer->GetClipRect(), part);
    if (clip.left >= clip.right || clip.top >= clip.bottom)
        return TRect();
    m_renderer->PushClipRect(clip);
    DrawWindows();
    m_renderer->PopClipRect();
    return clip;
}

void TWindowManager::InvalidateRect(const TRect& rect)
{
    // Empty rectangles are ignored. Once the whole screen is invalidated, parts add nothing.
    // Example: (0,0,10,10) then (5,5,20,20) gives the union (0,0,20,20).
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    if (!m_invalidated) {
        m_invalidated = true;
        m_wholeInvalidated = false;
        m_invalidRect = rect;
    } else if (!m_wholeInvalidated) {
        m_invalidRect.Union(m_invalidRect, rect);
    }
}

void TWindowManager::DrawWindows()
{
    if (m_poppedThisFrame || m_modals.empty() || !m_host->IsDisplayUsable())
        return;
    if (m_topModalOnly) {
        // Only the top layer is drawn, and nothing beneath it.
        GetTopModal()->DrawWindow();
        return;
    }
    // Layers below the topmost one that covers the whole screen are hidden.
    const std::vector<TModalWindow*> layers(m_modals.begin(), m_modals.end());  // top first
    size_t start = layers.size() - 1;
    for (size_t i = 0; i < layers.size(); ++i) {
        const TModalWindow* layer = layers[i];
        // A cover layer counts only when a root exists and the layer is exactly the root's size.
        if ((layer->GetFlags() & kWindowFullCover) && m_root && layer->GetWidth() == m_root->GetWidth() &&
            layer->GetHeight() == m_root->GetHeight()) {
            start = i;
            break;
        }
    }
    // Draws from the covering layer (or the bottom) up to the top, so upper layers paint over
    // lower ones. With [top, cover, root], the cover layer is drawn and then the top.
    for (size_t i = start + 1; i-- > 0;) {
        // The display is checked again before each layer, since a layer's drawing may make it
        // unusable.
        if (!m_host->IsDisplayUsable())
            return;
        layers[i]->DrawWindow();
        if (m_poppedThisFrame)
            return;  // a window closed a layer while drawing
    }
}
