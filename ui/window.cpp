/*
 * Keeps a tree of windows in which each window owns its children through a list of unique
 * pointers, with the front entry topmost: AddChild puts new children there, hit-testing scans from
 * the front and drawing walks from the back. A global revision counter is bumped by changes to
 * flags, sizes, child lists and cover sets, so readers of GetTreeRevision can tell whether the
 * tree changed. Windows flagged kWindowModalRoot end the upward climbs of events and messages.
 * When such a window is a TModalWindow layer, it keeps the set of descendants that fully cover it,
 * fed by ReportCover, RemoveChild and ClearFrameMark. A window's animation task is owned by its
 * layer's task list and linked back to the window; whichever side goes first clears the other's
 * pointer.
 */
#include "ui/window.h"

#include <algorithm>
#include <iterator>

#include "ui/modal_window.h"
#include "ui/screen.h"
#include "ui/style_lookup.h"
#include "ui/window_manager.h"
#include "ui/window_renderer.h"

namespace {

// Every window construction takes the next id; ids are never reused.
int32_t g_nextWindowId = 0;

// Counts the changes of the window trees: flags, sizes, child lists and
// layers' cover sets.
uint64_t g_treeRevision = 0;

// Half-open test: the right and bottom edges are outside, so a rect from left 0 to right 10 holds
// x 9 but not x 10, and adjacent siblings never both claim one pixel.
bool Contains(const TRect& rect, TWindowPoint point)
{
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

// These are the kinds whose x and y are window coordinates; DispatchEvent converts them on the way
// to the parent, while the other kinds climb with their coordinates untouched.
bool IsPointerKind(int32_t kind)
{
    return kind == kEventMouseDown || kind == kEventMouseButton || kind == kEventMouseUp || kind == kEventMouseMove ||
           kind == kEventMouseHover;
}

// The copies of the child lists being walked, one run per walk in
// progress, the innermost last. Every frame walks the whole tree; with the
// copies kept here the walks allocate nothing once the stack has grown.
std::vector<TWindow*>& WalkStack()
{
    // Each thread has its own stack, so walks on different threads never share entries.
    thread_local std::vector<TWindow*> stack;
    return stack;
}

// Asks for a full redraw; does nothing when no window manager exists.
void InvalidateScreen()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

// Removes each child and retires it.
class ChildrenDelete : public TWindowSpider {
public:
    explicit ChildrenDelete(TWindow* parent) : m_parent(parent) { }
    // RemoveChild releases the list's unique pointer first, so the child ends up owned only by the
    // manager's deferred deletion or by the delete below. The walk reads a copied list, so erasing
    // from m_children here does not disturb it; returning true visits every child.
    bool Visit(TWindow* child) override
    {
        m_parent->RemoveChild(child);
        if (TWindowManager* manager = GetWindowManager())
            manager->DeleteLater(child);
        else
            delete child;  // without a manager no event is on the call stack
        return true;
    }

private:
    TWindow* m_parent;
};

// The largest right and bottom edge among the children, starting from a size.
class GetLargest : public TWindowSpider {
public:
    // Starting from the window's own size means FitToChildren only grows it. Child rects are in
    // the parent's coordinates, so their right and bottom edges are extents from its origin: a
    // 100x50 window with a child reaching right 120, bottom 40 becomes 120x50.
    GetLargest(int32_t width, int32_t height) : width(width), height(height) { }
    bool Visit(TWindow* child) override
    {
        width = std::max(width, child->GetRect().right);
        height = std::max(height, child->GetRect().bottom);
        return true;
    }
    int32_t width;
    int32_t height;
};

// A window leaving its modal layer takes its covering descendants along:
// each of them leaves the layer's cover set. Nested layers answer for their
// own descendants.
void UncoverSubtree(TModalWindow* modal, TWindow* window)
{
    // Reads a snapshot of the children, so UpdateCover calls cannot disturb the loop.
    for (TWindow* child : window->GetChildren()) {
        if (modal->IsCoveredBy(child))
            modal->UpdateCover(child, false);
        if (!(child->GetFlags() & kWindowModalRoot))
            UncoverSubtree(modal, child);
    }
}

}  // namespace

// An empty creator yields null rather than being called.
std::unique_ptr<TWindow> ResolveCreator(TWindowCreator creator)
{
    return creator ? creator() : nullptr;
}

// Mask bits that are cleared drop those flags; SetFlags only takes the 0xFF00 byte from its
// argument, so the low byte survives whatever the mask holds. With m_recurse the same spider is
// reused for each child, reaching the whole subtree.
bool TWindowClearFlags::Visit(TWindow* window)
{
    window->SetFlags(window->GetFlags() & m_mask);
    if (m_recurse)
        window->ForEachChild(*this, false);
    return true;
}

// --- Construction and identity -------------------------------------------------

TWindow::TWindow() : m_id(g_nextWindowId++)
{
}

// The order matters: the animation task is unlinked first so a later tick cannot call OnTimer on
// this dying window, and the parent's list gives up its pointer before the children are destroyed.
TWindow::~TWindow()
{
    ++g_treeRevision;
    if (m_anim) {
        m_anim->m_window = nullptr;
        m_anim = nullptr;
    }
    TWindowManager* manager = GetWindowManager();
    if (manager)
        manager->Invalidate();
    // A window deleted while its parent still lists it leaves the list, so
    // that the parent never deletes it a second time.
    if (m_parent)
        m_parent->RemoveChild(this);
    if (TModalWindow* modal = GetModalParent())
        modal->UpdateCover(this, false);
    // The children die with their parent, front to back. They are unlinked
    // first: this window is no longer a whole window for them to report to.
    while (!m_children.empty()) {
        std::unique_ptr<TWindow> child = std::move(m_children.front());
        m_children.pop_front();
        if (child)
            child->m_parent = nullptr;
    }
    // The manager hears of the window last, after its whole subtree is gone.
    if (manager)
        manager->OnWindowDestroyed(this);
}

// Besides creating a plain window, this function's address serves as the class id.
std::unique_ptr<TWindow> TWindow::Create()
{
    return std::make_unique<TWindow>();
}

// The address of Create is distinct per function, so it works as a type tag without any registry.
TClassId TWindow::GetClassId()
{
    return reinterpret_cast<TClassId>(&TWindow::Create);
}

const char* TWindow::GetClassName() const
{
    return "TWindow";
}

// Exact comparison: this implementation matches only TWindow's own id.
bool TWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId();
}

