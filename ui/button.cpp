/*
 * Implements the button widget. The style in Init decides the kind, options, sounds, mask,
 * per-state pictures and command. The pointer handlers move m_state through normal, pressed and
 * over, and SetStateLayer maps that state, together with the checked option, to a visible layer. A
 * mouse-up on a pressed button plays the click sound and runs Click, which posts close and press
 * messages and runs the command; it then checks whether the button is still in the tree. Radio
 * groups are kept by walking the parent's children with TRadioButtonSpider.
 */
#include "ui/button.h"

#include "framework/log.h"
#include "platform/raster_surface.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "render/texture.h"
#include "ui/image.h"
#include "ui/lua_handles.h"
#include "ui/screen.h"
#include "ui/style_lookup.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// A mask pixel this dark in red, green and blue is not part of the button.
constexpr uint32_t kMaskDark = 20;

bool IsDarkMaskPixel(uint32_t argb)
{
    // Alpha is ignored. For example, 0xFF101010 has 16 in each colour channel, which is below 20,
    // so it is dark.
    return ((argb >> 16) & 0xFF) < kMaskDark && ((argb >> 8) & 0xFF) < kMaskDark && (argb & 0xFF) < kMaskDark;
}

// Whether the window hangs in the window tree under the root screen.
bool IsUnderRoot(const TWindow* window)
{
    TWindowManager* manager = GetWindowManager();
    const TWindow* root = manager ? manager->GetRoot() : nullptr;
    // With no manager or no root, no window counts as being in the tree.
    if (!root)
        return false;
    for (; window; window = window->GetParent()) {
        if (window == root)
            return true;
    }
    return false;
}

// Unchecks the other buttons of a radio button's group among its siblings,
// in two walks in the order the siblings were added: the first finds the
// nearest group start at or before the button, the second unchecks every
// button from there to the next group start.
class TRadioButtonSpider : public TWindowSpider {
public:
    explicit TRadioButtonSpider(TButton* self) : m_self(self) { }

    bool Visit(TWindow* window) override
    {
        const bool groupStartFlag = (window->GetFlags() & kWindowGroupStart) != 0;
        if (pass == 0) {
            if (groupStartFlag)
                m_groupStart = window;
            // The first walk continues up to and including the button, so m_groupStart ends as the
            // last group start at or before it.
            return window != m_self;
        }
        if (m_started && groupStartFlag)
            return false;  // the next group begins
        // Buttons before the group start are left alone. If no group start was found, m_groupStart
        // stays null and nothing is unchecked.
        if (window == m_groupStart)
            m_started = true;
        if (m_started && window != m_self && window->IsKindOf(TButton::GetClassId()))
            static_cast<TButton*>(window)->SetToggleState(false);
        return true;
    }

    int pass = 0;

private:
    bool m_started = false;
    TWindow* m_groupStart = nullptr;
    TButton* m_self;
};

}  // namespace

// --- Commands ----------------------------------------------------------------------------

TButton::LuaAction::LuaAction(std::unique_ptr<TLuaFunction> function) : m_function(std::move(function))
{
}

TButton::LuaAction::~LuaAction() = default;

void TButton::LuaAction::Execute(TButton& button)
{
    TWindowManager* manager = GetWindowManager();
    if (!manager)
        return;
    TSharedString name("LuaAction:");
    name += button.GetName();
    // The action keeps ownership of the function. For a button named "ok", the message name is
    // "LuaAction:ok".
    manager->DeliverToScript(std::make_unique<TMessage>(kScriptCommand, name, nullptr), m_function.get());
}

// --- Life and identity -------------------------------------------------------------------

TButton::TButton() : TLayeredWindow(4)
{
    // Four layers cover the most states any kind uses (toggle and radio); layer 0 is selected so
    // that windows added first land there.
    SelectLayer(0);
}

TButton::~TButton()
{
    // Lets go of the mouse capture.
    TButton::OnMouseLeave();
}

std::unique_ptr<TWindow> TButton::Create()
{
    return std::make_unique<TButton>();
}

TClassId TButton::GetClassId()
{
    // The address of Create serves as a unique class identity without any registry.
    return reinterpret_cast<TClassId>(&TButton::Create);
}

const char* TButton::GetClassName() const
{
    return "TButton";
}

bool TButton::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TLayeredWindow::IsKindOf(id);
}

bool TButton::OnAttach()
{
    // The normal state is shown as soon as the button is attached to a parent.
    SetState(kStateNormal);
    return true;
}

