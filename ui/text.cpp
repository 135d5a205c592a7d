/*
 * Implements the text window and the label localisation it uses. Init reads font, label and layout
 * numbers from the style, lets TWindow::Init name and place the window, then builds a TTextLayout
 * of that size and may rotate it. A label from the string table keeps its key and resulting text,
 * so Relocalize can swap languages later only if nothing replaced the text. Draw records the
 * pixels it lit, so SetColor can redraw only those. The mouse handlers remember a link pressed
 * and, on release over that same link, click the same-named button of the modal parent.
 */
#include "ui/text.h"

#include <cmath>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "render/renderer.h"
#include "ui/button.h"
#include "ui/lua_handles.h"
#include "ui/modal_window.h"
#include "ui/style_lookup.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"
#include "ui/window_placement.h"

namespace {

// Redraws the whole screen; does nothing without a window manager.
void InvalidateScreen()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

// Whether labels go through the string table: the flag is read by setting it
// and putting the old value back.
bool LabelsAreLocalized()
{
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr)
        return false;
    const bool on = manager->SetLocalizeLabels(true);
    manager->SetLocalizeLabels(on);
    return on;
}

bool IsNumberLabel(const TSharedString& label)
{
    // True when every character is a digit or a dot, so "3.5" and "10" count but "3a" does not.
    return label.FindFirstNotOf("0123456789.") >= label.Length();
}

// Whether LocalizeLabel takes the label from the string table.
bool IsTableLabel(const TSharedString& label)
{
    // Repeats LocalizeLabel's checks in the same order, so the key is kept exactly when the string
    // table was consulted.
    return !label.IsEmpty() && label.CharAt(0) != '#' && !IsNumberLabel(label) && LabelsAreLocalized();
}

TSharedString LocalizeLabel(const TSharedString& label)
{
    // A "#" prefix shows the rest as typed: "#Score" gives "Score". Without a string table the
    // result is TStringTable::kMissing.
    if (label.IsEmpty() || !LabelsAreLocalized())
        return label;
    if (label.CharAt(0) == '#')
        return label.Substring(1);
    if (IsNumberLabel(label))
        return label;
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    if (table == nullptr)
        return TSharedString(TStringTable::kMissing);
    return table->GetString(label, TSharedString(), TSharedString(), TSharedString(), TSharedString(), TSharedString());
}

}  // namespace

TText::TText(bool plainMark)
{
    if (plainMark)
        SetFlagBits(kWindowPlainMark, true);
}

TText::~TText() = default;

std::unique_ptr<TWindow> TText::Create()
{
    return std::make_unique<TText>(false);
}

TClassId TText::GetClassId()
{
    // The address of Create serves as the class identity, so each class gets a distinct id with no
    // registry.
    return reinterpret_cast<TClassId>(&TText::Create);
}

const char* TText::GetClassName() const
{
    return "TText";
}