// --- Default operations ----------------------------------------------------------

bool TWindow::OnAttach()
{
    return true;
}

bool TWindow::Reserved4()
{
    return false;
}

void TWindow::Init(const TStyleLookup& style)
{
    // An absent "name" gives an empty name, which FindChild can still match.
    m_name = style.GetString("name", TSharedString());
    ApplyPlacement(style);
}

void TWindow::PostInit(const TStyleLookup& style)
{
    // Fitting happens before placement so that the placement is applied to the fitted size.
    if (style.GetBool("fit", false))
        FitToChildren();
    ApplyPlacement(style);
}

void TWindow::Draw()
{
}

void TWindow::PostDraw()
{
}

bool TWindow::AddChild(TWindow* child, bool notify)
{
    // Null, the window itself, or any ancestor is refused: adding an ancestor would make the tree
    // a cycle.
    if (!child || child == this)
        return false;
    // A window cannot become a child of its own descendant.
    for (const TWindow* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor == child)
            return false;
    }
    // A child already in this list keeps its place in the z-order and is not added twice, though
    // OnAttach is still called when `notify` is set.
    if (FindInList(child) == m_children.end()) {
        // A window has one parent: one that still lists it lets it go first.
        if (child->m_parent && child->m_parent != this)
            child->m_parent->RemoveChild(child);
        // The list takes ownership here; the front is topmost, first for GetChildAt and last to
        // draw.
        m_children.emplace_front(child);
        child->m_parent = this;
        ++g_treeRevision;
    }
    if (notify && !child->OnAttach()) {
        child->m_parent = nullptr;
        auto it = FindInList(child);
        if (it != m_children.end()) {
            it->release();  // the caller owns the refused child
            m_children.erase(it);
        }
        // The size is unchanged, so no revision is bumped; the call invalidates the screen, and
        // with m_parent cleared ReportCover finds no layer to tell.
        child->SetSize(child->GetWidth(), child->GetHeight());
        return false;
    }
    return true;
}