// --- Style --------------------------------------------------------------------------------

void TButton::Init(const TStyleLookup& style)
{
    TLayeredWindow::Init(style);
    const TSharedString sound = style.GetString("sound", TSharedString());
    const TSharedString rolloverSound = style.GetString("rolloversound", TSharedString());
    const TSharedString mask = style.GetString("mask", TSharedString());
    // The kind is set before the graphics are read, because the kind decides how many state
    // pictures are loaded.
    SetKind(style.GetInt("type", kPush));
    const float scale = static_cast<float>(style.GetNumber("scale", 1.0));

    uint32_t bits = 0;
    if (style.GetBool("sendToParent", false))
        bits |= kSetSendToParent;
    if (style.GetBool("beginGroup", false))
        bits |= kSetBeginGroup;
    if (style.GetBool("close", false))
        bits |= kSetClose;
    if (style.GetBool("default", false))
        bits |= kSetDefault;
    if (style.GetBool("cancel", false))
        bits |= kSetCancel;
    const bool on = style.GetBool("on", false);
    // The group start first: a radio button that begins a group and starts
    // checked unchecks its own group, not the one before it.
    SetOptions(bits);
    if (on)
        SetToggleState(true);

    if (!sound.IsEmpty())
        SetSound(kClickSound, sound);
    if (!rolloverSound.IsEmpty())
        SetSound(kRolloverSound, rolloverSound);
    if (!mask.IsEmpty()) {
        if (std::shared_ptr<TTexture> texture = TTexture::Get(mask))
            SetMask(texture);
    }

    if (std::unique_ptr<TLuaTable> graphics = style.GetTable("graphics")) {
        // For example, graphics {"a", "", "c"} on a push button gives layer 0 "a", layer 1 "a"
        // again and layer 2 "c"; a leading empty entry leaves its layer without a picture.
        const int states = m_kind == kPush ? 3 : 4;
        const int flips = (style.GetBool("hflip", false) ? TDrawParams::kFlipHorizontal : 0) |
                          (style.GetBool("vflip", false) ? TDrawParams::kFlipVertical : 0);
        const bool rotate = style.GetBool("rotate", false);
        TImage* previous = nullptr;
        for (int i = 0; i < states; ++i) {
            const TSharedString name = graphics->GetString(i + 1, TSharedString());
            std::unique_ptr<TImage> made;
            if (!name.IsEmpty()) {
                made = std::make_unique<TImage>(false);
                made->SetImage(TTexture::Get(name), scale);
                made->SetName(TSharedString::Format("image%d", i));
                made->SetFlipFlags(flips);
                made->SetRotated(rotate);
            }
            SelectLayer(i);
            // A state without a picture of its own shows the previous one.
            if (made) {
                if (TImage* image = AttachChild(std::move(made), true))
                    previous = image;
            } else if (previous) {
                // The same image window is added to this layer too, rather than a copy of it.
                AddChild(previous, true);
            }
        }
        // The button takes the size of its pictures.
        FitToChildren();
    }

    if (std::unique_ptr<TLuaFunction> command = style.GetFunction("command"))
        SetAction(std::make_unique<LuaAction>(std::move(command)));

    // Windows added from now on (a label) belong to every layer.
    SelectLayer(kAllLayers);
}

void TButton::PostInit(const TStyleLookup& style)
{
    TLayeredWindow::PostInit(style);
    // Runs again after styling so that the shown layer reflects an "on" set in Init.
    SetState(kStateNormal);
}

// --- States -------------------------------------------------------------------------------

void TButton::SetState(int state)
{
    const int previous = m_state;
    m_state = state;
    // The layer is chosen from the state just left as well as the new one, so the sound plays only
    // on an actual change.
    SetStateLayer(state, previous);
}

void TButton::SetStateLayer(int newState, int oldState)
{
    // Entering the pointer-over state plays the rollover sound.
    if (newState != oldState && newState != kStatePressed && oldState != 3 && newState >= 0 &&
        newState < static_cast<int>(m_sounds.size()) && m_sounds[static_cast<size_t>(newState)] &&
        (GetFlags() & kWindowVisible))
        m_sounds[static_cast<size_t>(newState)]->Play(false);

    if (m_kind == kPush) {
        if (newState >= kStateNormal && newState <= kStateOver)
            SelectLayer(newState);
    } else if (m_kind == kToggle || m_kind == kRadio) {
        const bool checked = IsChecked();
        switch (newState) {
        case kStateNormal:
            // Pressed shows the opposite of the checked picture, which previews the state the
            // click will produce.
            SelectLayer(checked ? 1 : 0);
            break;
        case kStatePressed:
            SelectLayer(checked ? 0 : 1);
            break;
        case kStateOver:
            SelectLayer(checked ? 3 : 2);
            break;
        default:
            break;
        }
    }
}

