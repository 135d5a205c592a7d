// TWindow: the base of everything on screen. Windows form one tree owned by
// the window manager: each window owns its children, keeps its rectangle in
// its parent's coordinates, a name that scripts find it by, flag bits and a
// process-unique id. Input events reach a window through DispatchEvent and
// climb to its parent (or fall through to a sibling underneath) when it does
// not handle them; messages climb the same way up to the window's modal layer.
//
// Ownership: a parent owns its children. AddChild hands the child over when it
// succeeds (on false the caller still owns it); RemoveChild hands it back to
// the caller, who attaches it elsewhere or retires it with
// TWindowManager::DeleteLater. Windows are never deleted while they may be on
// the call stack.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "framework/event.h"
#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "framework/task.h"
#include "ui/message.h"

class TModalWindow;
class TStyleLookup;
class TWindow;
class TWindowAnim;

// A point in some window's coordinates.
struct TWindowPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Flag bits of a window.
enum : uint32_t {
    kWindowModalRoot = 0x1,    // root of a modal layer: bubbling and layer drawing stop here
    kWindowTakesFocus = 0x2,   // a click inside makes this window the focus window
    kWindowPlainMark = 0x4,    // set by some constructors; nothing tests it
    kWindowGroupStart = 0x8,   // first radio button of a group among its siblings
    kWindowVisible = 0x100,    // drawn and hit
    kWindowFrameMark = 0x400,  // per-frame mark, cleared at every drawn frame
    kWindowFullCover = 0x800,  // covers its whole modal layer
};

// Makes a new window of a class that scripts create by type name. Its address
// is that class's identity.
using TWindowCreator = std::unique_ptr<TWindow> (*)();

// Calls a creator; null for a null creator.
std::unique_ptr<TWindow> ResolveCreator(TWindowCreator creator);

// The visitor of every walk over a window's children. Visit returns false to
// stop the walk.
class TWindowSpider {
public:
    virtual ~TWindowSpider() = default;
    virtual bool Visit(TWindow* window) = 0;
};

// Masks the flags (through SetFlags) of each visited window and, with
// recursion, of its whole subtree.
class TWindowClearFlags : public TWindowSpider {
public:
    TWindowClearFlags(uint32_t mask, bool recurse) : m_mask(mask), m_recurse(recurse) { }
    bool Visit(TWindow* window) override;

private:
    uint32_t m_mask;
    bool m_recurse;
};

class TWindow {
public:
    TWindow();

    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // The creator of the type "Window" and the class identity of TWindow.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    // --- The virtual operations, in slot order ---
    virtual const char* GetClassName() const;
    // True for the identity of this class and of each of its bases.
    virtual bool IsKindOf(TClassId id) const;
    virtual ~TWindow();
    // Called when the window is attached with notification or pushed as a
    // modal layer; false refuses the attachment.
    virtual bool OnAttach();
    virtual bool Reserved4();
    // Reads "name", then places the window.
    virtual void Init(const TStyleLookup& style);
    // After the children exist: "fit" to the children, then places again.
    virtual void PostInit(const TStyleLookup& style);
    virtual void Draw();
    // Called after the children were drawn.
    virtual void PostDraw();
    // Inserts the child at the front (the top) unless it is already a child;
    // with notify, the child's OnAttach may refuse. True when attached.
    virtual bool AddChild(TWindow* child, bool notify);
    // Unlinks the child; the caller owns it again.
    virtual void RemoveChild(TWindow* child);
    // Called on every descendant of a modal layer that is popped.
    virtual void OnModalPopped();
    virtual void SetScroll(float position, int32_t reserved);
    // True when the window handled the message (the message is not kept).
    virtual bool OnMessage(TMessage& message);
    // Each tick of the window's animation task; false ends the task.
    virtual bool OnTimer();
    // Input handlers: true when handled; points in the window's coordinates.
    virtual bool OnMouseDown(const TWindowPoint& point);
    virtual bool OnMouseButton(const TWindowPoint& point, int32_t code);
    virtual bool OnMouseUp(const TWindowPoint& point);
    virtual bool OnMouseMove(const TWindowPoint& point);
    // The pointer left the window while it held the capture, or capture ended.
    virtual bool OnMouseLeave();
    virtual bool Reserved20();
    virtual bool OnChar(uint8_t character);
    virtual bool OnKeyDown(uint8_t key, int32_t modifiers);
    virtual bool OnKeyUp(uint8_t key);
    virtual bool OnMouseHover(const TWindowPoint& point);
    // The window has just become the focus window.
    virtual void OnFocus(TWindow* previous);
    virtual void Reserved26(int32_t value);