void TWindow::RemoveChild(TWindow* child)
{
    if (!child)
        return;
    // The revision is bumped even for a child that turns out not to be ours.
    ++g_treeRevision;
    auto it = FindInList(child);
    const bool listed = it != m_children.end();
    if (listed) {
        InvalidateScreen();
        it->release();  // the caller owns the child again
        m_children.erase(it);
    } else if (child->m_parent != this) {
        return;  // somebody else's child
    }
    // This must run before m_parent is cleared, since GetModalParent climbs from it. A child that
    // is itself a modal root answers for its own subtree, so only its own entry is removed.
    if (TModalWindow* modal = child->GetModalParent()) {
        modal->UpdateCover(child, false);
        if (!(child->m_flags & kWindowModalRoot))
            UncoverSubtree(modal, child);
    }
    child->m_parent = nullptr;
}

void TWindow::OnModalPopped()
{
}

void TWindow::SetScroll(float, int32_t)
{
}

bool TWindow::OnMessage(TMessage&)
{
    return false;
}

bool TWindow::OnTimer()
{
    return false;
}

bool TWindow::OnMouseDown(const TWindowPoint&)
{
    return false;
}

bool TWindow::OnMouseButton(const TWindowPoint&, int32_t)
{
    return false;
}

bool TWindow::OnMouseUp(const TWindowPoint&)
{
    return false;
}

bool TWindow::OnMouseMove(const TWindowPoint&)
{
    return false;
}

bool TWindow::OnMouseLeave()
{
    return false;
}

bool TWindow::Reserved20()
{
    return false;
}

bool TWindow::OnChar(uint8_t)
{
    return false;
}

bool TWindow::OnKeyDown(uint8_t, int32_t)
{
    return false;
}

bool TWindow::OnKeyUp(uint8_t)
{
    return false;
}

bool TWindow::OnMouseHover(const TWindowPoint&)
{
    return false;
}

void TWindow::OnFocus(TWindow*)
{
}

void TWindow::Reserved26(int32_t)
{
}

// --- Geometry --------------------------------------------------------------------

void TWindow::SetPosition(int32_t x, int32_t y)
{
    // Only the origin moves; the rect stays in parent coordinates and keeps its size. Position
    // does not enter the cover test, so no cover is reported.
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    m_rect = TRect(x, y, x + width, y + height);
    InvalidateScreen();
}

void TWindow::SetSize(int32_t width, int32_t height)
{
    if (width != GetWidth() || height != GetHeight())
        ++g_treeRevision;
    m_rect.right = m_rect.left + width;
    m_rect.bottom = m_rect.top + height;
    InvalidateScreen();
    // Compared against the root window, not the layer, so a size change is judged against the
    // whole screen.
    ReportCover(true);
}

TRect TWindow::GetScreenRect() const
{
    TRect rect = m_rect;
    // Adds each ancestor's top-left offset: a child at (5,5,15,15) inside a parent at left 100,
    // top 20, whose own parent sits at 0,0, gives (105,25,115,35).
    for (const TWindow* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        rect.left += ancestor->m_rect.left;
        rect.top += ancestor->m_rect.top;
        rect.right += ancestor->m_rect.left;
        rect.bottom += ancestor->m_rect.top;
    }
    return rect;
}

void TWindow::InvalidateArea()
{
    InvalidateArea(GetClientRect());
}

