// KText: a label that lays its text out once, draws it into a texture and
// shows that texture through a child image, instead of laying the text out on
// every frame. The choosers' rows, the file browser and the reports caption
// their rows with it. Scripts create it with the window type "KText".
//
// Style: "label" (a string-table label, "##" by default: the table's "##"
// row shows nothing), "font" {face, size, colour} (required; without it, or
// with a size below 1, the label shows nothing), "flags" (the text layout's
// kTextCenter ...), "KTextFlags" (kShrinkToFit, on by default), then the
// window's own name and placement.
//
// With kShrinkToFit a text that overflows the window is laid out again in
// smaller sizes until it fits or the next size would be below 4; the label
// keeps the size it was last shown at, and the next text starts from it.
//
// A texture drawn into is lost with the display device: every label puts a
// task on the platform's restore list that draws it again, exactly as last
// shown.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "framework/task.h"
#include "ui/window.h"

class TImage;
class TPlatform;
class TTextLayout;

class KText : public TWindow {
public:
    // Bits of the label flags.
    enum : int32_t { kShrinkToFit = 1 };
    // Shrinking stops before a size below this.
    static constexpr int32_t kSmallestSize = 4;

    // The restore task: draws its label again as it was last shown.
    class KText_Refresh : public TTask {
    public:
        explicit KText_Refresh(KText* text) : m_text(text) { }
        bool Run() override;

    private:
        KText* m_text;
    };

    KText();
    ~KText() override;

    // The creator of the type "KText" and the class identity of KText.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    void PostInit(const TStyleLookup& style) override;

    // Shows the text (mark-up, taken as it stands).
    virtual void SetText(const TSharedString& text);
    // Lays the label out (shrunk to fit when asked) and draws it into a new
    // image; an empty label, or a label without a usable font, shows nothing.
    void Rebuild();

    // The size after the `step`-th step of shrinking `size`: its whole part
    // times 1 - 0.1 x step, with 0.1 as the single-precision constant.
    static int32_t ShrunkSize(int32_t size, int step);

    TImage* GetImage() const { return m_image; }
    const TSharedString& GetLabel() const { return m_label; }
    const TSharedString& GetFace() const { return m_face; }
    int32_t GetFontSize() const { return m_size; }
    const TColorF& GetColor() const { return m_colour; }
    int32_t GetLayoutFlags() const { return m_layoutFlags; }
    int32_t GetLabelFlags() const { return m_labelFlags; }
    // The size the texture is made in: the window's when the style was read.
    int32_t GetTextureWidth() const { return m_width; }
    int32_t GetTextureHeight() const { return m_height; }
    // Null without a platform.
    const KText_Refresh* GetRefreshTask() const { return m_refreshTask; }

private:
    // Removes the shown image and hands it to the window manager to delete.
    void RetireImage();
    // Rebuild; without `fit` the label is drawn at the kept size as it
    // stands (as it was last shown).
    void Render(bool fit);
    // Lays the label out at the kept size; with `fit`, shrunk to fit when the
    // label flags ask for it.
    std::unique_ptr<TTextLayout> LayOut(bool fit);

    TImage* m_image = nullptr;  // a child; null while nothing is shown
    TSharedString m_label;
    TSharedString m_face;
    int32_t m_size = -1;
    TColorF m_colour{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_layoutFlags = 0;
    int32_t m_labelFlags = kShrinkToFit;
    int32_t m_height = 0;
    int32_t m_width = 0;
    // Owned by this window while the platform's restore list holds it; the
    // list deletes it when the platform goes first.
    KText_Refresh* m_refreshTask = nullptr;
    TPlatform* m_restorePlatform = nullptr;
};
