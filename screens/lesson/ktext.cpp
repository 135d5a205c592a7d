#include "screens/lesson/ktext.h"

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "render/texture.h"
#include "ui/image.h"
#include "ui/lua_handles.h"
#include "ui/style_lookup.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

namespace {

// What a style without a label of its own looks up.
const char kNoLabel[] = "##";

TSharedString LookUpLabel(const TSharedString& label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    if (table == nullptr)
        return TSharedString(TStringTable::kMissing);
    return table->GetString(label);
}

bool Fits(const TTextLayout& layout, int32_t width, int32_t height)
{
    const TRect bounds = layout.GetBounds(1.0f);
    return bounds.top >= 0 && bounds.bottom <= height && bounds.left >= 0 && bounds.right <= width;
}

}  // namespace

bool KText::KText_Refresh::Run()
{
    m_text->Render(false);
    return true;
}

KText::KText()
{
    if (TPlatform* platform = TPlatform::Get()) {
        m_refreshTask = new KText_Refresh(this);
        m_restorePlatform = platform;
        platform->AddRestoreTask(m_refreshTask);
    }
}

KText::~KText()
{
    // A platform that went first deleted the task with its list.
    TPlatform* platform = TPlatform::Get();
    if (m_refreshTask != nullptr && platform != nullptr && platform == m_restorePlatform &&
        platform->RemoveRestoreTask(m_refreshTask))
        delete m_refreshTask;
}

std::unique_ptr<TWindow> KText::Create()
{
    return std::make_unique<KText>();
}

TClassId KText::GetClassId()
{
    return reinterpret_cast<TClassId>(&KText::Create);
}

const char* KText::GetClassName() const
{
    return "KText";
}

bool KText::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void KText::PostInit(const TStyleLookup& style)
{
    m_label = LookUpLabel(style.GetString("label", kNoLabel));
    // The table's "##" row stands for no text at all: the label is kept
    // empty, so that neither this nor a redraw after the display comes back
    // shows the row's marks.
    if (m_label == kNoLabel)
        m_label = TSharedString();
    if (std::unique_ptr<TLuaTable> font = style.GetTable("font")) {
        m_face = font->GetString(1, kNoLabel);
        m_size = font->GetInt(2, -1);
        m_colour = font->GetColor(3, TColorF(0.0f, 0.0f, 0.0f, 0.0f));
        if (m_size < 1)
            LogPrintf("KText::PostInit: '%s' has font size %d: nothing is shown", GetName().CStr(), m_size);
    } else {
        m_size = -1;
        LogPrintf("KText::PostInit: '%s' has no font table: nothing is shown", GetName().CStr());
    }
    m_layoutFlags = style.GetInt("flags", 0);
    m_labelFlags = style.GetInt("KTextFlags", kShrinkToFit);
    m_width = GetWidth();
    m_height = GetHeight();
    TWindow::PostInit(style);
    if (!m_label.IsEmpty())
        Rebuild();
}

void KText::SetText(const TSharedString& text)
{
    m_label = text;
    Rebuild();
}

int32_t KText::ShrunkSize(int32_t size, int step)
{
    const double factor = 1.0 - static_cast<double>(0.1f) * step;
    return static_cast<int32_t>(static_cast<double>(size) * factor);
}

void KText::RetireImage()
{
    if (m_image == nullptr)
        return;
    TWindow* image = m_image;
    m_image = nullptr;
    // Only while it is still this window's child is it this window's to retire.
    bool mine = false;
    for (TWindow* child : GetChildren())
        mine = mine || child == image;
    if (!mine)
        return;
    RemoveChild(image);
    if (TWindowManager* manager = GetWindowManager())
        manager->DeleteLater(image);
    else
        delete image;
}

std::unique_ptr<TTextLayout> KText::LayOut(bool fit)
{
    int32_t size = m_size;
    std::unique_ptr<TTextLayout> layout = CreateTextLayout(m_label, m_width, m_height, m_layoutFlags, m_face, size,
                                                           m_colour);
    if (fit && (m_labelFlags & kShrinkToFit)) {
        for (int step = 1; !Fits(*layout, m_width, m_height); ++step) {
            const int32_t smaller = ShrunkSize(size, step);
            if (smaller < kSmallestSize)
                break;  // the last layout is shown
            size = smaller;
            layout = CreateTextLayout(m_label, m_width, m_height, m_layoutFlags, m_face, size, m_colour);
        }
        // The size of the layout shown: a restore draws the label at it
        // again, and the next text starts from it.
        m_size = size;
    }
    return layout;
}

void KText::Rebuild()
{
    Render(true);
}

void KText::Render(bool fit)
{
    RetireImage();
    if (m_label.IsEmpty() || m_size < 1)
        return;
    if (m_width <= 0 || m_height <= 0) {
        LogPrintf("KText::Rebuild: '%s' is %d x %d: nothing is shown", GetName().CStr(), m_width, m_height);
        return;
    }
    std::unique_ptr<TTextLayout> layout = LayOut(fit);
    std::shared_ptr<TTexture> texture = TTexture::Create(m_width, m_height, true);
    if (!texture) {
        LogPrintf("KText::Rebuild: no %d x %d texture for '%s'", m_width, m_height, GetName().CStr());
        DestroyTextLayout(std::move(layout));
        return;
    }
    layout->SetReplaceMode();
    TTextDrawParams params;
    params.rect = TRect(0, 0, m_width, m_height);
    params.target = texture;
    layout->Draw(params);
    DestroyTextLayout(std::move(layout));

    auto image = std::make_unique<TImage>();
    // The picture is mostly transparent: what lies beneath shows through.
    image->SetFlags(image->GetFlags() & ~kWindowFullCover);
    image->SetSize(m_width, m_height);
    image->SetPosition(0, 0);
    image->SetImage(std::move(texture), 1.0f);
    m_image = AttachChild(std::move(image), true);
}