void TWindow::InvalidateArea(const TRect& part)
{
    TWindowManager* manager = GetWindowManager();
    if (!manager)
        return;
    // A window outside any modal layer cannot be located by the manager, so the whole screen is
    // invalidated.
    if (!(m_flags & kWindowModalRoot) && !GetModalParent()) {
        manager->Invalidate();
        return;
    }
    const TRect screen = GetScreenRect();
    TRect inside;
    // The part is clipped to the client rect in local coordinates, then shifted to the screen:
    // with the window at screen left 100, top 20, a part (0,0,10,10) becomes (100,20,110,30).
    inside.Intersect(GetClientRect(), part);
    manager->InvalidateRect(TRect(screen.left + inside.left, screen.top + inside.top, screen.left + inside.right,
                                  screen.top + inside.bottom));
}

TWindowPoint TWindow::LocalToParent(TWindowPoint point) const
{
    return TWindowPoint{point.x + m_rect.left, point.y + m_rect.top};
}

TWindowPoint TWindow::ParentToLocal(TWindowPoint point) const
{
    return TWindowPoint{point.x - m_rect.left, point.y - m_rect.top};
}

TWindowPoint TWindow::LocalToScreen(TWindowPoint point) const
{
    const TRect screen = GetScreenRect();
    return TWindowPoint{point.x + screen.left, point.y + screen.top};
}

TWindowPoint TWindow::ScreenToLocal(TWindowPoint point) const
{
    const TRect screen = GetScreenRect();
    return TWindowPoint{point.x - screen.left, point.y - screen.top};
}

// --- Tree ------------------------------------------------------------------------

TWindow* TWindow::SetParent(TWindow* parent)
{
    // Only the pointer changes; neither parent's child list is touched, so keeping the list and
    // m_parent consistent is left to the caller.
    TWindow* previous = m_parent;
    m_parent = parent;
    ++g_treeRevision;
    return previous;
}

TWindow::ChildList::iterator TWindow::FindInList(const TWindow* child)
{
    // Linear search by pointer identity; end() when the window is not listed.
    return std::find_if(m_children.begin(), m_children.end(),
                        [child](const std::unique_ptr<TWindow>& entry) { return entry.get() == child; });
}

std::vector<TWindow*> TWindow::GetChildren() const
{
    return SnapshotChildren(false);
}

std::vector<TWindow*> TWindow::SnapshotChildren(bool backToFront) const
{
    // Raw pointers, front (topmost) first unless reversed; the list keeps ownership.
    std::vector<TWindow*> children;
    children.reserve(m_children.size());
    for (const std::unique_ptr<TWindow>& child : m_children)
        children.push_back(child.get());
    if (backToFront)
        std::reverse(children.begin(), children.end());
    return children;
}

TWindow* TWindow::FindChild(const TSharedString& name, int depth)
{
    // The window itself is tested first. A depth of 0 checks only this window, 1 adds its
    // children, and a negative depth never reaches 0, so the search is unlimited.
    if (m_name == name)
        return this;
    if (depth == 0)
        return nullptr;
    for (const std::unique_ptr<TWindow>& child : m_children) {
        if (TWindow* found = child->FindChild(name, depth - 1))
            return found;
    }
    return nullptr;
}

template <typename Visit> void TWindow::WalkChildren(bool backToFront, Visit&& visit)
{
    // Windows are retired, never deleted, during a walk, so every copied
    // pointer stays valid; one that left this list is skipped. A nested walk
    // may grow the stack: the copy is read by index.
    std::vector<TWindow*>& stack = WalkStack();
    // Entries from index `base` belong to this walk; walks already in progress keep the entries
    // below it.
    const size_t base = stack.size();
    for (const std::unique_ptr<TWindow>& child : m_children)
        stack.push_back(child.get());
    // Entries a nested walk pushes lie beyond `end` and are not visited by this loop.
    const size_t end = stack.size();
    if (backToFront)
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(base), stack.end());
    // Pops this walk's run on every exit, including the early return when `visit` answers false.
    struct Release {
        std::vector<TWindow*>& stack;
        size_t base;
        ~Release() { stack.resize(base); }
    } release{stack, base};
    for (size_t i = base; i < end; ++i) {
        TWindow* child = stack[i];
        if (child->m_parent == this && !visit(child))
            return;
    }
}

