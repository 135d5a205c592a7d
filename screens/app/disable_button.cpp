/*
 * Extends the push button with a disabled state held in m_disabled. Init adds a fourth picture
 * from the style's "graphics" table for push buttons, and PostInit may then start the button
 * disabled. Each mouse handler picks its layer through ShowLayer, which keeps layer 3 while
 * disabled. Down, up and Click skip the base button when disabled.
 */
#include "screens/app/disable_button.h"

#include "render/draw_params.h"
#include "render/texture.h"
#include "ui/image.h"
#include "ui/lua_handles.h"
#include "ui/style_lookup.h"

RDisableButton::RDisableButton() = default;

RDisableButton::~RDisableButton() = default;

std::unique_ptr<TWindow> RDisableButton::Create()
{
    return std::make_unique<RDisableButton>();
}

TClassId RDisableButton::GetClassId()
{
    // The creator's address serves as a per-class identity; IsKindOf compares against it before
    // asking TButton.
    return reinterpret_cast<TClassId>(&RDisableButton::Create);
}

const char* RDisableButton::GetClassName() const
{
    return "RDisableButton";
}

bool RDisableButton::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TButton::IsKindOf(id);
}

void RDisableButton::Init(const TStyleLookup& style)
{
    TButton::Init(style);
    if (GetKind() != kPush)
        return;  // the other kinds take four pictures already
    std::unique_ptr<TLuaTable> graphics = style.GetTable("graphics");
    // The Lua table is 1-based, so layer 3 is entry 4.
    const TSharedString name = graphics ? graphics->GetString(kDisabledLayer + 1, TSharedString()) : TSharedString();
    if (name.IsEmpty())
        return;
    auto image = std::make_unique<TImage>(false);
    image->SetImage(TTexture::Get(name), static_cast<float>(style.GetNumber("scale", 1.0)));
    image->SetName(TSharedString::Format("image%d", kDisabledLayer));
    image->SetFlipFlags((style.GetBool("hflip", false) ? TDrawParams::kFlipHorizontal : 0) |
                        (style.GetBool("vflip", false) ? TDrawParams::kFlipVertical : 0));
    image->SetRotated(style.GetBool("rotate", false));
    // Attaching with layer 3 selected puts the image on that layer; kAllLayers is selected again
    // afterwards.
    SelectLayer(kDisabledLayer);
    AttachChild(std::move(image), true);
    FitToChildren();
    SelectLayer(kAllLayers);
}

void RDisableButton::PostInit(const TStyleLookup& style)
{
    TButton::PostInit(style);
    if (style.GetBool("disabled", false)) {
        m_disabled = true;
        SelectLayer(kDisabledLayer);
    }
}

void RDisableButton::ShowLayer(int enabledLayer)
{
    SelectLayer(m_disabled ? kDisabledLayer : enabledLayer);
}

bool RDisableButton::OnMouseDown(const TWindowPoint& point)
{
    if (!m_disabled)
        TButton::OnMouseDown(point);
    // The layer is set even when the base was skipped, so a disabled button stays on layer 3.
    ShowLayer(kStatePressed);
    return true;
}

bool RDisableButton::OnMouseUp(const TWindowPoint& point)
{
    if (!m_disabled)
        TButton::OnMouseUp(point);
    ShowLayer(kStateOver);
    return true;
}

bool RDisableButton::OnMouseMove(const TWindowPoint& point)
{
    TButton::OnMouseMove(point);
    ShowLayer(kStateOver);
    return true;
}

bool RDisableButton::OnMouseLeave()
{
    TButton::OnMouseLeave();
    ShowLayer(kStateNormal);
    return true;
}

bool RDisableButton::Click()
{
    // The base click is never reached, so the command does not run.
    if (m_disabled)
        return false;
    return TButton::Click();
}

void RDisableButton::SetDisabled(bool disabled)
{
    m_disabled = disabled;
    // Enabling always returns to layer 0, even if the pointer is over the button.
    SelectLayer(disabled ? kDisabledLayer : kStateNormal);
}
