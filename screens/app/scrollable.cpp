#include "screens/app/scrollable.h"

#include <algorithm>
#include <cmath>

#include "framework/event.h"
#include "framework/log.h"
#include "lua/lua.h"
#include "ui/lua_handles.h"
#include "ui/message.h"
#include "ui/slider.h"
#include "ui/style_lookup.h"
#include "ui/window_manager.h"

namespace {

// The names of an "except" list: entries 1 to n as texts; an entry that is
// not a string gives the empty name.
std::vector<TSharedString> ReadNames(const TLuaTable& table)
{
    std::vector<TSharedString> names;
    lua_State* L = table.GetState();
    if (L == nullptr)
        return names;
    TLuaStackGuard guard(L);
    if (!table.Push())
        return names;
    const int count = lua_tablecount(L, -1);
    lua_pop(L, 1);
    names.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 1; i <= count; ++i) {
        TSharedString name;
        if (table.PushField(i)) {
            if (lua_type(L, -1) == LUA_TSTRING)
                name = LuaToSharedString(L, -1);
            lua_pop(L, 1);
        }
        names.push_back(name);
    }
    return names;
}

}  // namespace

RScrollable::RScrollable() : m_ownInterior(std::make_unique<RWindow>())
{
    m_interior = m_ownInterior.get();
}

RScrollable::~RScrollable() = default;

std::unique_ptr<TWindow> RScrollable::Create()
{
    return std::make_unique<RScrollable>();
}

TClassId RScrollable::GetClassId()
{
    return reinterpret_cast<TClassId>(&RScrollable::Create);
}

const char* RScrollable::GetClassName() const
{
    return "RScrollable";
}

bool RScrollable::IsKindOf(TClassId id) const
{
    return id == GetClassId() || RWindow::IsKindOf(id);
}

void RScrollable::PostInit(const TStyleLookup& style)
{
    RWindow::PostInit(style);
    if (!style.GetBool("vscroll", true))
        m_vertical = false;
    m_step = std::max(style.GetInt("step", 0), 0);
    if (std::unique_ptr<TLuaTable> except = style.GetTable("except"))
        m_exceptedNames = ReadNames(*except);

    // The children in the order they were added, so that the interior
    // stacks them as they were.
    RGiveToInterior spider(this);
    ForEachChild(spider, true);
    UpdateScrollBar();
    // After the visit, so that the interior does not move into itself.
    if (m_ownInterior && AddChild(m_ownInterior.get(), true))
        (void)m_ownInterior.release();
}

bool RScrollable::IsExcepted(const TSharedString& name) const
{
    for (const TSharedString& excepted : m_exceptedNames) {
        if (excepted == name)
            return true;
    }
    return false;
}

bool RGiveToInterior::Visit(TWindow* child)
{
    RScrollable& scrollable = *m_scrollable;
    RWindow* interior = scrollable.m_interior;
    if (child == interior || interior == nullptr || scrollable.IsExcepted(child->GetName())) {
        m_lastStayed = child;
        return true;
    }
    if (scrollable.m_slider == nullptr && child->IsKindOf(TSlider::GetClassId())) {
        scrollable.m_slider = static_cast<TSlider*>(child);
        m_lastStayed = child;
        return true;
    }
    scrollable.RemoveChild(child);
    if (!interior->AddChild(child, true)) {
        // Refused: back where it was among the children that stay.
        scrollable.AddChild(child, false);
        child->MoveAbove(m_lastStayed);
        m_lastStayed = child;
    }
    return true;
}

void RScrollable::RemoveChild(TWindow* child)
{
    if (child != nullptr && child == m_interior && !m_ownInterior)
        m_interior = nullptr;
    if (child != nullptr && child == m_slider)
        m_slider = nullptr;
    RWindow::RemoveChild(child);
}

void RScrollable::UpdateScrollBar()
{
    if (m_interior != nullptr)
        m_interior->FitToChildren();
    if (m_slider == nullptr)
        return;
    const bool overflows = m_interior != nullptr &&
                           (GetWidth() < m_interior->GetWidth() || GetHeight() < m_interior->GetHeight());
    m_slider->SetFlags(m_alwaysShowSlider || overflows ? kWindowVisible : 0u);
}

int32_t RScrollable::HiddenLength() const
{
    if (m_interior == nullptr)
        return 0;
    const int32_t hidden = m_vertical ? m_interior->GetHeight() - GetHeight() : m_interior->GetWidth() - GetWidth();
    return std::max(hidden, 0);
}

int32_t RScrollable::ScrolledLength() const
{
    if (m_interior == nullptr)
        return 0;
    return m_vertical ? -m_interior->GetRect().top : -m_interior->GetRect().left;
}

void RScrollable::ApplyScroll()
{
    if (m_interior == nullptr)
        return;
    float position = m_scrollPosition;
    if (std::isnan(position))
        position = 0.0f;
    position = std::fmin(std::fmax(position, 0.0f), 1.0f);
    const int32_t hidden = HiddenLength();
    int32_t offset = static_cast<int32_t>(position * static_cast<float>(hidden));
    // With a step the interior rests at the nearest whole step, or at the
    // end when that is nearer than the last step before it.
    if (m_step > 0 && offset < hidden) {
        const int32_t below = offset / m_step * m_step;
        const int32_t above = std::min(below + m_step, hidden);
        offset = offset - below < above - offset ? below : above;
    }
    const TRect& rect = m_interior->GetRect();
    if (m_vertical)
        m_interior->SetPosition(rect.left, -offset);
    else
        m_interior->SetPosition(-offset, rect.top);
}

bool RScrollable::OnMouseButton(const TWindowPoint& point, int32_t code)
{
    if (code != kButtonWheelForward && code != kButtonWheelBackward)
        return false;
    const int32_t hidden = HiddenLength();
    if (hidden <= 0)
        return false;
    // To the whole step before or after where the interior is, or the end.
    const int32_t step = m_step > 0 ? m_step : kWheelStep;
    const int32_t now = std::clamp(ScrolledLength(), 0, hidden);
    const int32_t offset = code == kButtonWheelForward ? (now > 0 ? (now - 1) / step * step : 0)
                                                       : std::min((now / step + 1) * step, hidden);
    m_scrollPosition = static_cast<float>(offset) / static_cast<float>(hidden);
    if (m_slider != nullptr)
        m_slider->SetValue(m_scrollPosition, true);
    ApplyScroll();
    // What the pointer rested on has moved away under it: a move where it
    // stands lets that window know (it lets go of the pointer), so that the
    // next notch reaches the scrollable again.
    if (TWindowManager* manager = GetWindowManager()) {
        const TWindowPoint screen = LocalToScreen(point);
        TEvent move;
        move.kind = kEventMouseMove;
        move.x = screen.x;
        move.y = screen.y;
        manager->HandleEvent(move);
    }
    return true;
}

bool RScrollable::OnMessage(TMessage& message)
{
    if (message.GetType() != kSliderSet || m_slider == nullptr)
        return false;
    m_scrollPosition = m_slider->GetValue();
    ApplyScroll();
    return true;
}

bool RScrollable::AddToInterior(TWindow* window)
{
    if (m_interior == nullptr) {
        LogPrintf("RScrollable::AddToInterior: %s has no interior", GetName().CStr());
        return false;
    }
    return m_interior->AddChild(window, true);
}

void RScrollable::ForEachInteriorChild(TWindowSpider& spider, bool backToFront)
{
    if (m_interior != nullptr)
        m_interior->ForEachChild(spider, backToFront);
}