void TWindow::ForEachChild(TWindowSpider& spider, bool backToFront)
{
    // A spider returning false stops the walk.
    WalkChildren(backToFront, [&spider](TWindow* child) { return spider.Visit(child); });
}

void TWindow::SetZOrder(int mode, TWindow* sibling)
{
    if (!m_parent)
        return;
    ChildList& list = m_parent->m_children;
    auto self = m_parent->FindInList(this);
    if (self == list.end())
        return;
    ++g_treeRevision;
    // Modes: 0 sends the window to the back, 1 to the front, 2 one step toward the front, 3 one
    // step toward the back; any other mode places it directly before `sibling`. The revision is
    // bumped even when nothing moves, as with mode 2 at the front.
    switch (mode) {
    case 0:
        list.splice(list.end(), list, self);
        InvalidateScreen();
        return;
    case 1:
        list.splice(list.begin(), list, self);
        InvalidateScreen();
        return;
    case 2:
        if (self != list.begin()) {
            list.splice(std::prev(self), list, self);
            InvalidateScreen();
        }
        return;
    case 3: {
        auto next = std::next(self);
        if (next != list.end()) {
            // Moving the next sibling in front of this window is the same as moving this window
            // one step back.
            list.splice(self, list, next);
            InvalidateScreen();
        }
        return;
    }
    default: {
        auto target = list.end();
        if (sibling && sibling != this)
            target = m_parent->FindInList(sibling);
        if (target != list.end()) {
            list.splice(target, list, self);  // directly before: drawn just above it
            InvalidateScreen();
        } else {
            // A missing or foreign sibling sends the window to the back, without an invalidation.
            list.splice(list.end(), list, self);
        }
        return;
    }
    }
}

void TWindow::MoveBehind(TWindow* sibling)
{
    if (!m_parent)
        return;
    ChildList& list = m_parent->m_children;
    auto self = m_parent->FindInList(this);
    if (self == list.end())
        return;
    auto target = list.end();
    if (sibling && sibling != this)
        target = m_parent->FindInList(sibling);
    // An absent or unlisted sibling sends the window to the back of the list.
    if (target == list.end())
        list.splice(list.end(), list, self);
    else
        list.splice(std::next(target), list, self);  // directly after: drawn just below it
    InvalidateScreen();
}

void TWindow::DeleteChildren()
{
    // Each child leaves this window; a manager retires it later, otherwise it is deleted at once.
    ChildrenDelete spider(this);
    ForEachChild(spider, false);
}

void TWindow::FitToChildren()
{
    GetLargest largest(GetWidth(), GetHeight());
    ForEachChild(largest, false);
    SetSize(largest.width, largest.height);
}

TModalWindow* TWindow::GetModalParent() const
{
    // Only ancestors are checked. The search stops at the nearest modal root, so a root that is
    // not a TModalWindow gives null even when a layer lies further up.
    for (TWindow* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor->m_flags & kWindowModalRoot) {
            if (ancestor->IsKindOf(TModalWindow::GetClassId()))
                return static_cast<TModalWindow*>(ancestor);
            return nullptr;
        }
    }
    return nullptr;
}

bool TWindow::IsVisibleOnScreen() const
{
    // Every window from this one up to the nearest modal root must be visible, and the root's own
    // flag decides. A chain that ends without a modal root is not on screen: a visible child of a
    // visible top window with no modal root gives false.
    for (const TWindow* window = this; window; window = window->m_parent) {
        if (window->m_flags & kWindowModalRoot)
            return (window->m_flags & kWindowVisible) != 0;
        if (!(window->m_flags & kWindowVisible) || !window->m_parent)
            return false;
    }
    return false;
}

TWindow* TWindow::GetChildAt(TWindowPoint point, TWindow* start)
{
    // Starting at `start` includes `start` itself and scans toward the back; a start not in the
    // list gives an empty scan.
    auto it = start ? FindInList(start) : m_children.begin();
    for (; it != m_children.end(); ++it) {
        TWindow* child = it->get();
        // `point` is in this window's local coordinates, which are the frame of the children's
        // rects.
        if (child->IsVisibleOnScreen() && Contains(child->m_rect, point))
            return child;
    }
    // Returning this window, not null, signals that no child holds the point.
    return this;
}