    // --- Geometry (rectangle in the parent's coordinates, right and bottom exclusive) ---
    int32_t GetWidth() const { return m_rect.right - m_rect.left; }
    int32_t GetHeight() const { return m_rect.bottom - m_rect.top; }
    const TRect& GetRect() const { return m_rect; }
    void SetPosition(int32_t x, int32_t y);
    void SetSize(int32_t width, int32_t height);
    TRect GetClientRect() const { return TRect(0, 0, GetWidth(), GetHeight()); }
    TRect GetScreenRect() const;
    TWindowPoint LocalToParent(TWindowPoint point) const;
    TWindowPoint ParentToLocal(TWindowPoint point) const;
    TWindowPoint LocalToScreen(TWindowPoint point) const;
    TWindowPoint ScreenToLocal(TWindowPoint point) const;
    // Marks what the window shows for the next frame: its rectangle on the
    // screen (everything it and its children draw lies inside it). A window
    // in no modal layer marks the whole screen.
    void InvalidateArea();
    // Marks only that part of the window (pixels from its top left, within
    // the window); the whole screen for a window in no modal layer.
    void InvalidateArea(const TRect& part);

    // --- Tree ---
    TWindow* GetParent() const { return m_parent; }
    // Stores the parent link only; returns the previous one.
    TWindow* SetParent(TWindow* parent);
    // AddChild with an owned window: the parent's raw pointer on success;
    // a refused child is deleted and null returned.
    template <class T> T* AttachChild(std::unique_ptr<T> child, bool notify);
    // The children, front (topmost) first.
    std::vector<TWindow*> GetChildren() const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    // This window when its own name matches, else the first match among the
    // children front to back, up to `depth` levels down (-1: unlimited).
    TWindow* FindChild(const TSharedString& name, int depth);
    // Offers each direct child to the spider, front to back or back to front,
    // until Visit returns false. A visitor may remove or retire any child;
    // children that left the list during the walk are not visited.
    void ForEachChild(TWindowSpider& spider, bool backToFront);
    // Moves the window in its parent's list: 0 to the back, 1 to the front,
    // 2 one step forward, 3 one step back, any other mode directly above
    // `sibling` (at the back when there is no such sibling).
    void SetZOrder(int mode, TWindow* sibling);
    void MoveAbove(TWindow* sibling) { SetZOrder(4, sibling); }
    // Moves the window directly behind `sibling` (drawn just below it), or to
    // the back when there is no such sibling.
    void MoveBehind(TWindow* sibling);
    // Removes every child and retires it (TWindowManager::DeleteLater).
    void DeleteChildren();
    // Grows the window to the largest right and bottom among its children.
    void FitToChildren();
    // The nearest proper ancestor with kWindowModalRoot when it is a modal
    // window, else null.
    TModalWindow* GetModalParent() const;
    // Clears the per-frame mark on the window and on every window below it,
    // leaving every layer's cover set and mark as a TWindowClearFlags walk
    // (SetFlags on each window, parents first) leaves them.
    void ClearFrameMarks();
    // Changes whenever a window's flags or size, a child list or a layer's
    // cover set changes: while it stays, ClearFrameMarks would change
    // nothing it did last time.
    static uint64_t GetTreeRevision();
    static void NoteTreeChange();
    // Visible up to its modal layer, and that layer is visible.
    bool IsVisibleOnScreen() const;
    // The first child from `start` (the front when null) towards the back that
    // is visible and contains the point (in this window's coordinates); this
    // window when there is none.
    TWindow* GetChildAt(TWindowPoint point, TWindow* start = nullptr);
    // The deepest window at the point, `depth` levels down (-1: unlimited);
    // null for depth 0.
    TWindow* GetDeepestAt(TWindowPoint point, int depth);