bool TText::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void TText::Init(const TStyleLookup& style)
{
    // 1. The font.
    TSharedString face("__DEFAULT");
    int size = 16;
    TColorF colour = DefaultColor();
    // Entries 1 to 3 override face, size and colour one by one; a missing entry keeps its default.
    if (std::unique_ptr<TLuaTable> font = style.GetTable("font")) {
        face = font->GetString(1, face);
        size = font->GetInt(2, size);
        colour = font->GetColor(3, colour);
    }
    if (size == 0)
        size = 12;

    // 2, 3. Name and label.
    const TSharedString name = style.GetString("name", TSharedString());
    const TSharedString labelKey = style.GetString("label", TSharedString());
    const TSharedString label = LocalizeLabel(labelKey);

    // 4. Numbers.
    const int defaultFlags = style.GetInt("defflags", 0);
    // "flags" falls back to "defflags", so a style giving only defflags 4 gets flags 4.
    const int flags = style.GetInt("flags", defaultFlags);
    const int padding = style.GetInt("padding", 0);
    const double rotation = style.GetNumber("rotation", 0.0);
    int originX = style.GetInt("rotationOriginX", 0);
    int originY = style.GetInt("rotationOriginY", 0);
    // The NaN default tells an absent "rotationAlign" from 0: absent gives align 0 with alignGiven
    // false.
    const double alignCode = style.GetNumber("rotationAlign", NAN);
    const bool alignGiven = !std::isnan(alignCode);
    const int align = alignGiven ? LuaNumberToInt(alignCode) : 0;

    // 5. The window itself.
    TWindow::Init(style);

    // 6, 7. The layout.
    if (GetWidth() == 0 || GetHeight() == 0) {
        // A zero-sized window gets no layout, so SetText, Draw, SetScroll and the mouse handlers
        // then do nothing.
        LogPrintf("ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'", name.CStr(),
                  label.CStr());
        return;
    }
    m_padding = padding;
    BuildLayout(label, GetWidth(), GetHeight(), flags, face, size, colour);
    // m_labelText is read back from the layout after SetText, so Relocalize compares against what
    // is really shown.
    if (IsTableLabel(labelKey)) {
        m_labelKey = labelKey;
        m_labelText = GetText();
    }

    // 8. Rotation about an origin placed like a window position.
    if (rotation != 0.0) {
        const TWindow* parent = GetParent();
        int32_t width = GetWidth();
        int32_t height = GetHeight();
        // Bits 1 and 2 of align go to the x axis, 4 and 8 to the y axis; align 6 passes false,
        // true for x and true, false for y.
        ResolveAxis(originX, width, parent ? parent->GetWidth() : 0, (align & 1) != 0, (align & 2) != 0, alignGiven,
                    parent != nullptr);
        ResolveAxis(originY, height, parent ? parent->GetHeight() : 0, (align & 4) != 0, (align & 8) != 0, alignGiven,
                    parent != nullptr);
        SetRotation(static_cast<float>(rotation), originX, originY);
    }
}

void TText::BuildLayout(const TSharedString& label, int width, int height, int flags, const TSharedString& face,
                        int size, const TColorF& colour)
{
    // The layout starts empty and SetText fills it, so an empty label returns early there and
    // invalidates nothing.
    m_layout = CreateTextLayout(TSharedString(), width, height, flags, face, size, colour);
    SetSize(width, height);
    SetText(label);
}

void TText::SetText(const TSharedString& text)
{
    if (!m_layout || text == m_layout->GetText())
        return;
    // Every change is drawn, also the first text of an empty label: the
    // label's own part of the screen.
    InvalidateArea();
    m_layout->SetText(text);
}

TSharedString TText::GetText() const
{
    return m_layout ? m_layout->GetText() : TSharedString();
}

bool TText::Relocalize()
{
    // No key, or a text set since the label gave it, leaves the text alone.
    if (m_labelKey.IsEmpty() || GetText() != m_labelText)
        return false;
    const TSharedString text = LocalizeLabel(m_labelKey);
    if (text == m_labelText)
        return false;
    SetText(text);
    // The layout's text is stored, not the translation, so the next call's comparison matches what
    // is shown.
    m_labelText = GetText();
    return true;
}

int RelocalizeTexts(TWindow* root)
{
    if (root == nullptr)
        return 0;
    int changed = 0;
    // Counts this window, then recurses depth-first into every child.
    if (root->IsKindOf(TText::GetClassId()) && static_cast<TText*>(root)->Relocalize())
        ++changed;
    for (TWindow* child : root->GetChildren())
        changed += RelocalizeTexts(child);
    return changed;
}

void TText::SetColor(const TColorF& colour)
{
    if (!m_layout)
        return;
    // Only operator!= is used; an equal colour changes nothing.
    if (!(colour != m_layout->GetColor()))
        return;
    // The layout's revision is compared before SetColor, which may advance it. When the ink still
    // holds, the stored revision then moves to the new one, so a second colour change also redraws
    // only the ink.
    const bool inkHolds = m_ink.known && m_ink.revision == m_layout->GetRevision() && m_ink.width == GetWidth() &&
                          m_ink.height == GetHeight() && m_ink.scale == m_scale && m_ink.padding == m_padding;
    m_layout->SetColor(colour);
    if (!inkHolds) {
        InvalidateArea();
        return;
    }
    // The colour moved no glyph: the same pixels change.
    m_ink.revision = m_layout->GetRevision();
    InvalidateArea(m_ink.rect);
}