TWindow* TWindow::GetDeepestAt(TWindowPoint point, int depth)
{
    // Depth 0 gives null; a negative depth never reaches 0, so the descent goes as deep as the
    // tree.
    if (depth == 0)
        return nullptr;
    TWindow* child = GetChildAt(point);
    if (child == this)
        return this;
    return child->GetDeepestAt(child->ParentToLocal(point), depth - 1);
}

// --- Flags, names ----------------------------------------------------------------

void TWindow::SetFlags(uint32_t value)
{
    const uint32_t before = m_flags;
    // Only the 0xFF00 byte comes from `value`; the low byte is kept: flags 0x0105 with value
    // 0x02FF become 0x0205.
    m_flags = (value & 0xFF00u) | (m_flags & 0xFFu);
    if (m_flags != before)
        ++g_treeRevision;
    // A window shown or hidden changes what its rectangle shows.
    if ((before ^ m_flags) & kWindowVisible)
        InvalidateArea();
    // Judged against the layer, not the root.
    ReportCover(false);
}

// Unlike SetFlags, any bits can change here and the cover set is not told.
void TWindow::SetFlagBits(uint32_t bits, bool on)
{
    const uint32_t before = m_flags;
    if (on)
        m_flags |= bits;
    else
        m_flags &= ~bits;
    if (m_flags != before)
        ++g_treeRevision;
    if ((before ^ m_flags) & kWindowVisible)
        InvalidateArea();
}

void TWindow::ReportCover(bool againstRoot)
{
    TModalWindow* modal = GetModalParent();
    if (!modal)
        return;
    bool covers = false;
    // A window covers only with kWindowFullCover and exactly the reference's width and height: in
    // an 800x600 layer, an 800x600 window covers, an 800x599 one does not. A missing reference
    // means not covering, which removes the window from the set.
    if (m_flags & kWindowFullCover) {
        const TWindow* reference = modal;
        if (againstRoot) {
            TWindowManager* manager = GetWindowManager();
            reference = manager ? manager->GetRoot() : nullptr;
        }
        covers = reference && GetWidth() == reference->GetWidth() && GetHeight() == reference->GetHeight();
    }
    modal->UpdateCover(this, covers);
}

// Callers keep the value they last saw; a different value means some flag, size, child list or
// cover set has changed since.
uint64_t TWindow::GetTreeRevision()
{
    return g_treeRevision;
}

void TWindow::NoteTreeChange()
{
    ++g_treeRevision;
}

void TWindow::ClearFrameMarks()
{
    // Starts from this window's layer and passes the right layer down, so each descendant checks
    // its cover against the layer it belongs to.
    ClearFrameMark(GetModalParent());
}

void TWindow::ClearFrameMark(TModalWindow* modal)
{
    // What SetFlags does, less the work that changes nothing: the layer
    // reported itself, as it stands now, when the walk passed it, so it need
    // report again only when this window changes its cover set or finds the
    // layer's own mark out of step with the set.
    m_flags &= ~kWindowFrameMark;
    if (modal != nullptr) {
        const bool covers = (m_flags & kWindowFullCover) && GetWidth() == modal->GetWidth() &&
                            GetHeight() == modal->GetHeight();
        const bool layerCovered = (modal->GetFlags() & kWindowFullCover) != 0;
        if (covers != modal->IsCoveredBy(this) || layerCovered != (modal->GetCoverCount() > 0))
            modal->UpdateCover(this, covers);
    }
    TModalWindow* below = modal;
    // Children below a modal root belong to it, or to no layer when that root is not a
    // TModalWindow.
    if (m_flags & kWindowModalRoot)
        below = IsKindOf(TModalWindow::GetClassId()) ? static_cast<TModalWindow*>(this) : nullptr;
    WalkChildren(false, [below](TWindow* child) {
        child->ClearFrameMark(below);
        return true;
    });
}