void TButton::SetKind(int kind)
{
    m_kind = kind;
    // The whole screen is redrawn, since the kind changes which layers apply.
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void TButton::SetOptions(uint32_t bits)
{
    if (bits & kSetBeginGroup)
        SetFlagBits(kWindowGroupStart, true);
    if (bits & kSetSendToParent)
        m_options |= kOptionSendToParent;
    if (bits & kSetClose)
        m_options |= kOptionClose;
    if (bits & kSetDefault)
        m_options |= kOptionDefault;
    if (bits & kSetCancel)
        m_options |= kOptionCancel;
}

void TButton::SetToggleState(bool on)
{
    if (m_kind == kRadio && on && GetParent()) {
        TRadioButtonSpider spider(this);
        // The first walk over the siblings finds the group start; the second, with pass 1, does
        // the unchecking.
        GetParent()->ForEachChild(spider, true);
        spider.pass = 1;
        GetParent()->ForEachChild(spider, true);
    }
    if (on)
        m_options |= kOptionChecked;
    else
        m_options &= ~kOptionChecked;
    // The layer is re-selected for the unchanged state so the checked picture appears at once.
    SetStateLayer(m_state, m_state);
}

void TButton::SetAction(std::unique_ptr<Action> action)
{
    m_action = std::move(action);
}

void TButton::SetSound(int index, const TSharedString& name)
{
    if (index < 0 || index >= static_cast<int>(m_sounds.size())) {
        LogPrintf("TButton::SetSound: no sound slot %d", index);
        return;
    }
    // Slot 0 exists but has no name; any index from 0 to 2 is accepted.
    m_sounds[static_cast<size_t>(index)] = TSound::Get(name, true, 0);
}

std::shared_ptr<TSound> TButton::GetSound(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_sounds.size()))
        return nullptr;
    return m_sounds[static_cast<size_t>(index)];
}

void TButton::SetMask(const std::shared_ptr<TTexture>& texture)
{
    if (!texture)
        return;
    const TRenderSurfaceInfo surface = texture->GetRenderSurface();
    uint32_t* pixels = nullptr;
    int pitch = 0;
    // A texture that cannot be locked leaves any earlier mask in place.
    if (!texture->Lock(pixels, pitch))
        return;
    const int32_t width = static_cast<int32_t>(texture->GetWidth());
    const int32_t height = static_cast<int32_t>(texture->GetHeight());
    // The picture lies at the top left of its surface; a store that does not
    // hold it whole gives no mask.
    const bool whole = pixels && width > 0 && height > 0 && pitch >= width && surface.surface &&
                       surface.surface->Height() >= height;
    if (whole) {
        m_mask.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (int32_t y = 0; y < height; ++y) {
            // The pitch counts whole pixels, because pixels is a uint32_t pointer. For example,
            // width 3 and pitch 4 start row y at pixels + 4y, and the padding pixel is skipped.
            const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
            std::copy(row, row + width, m_mask.begin() + static_cast<ptrdiff_t>(y) * width);
        }
        m_maskWidth = width;
        m_maskHeight = height;
    }
    texture->Unlock();
}

// --- Pointer ------------------------------------------------------------------------------

bool TButton::HitTest(const TWindowPoint& point)
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // A point outside the box counts as off the button and resets it at once.
    if (point.x < 0 || point.y < 0 || point.x >= width || point.y >= height) {
        OnMouseLeave();
        return true;
    }
    if (!m_mask.empty() && m_maskWidth > 0 && m_maskHeight > 0) {
        // The point is scaled into the mask's size, so a mask of any size covers the whole button.
        // For example, width 100 with a 50-pixel mask maps x 99 to 49.
        const int64_t mx = static_cast<int64_t>(point.x) * m_maskWidth / width;
        const int64_t my = static_cast<int64_t>(point.y) * m_maskHeight / height;
        if (mx >= m_maskWidth || my >= m_maskHeight ||
            IsDarkMaskPixel(m_mask[static_cast<size_t>(my * m_maskWidth + mx)])) {
            OnMouseLeave();
            return true;
        }
    }
    return false;
}