void TText::SetRotation(float degrees, int originX, int originY)
{
    if (m_layout)
        m_layout->SetRotation(degrees, originX, originY);
}

TRect TText::GetTextBounds() const
{
    return m_layout ? m_layout->GetBounds(1.0f) : TRect();
}

void TText::Draw()
{
    if (!m_layout)
        return;
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d is called only when this call began the 2D pass, so a draw nested in an open pass
    // leaves that pass open.
    const bool began = renderer->Begin2d();
    TTextDrawParams params;
    params.rect = GetClientRect();
    params.scale = m_scale;
    params.padding = m_padding;
    params.opacity = m_opacity;
    TTextInk ink;
    params.ink = &ink;
    m_layout->Draw(params);
    if (began)
        renderer->End2d();
    // Records what was lit and the inputs it came from, for SetColor's comparison.
    m_ink = DrawnInk{ink.known, ink.rect, m_layout->GetRevision(), GetWidth(), GetHeight(), m_scale, m_padding};
}

void TText::SetScroll(float position, int32_t reserved)
{
    (void)reserved;
    if (!m_layout)
        return;
    // With a scroll limit of 10 and position 0.5, the first line becomes (0.5 + 10) x 0.5 = 5.25.
    const float line = (m_scrollBias + static_cast<float>(m_layout->GetScrollLimit(m_scale, m_padding))) * position;
    if (line == m_layout->GetFirstLine())
        return;
    m_layout->SetFirstLine(line);
    InvalidateArea();
}

bool TText::OnMouseDown(const TWindowPoint& point)
{
    if (!m_layout)
        return false;
    // A press counts only on a link; its id is kept until the release.
    m_pressedLink = m_layout->LinkAt(point, m_padding);
    return !m_pressedLink.IsEmpty();
}

bool TText::OnMouseMove(const TWindowPoint& point)
{
    // Only when SetHoverLink reports a change does the window redraw and add itself to the
    // manager's capture; OnMouseLeave removes it again.
    if (!m_layout || !m_layout->SetHoverLink(&point, m_padding))
        return false;
    if (TWindowManager* manager = GetWindowManager()) {
        manager->Invalidate();
        manager->AddCapture(this);
    }
    return true;
}

bool TText::OnMouseLeave()
{
    if (m_layout) {
        // A null point clears the hovered link.
        m_layout->SetHoverLink(nullptr, m_padding);
        InvalidateScreen();
    }
    if (TWindowManager* manager = GetWindowManager())
        manager->RemoveCapture(this);
    return true;
}

bool TText::OnMouseUp(const TWindowPoint& point)
{
    if (m_pressedLink.IsEmpty())
        return false;
    // The press counts only when released over the link it began on.
    const TSharedString link = m_pressedLink;
    // The press is forgotten before any check, so every release ends it, even off the link.
    m_pressedLink = TSharedString();
    if (!m_layout || m_layout->LinkAt(point, m_padding) != link)
        return true;
    TModalWindow* modal = GetModalParent();
    // The button is looked up only in the modal parent; without one the link logs an error.
    TWindow* target = modal != nullptr ? modal->FindChild(link, -1) : nullptr;
    if (target == nullptr) {
        LogPrintf("ERROR: Command window %s not found", link.CStr());
        return true;
    }
    // The link presses the button of that name.
    if (!target->IsKindOf(TButton::GetClassId())) {
        LogPrintf("ERROR: Command window %s not a derived class of TButton", link.CStr());
        return true;
    }
    static_cast<TButton*>(target)->Click();
    return true;
}