TSharedString TWindow::GetIdText() const
{
    // Hexadecimal, space-padded to eight characters: id 255 gives "      ff".
    return TSharedString::Format("%8x", static_cast<unsigned>(m_id));
}

// --- Events and messages -----------------------------------------------------------

bool TWindow::DispatchEvent(const TEvent& event, bool focusDone)
{
    const TWindowPoint point{event.x, event.y};
    // Key handlers get the low byte of `data`; OnMouseButton gets the whole value.
    const uint8_t code = static_cast<uint8_t>(event.data);
    bool handled = false;
    switch (event.kind) {
    case kEventMouseDown:
        handled = OnMouseDown(point);
        break;
    case kEventMouseButton:
        handled = OnMouseButton(point, event.data);
        break;
    case kEventMouseUp:
        handled = OnMouseUp(point);
        break;
    case kEventMouseMove:
        handled = OnMouseMove(point);
        break;
    case kEventMouseHover:
        handled = OnMouseHover(point);
        break;
    case kEventKeyDown:
        handled = OnKeyDown(code, event.modifiers);
        break;
    case kEventKeyUp:
        handled = OnKeyUp(code);
        break;
    case kEventChar:
        handled = OnChar(code);
        break;
    default:
        break;
    }

    TWindowManager* manager = GetWindowManager();

    // A click gives the focus to the nearest window that takes it, whether or
    // not the click was handled.
    if (event.kind == kEventMouseDown && !focusDone) {
        // `focusDone` travels with the event as it climbs or falls to siblings, so one click sets
        // the focus at most once.
        for (TWindow* window = this; window; window = window->m_parent) {
            if (window->m_flags & kWindowTakesFocus) {
                if (manager)
                    manager->SetFocusWindow(window);
                focusDone = true;
                break;
            }
        }
    }
    if (handled)
        return true;

    // The root of a modal layer ends the climb; a left-button release or a
    // key press nobody handled goes to the scripts.
    if (m_flags & kWindowModalRoot) {
        TSharedString text;
        // Only mouse-up and key-down produce a script message here; other unhandled kinds stop
        // here silently.
        if (event.kind == kEventMouseUp) {
            text = "mouse:up";
        } else if (event.kind == kEventKeyDown) {
            text = "raw:";
            text += static_cast<char>(code);
        }
        if (!text.IsEmpty() && manager)
            manager->PostMessage(std::make_unique<TMessage>(kPressAnyKey, text, nullptr));
        return false;
    }

    TEvent copy = event;
    if (IsPointerKind(event.kind)) {
        const TWindowPoint inParent = LocalToParent(point);
        copy.x = inParent.x;
        copy.y = inParent.y;
        // A pointer event falls through to a sibling underneath at the same
        // point before it reaches the parent.
        if (m_parent) {
            ChildList& siblings = m_parent->m_children;
            auto self = m_parent->FindInList(this);
            if (self != siblings.end() && std::next(self) != siblings.end()) {
                // Scanning starts at the next sibling, so only windows beneath this one are
                // considered; getting m_parent back means none holds the point.
                TWindow* below = m_parent->GetChildAt(inParent, std::next(self)->get());
                if (below != m_parent) {
                    const TWindowPoint screen = m_parent->LocalToScreen(inParent);
                    // An unlimited depth never gives null, so `target` is the deepest visible
                    // window at the point inside `below`, and the event restarts there in its
                    // local coordinates.
                    TWindow* target = below->GetDeepestAt(below->ScreenToLocal(screen), -1);
                    const TWindowPoint local = target->ScreenToLocal(screen);
                    copy.x = local.x;
                    copy.y = local.y;
                    return target->DispatchEvent(copy, focusDone);
                }
            }
        }
    }
    // Keys, characters and everything else climb straight to the parent.
    if (m_parent)
        return m_parent->DispatchEvent(copy, focusDone);
    return false;
}