bool TButton::OnMouseDown(const TWindowPoint& point)
{
    TWindowManager* manager = GetWindowManager();
    if (m_state == kStateNormal && manager)
        manager->AddCapture(this);
    SetState(kStatePressed);
    // A press on a dark mask pixel is undone at once: OnMouseLeave sets the state back to normal.
    HitTest(point);
    return true;
}

bool TButton::OnMouseMove(const TWindowPoint& point)
{
    if (HitTest(point))
        return false;  // the move goes on to the windows below
    if (m_state == kStateNormal) {
        // Entering the over state plays the rollover sound through SetState, and capture keeps
        // moves coming after the pointer leaves.
        SetState(kStateOver);
        if (TWindowManager* manager = GetWindowManager())
            manager->AddCapture(this);
    }
    return true;
}

bool TButton::OnMouseLeave()
{
    if (m_state != kStateNormal) {
        if (TWindowManager* manager = GetWindowManager())
            manager->RemoveCapture(this);
    }
    // Normal is entered even from normal, which re-selects the layer of the current checked state.
    SetState(kStateNormal);
    return true;
}

bool TButton::OnMouseUp(const TWindowPoint& point)
{
    // A release with no press, or off the button, ends here; a release off the button has already
    // been reset by HitTest.
    if (m_state == kStateNormal || HitTest(point))
        return true;
    bool stillOnTop = true;
    if (m_state == kStatePressed) {
        if (m_sounds[kClickSound] && IsVisibleOnScreen())
            m_sounds[kClickSound]->Play(false);
        if (Click()) {
            // The command took the button out of the tree.
            OnMouseLeave();
            return true;
        }
        TWindowManager* manager = GetWindowManager();
        // A command that opens a layer above this button's modal parent means the pointer is no
        // longer over this button.
        stillOnTop = manager && GetModalParent() == manager->GetTopModal();
        if (m_kind == kRadio)
            SetToggleState(true);
        else if (m_kind == kToggle)
            ToggleChecked();
    }
    if (IsVisibleOnScreen() && stillOnTop)
        SetState(kStateOver);
    else
        OnMouseLeave();
    return true;
}

// --- Clicks -------------------------------------------------------------------------------

bool TButton::Click()
{
    TWindowManager* manager = GetWindowManager();
    if (m_options & kOptionClose) {
        // Closes the layer that holds the button; the scripts learn which
        // button did it.
        TModalWindow* layer = GetModalParent();
        if (manager && layer)
            manager->PostMessage(std::make_unique<TMessage>(kCloseWindow, layer->GetIdText(), nullptr));
        if (TWindowScriptHost* host = manager ? manager->GetScriptHost() : nullptr)
            host->SetGlobalString("gReturnValue", GetName());
    }

    TWindow* target = GetParent();
    if (m_options & kOptionSendToParent) {
        TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
        // The press goes to the window under the top modal layer; with no modal layer it has no
        // target.
        target = top ? top->GetParent() : nullptr;
    }
    auto message = std::make_unique<TMessage>(kButtonPress, GetName(), target);

    if (!m_action) {
        if (manager)
            manager->PostMessage(std::move(message));
        return false;
    }
    m_action->Execute(*this);
    // The button is still in the tree, so its press message is posted as usual.
    if (IsUnderRoot(GetParent())) {
        if (manager)
            manager->PostMessage(std::move(message));
        return false;
    }
    // The command took the button out of the tree (it closed its layer).
    if ((m_options & kOptionSendToParent) && manager) {
        // A target that the command retired as well is no longer aimed at.
        if (message->GetTarget() && !IsUnderRoot(message->GetTarget()))
            message->SetTarget(nullptr);
        // After the button has been removed, only a send-to-parent press is posted; otherwise the
        // message is dropped.
        manager->PostMessage(std::move(message));
    }
    return true;
}

// --- Label --------------------------------------------------------------------------------

void TButton::SetLabel(const TSharedString& text)
{
    // The search covers descendants at any depth; a window of that name that is not text is
    // ignored.
    TWindow* label = FindChild("label", -1);
    if (label && label->IsKindOf(TText::GetClassId()))
        static_cast<TText*>(label)->SetText(text);
}

TSharedString TButton::GetLabel()
{
    TWindow* label = FindChild("label", -1);
    if (label && label->IsKindOf(TText::GetClassId()))
        return static_cast<TText*>(label)->GetText();
    // With no text label, an empty string is returned.
    return TSharedString();
}