    // --- Flags, names, ids ---
    uint32_t GetFlags() const { return m_flags; }
    // Changes bits 8 to 15 only; the others keep bits 0 to 7, bits 16 to 31
    // become 0.
    void SetFlags(uint32_t value);
    void SetName(const TSharedString& name) { m_name = name; }
    TSharedString GetName() const { return m_name; }
    int32_t GetId() const { return m_id; }
    // The id as "%8x": the handle scripts use for windows and modal layers.
    TSharedString GetIdText() const;

    // --- Events, messages, drawing ---
    // Delivers an input event whose point is in this window's coordinates.
    // True when some window handled it.
    bool DispatchEvent(const TEvent& event, bool focusDone);
    // Offers the message to this window and its ancestors up to the modal
    // layer, then to the layer's focus child, last to the script host.
    void HandleMessage(std::unique_ptr<TMessage> message);
    // Draws the window and its subtree (not the modal layers inside it);
    // false when the window is hidden.
    bool DrawWindow();

    // --- Placement ---
    // Position and size from "x", "y", "w", "h" and "align"; only what is
    // still 0 is filled in.
    void ApplyPlacement(const TStyleLookup& style);

    // --- Animation ---
    // The window's animation task, made on first use on its modal layer's
    // task list and clock; null outside a modal layer.
    TWindowAnim* GetWindowAnim();
    void StartAnim(int32_t delay, bool repeat, bool restartFromNow, bool catchUp);
    void DetachWindowAnim();

protected:
    // Sets or clears flag bits directly, without the SetFlags rules (the
    // constructors' bits 0 to 7).
    void SetFlagBits(uint32_t bits, bool on);

private:
    friend class TWindowAnim;

    using ChildList = std::list<std::unique_ptr<TWindow>>;

    ChildList::iterator FindInList(const TWindow* child);
    std::vector<TWindow*> SnapshotChildren(bool backToFront) const;
    // Calls visit(child) for each child, front to back or back to front,
    // until it returns false. The walk runs over a copy of the list: a
    // visitor may remove or retire any child (a child that left the list is
    // skipped).
    template <typename Visit> void WalkChildren(bool backToFront, Visit&& visit);
    // Reports to the modal parent whether the window covers it.
    void ReportCover(bool againstRoot);
    // ClearFrameMarks, below `modal`, the window's modal parent.
    void ClearFrameMark(TModalWindow* modal);

    TWindow* m_parent = nullptr;
    ChildList m_children;  // front: the topmost child
    TRect m_rect;
    TSharedString m_name;
    uint32_t m_flags = kWindowVisible;
    int32_t m_id;
    TWindowAnim* m_anim = nullptr;  // owned by the modal layer's task list
};

template <class T> T* TWindow::AttachChild(std::unique_ptr<T> child, bool notify)
{
    if (!child || !AddChild(child.get(), notify))
        return nullptr;
    return child.release();
}

// The animation task of one window, on its modal layer's task list: each tick
// calls the window's OnTimer.
class TWindowAnim : public TAnimTask {
public:
    TWindowAnim(TWindow* window, TClock* clock);
    ~TWindowAnim() override;

    bool OnTick() override;
    TWindow* GetWindow() const { return m_window; }

private:
    friend class TWindow;
    TWindow* m_window;
};