void TWindow::HandleMessage(std::unique_ptr<TMessage> message)
{
    if (!message)
        return;
    TWindow* window = this;
    while (true) {
        // Each window from this one upward is offered the message, up to the nearest modal root.
        if (window->OnMessage(*message))
            return;
        if (window->m_flags & kWindowModalRoot)
            break;
        window = window->m_parent;
        if (!window)
            return;  // no modal layer above: the message is discarded
    }
    if (window->IsKindOf(TModalWindow::GetClassId())) {
        // A layer's focus window gets the carried message when there is one, otherwise the message
        // itself, before the scripts see it.
        if (TWindow* focusChild = static_cast<TModalWindow*>(window)->GetFocusWindow()) {
            TMessage* offered = message->GetCarriedMessage();
            if (!offered)
                offered = message.get();
            if (focusChild->OnMessage(*offered))
                return;
        }
    }
    // Unhandled messages go to the scripts; without a manager they are dropped.
    if (TWindowManager* manager = GetWindowManager())
        manager->DeliverToScript(std::move(message), nullptr);
}

bool TWindow::DrawWindow()
{
    // False means hidden or no renderer; true is also returned for a visible window whose area is
    // clipped away, even though nothing is drawn.
    if (!(m_flags & kWindowVisible))
        return false;
    TWindowManager* manager = GetWindowManager();
    TWindowRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
    if (!renderer)
        return false;
    const TRect screen = GetScreenRect();
    TRect clip;
    // The clip is the renderer's current clip narrowed to this window, so a child never draws
    // outside its ancestors.
    clip.Intersect(renderer->GetClipRect(), screen);
    if (clip.left >= clip.right || clip.top >= clip.bottom)
        return true;
    // A window whose screen right edge is 0 draws in the enclosing viewport.
    const bool ownViewport = screen.right != 0;
    if (ownViewport)
        renderer->PushViewport(screen);
    renderer->PushClipRect(clip);
    Draw();
    // Back to front: the last list entry is drawn first, so front entries end up on top, and
    // PostDraw paints over all children.
    WalkChildren(true, [](TWindow* child) {
        if (!(child->m_flags & kWindowModalRoot))  // modal layers are drawn by the manager
            child->DrawWindow();
        return true;
    });
    PostDraw();
    if (ownViewport)
        renderer->PopViewport();
    renderer->PopClipRect();
    return true;
}

// --- Animation ---------------------------------------------------------------------

TWindowAnim* TWindow::GetWindowAnim()
{
    if (!m_anim) {
        // The owner is the window itself when it is a layer, otherwise its layer; with neither, no
        // animation exists and callers get null.
        TModalWindow* owner = IsKindOf(TModalWindow::GetClassId()) ? static_cast<TModalWindow*>(this)
                                                                   : GetModalParent();
        if (!owner)
            return nullptr;
        auto anim = std::make_unique<TWindowAnim>(this, nullptr);
        m_anim = anim.get();
        owner->AddTask(anim.release());  // the layer's task list owns it
        // The task is built without a clock and then runs on the layer's clock.
        m_anim->SetClock(&owner->GetClock());
    }
    return m_anim;
}

void TWindow::StartAnim(int32_t delay, bool repeat, bool restartFromNow, bool catchUp)
{
    // Does nothing for a window outside any layer.
    if (TWindowAnim* anim = GetWindowAnim())
        anim->Start(delay, repeat, restartFromNow, catchUp);
}

void TWindow::DetachWindowAnim()
{
    // Both links are cut; the task stays in the layer's list, but its ticks no longer reach a
    // window.
    if (m_anim) {
        m_anim->m_window = nullptr;
        m_anim = nullptr;
    }
}

TWindowAnim::TWindowAnim(TWindow* window, TClock* clock) : TAnimTask(clock), m_window(window)
{
}

TWindowAnim::~TWindowAnim()
{
    // Whichever of the window and the task dies first clears the other's pointer, so neither
    // touches freed memory.
    if (m_window)
        m_window->m_anim = nullptr;
}

bool TWindowAnim::OnTick()
{
    // Forwards the tick to the window; a detached task answers false.
    return m_window ? m_window->OnTimer() : false;
}
