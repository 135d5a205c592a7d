// TText: the window that shows a text: a label of a dialog table, localised
// through the string table unless it says otherwise, laid out by the text
// engine (TTextLayout) in a vector font, optionally turned, scrollable by
// lines, with links ("a" tags) that press a button of the same dialog.
// Scripts create it with the window type "Text".
//
// Style: "font" {face, size, colour} (defaults "__DEFAULT", 16, opaque green;
// size 0 means 12), "name", "label", "defflags", "flags" (kTextCenter ...,
// default "defflags"), "padding" (pixels between lines), "rotation" (degrees),
// "rotationOriginX", "rotationOriginY" and "rotationAlign" (placed like a
// window position against the parent), then the window's own placement.
#pragma once

#include <memory>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class TTextLayout;

class TText : public TWindow {
public:
    // The default colour of a text without a "font" colour.
    static TColorF DefaultColor() { return TColorF(0.0f, 1.0f, 0.0f, 1.0f); }

    // `plainMark` adds the window flag kWindowPlainMark.
    explicit TText(bool plainMark = false);
    ~TText() override;

    // The creator of the type "Text" and the class identity of TText.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    void Init(const TStyleLookup& style) override;
    void Draw() override;
    // The first line shown becomes (0.5 + the scroll limit) x position.
    void SetScroll(float position, int32_t reserved) override;
    bool OnMouseDown(const TWindowPoint& point) override;
    bool OnMouseUp(const TWindowPoint& point) override;
    bool OnMouseMove(const TWindowPoint& point) override;
    bool OnMouseLeave() override;

    // Lays the text out again when it differs (nothing without a layout).
    virtual void SetText(const TSharedString& text);
    // The layout's text; empty without a layout.
    virtual TSharedString GetText() const;

    // Makes the layout of the label in a box of width x height and sizes the
    // window to it.
    void BuildLayout(const TSharedString& label, int width, int height, int flags, const TSharedString& face, int size,
                     const TColorF& colour);
    // A new colour is drawn only where the last drawing lit pixels, when
    // nothing else changed since.
    void SetColor(const TColorF& colour);
    void SetRotation(float degrees, int originX, int originY);
    // The text's bounds at scale 1.
    TRect GetTextBounds() const;

    // Another language's strings were loaded: a text still showing what its
    // label gave it shows the label's text in that language. True when the
    // text changed.
    bool Relocalize();
    // The string-table label the text was made from; empty when its label
    // was no label of the table (empty, "#...", a number) or labels were not
    // localized.
    const TSharedString& GetLabelKey() const { return m_labelKey; }

    TTextLayout* GetLayout() const { return m_layout.get(); }
    float GetScale() const { return m_scale; }
    float GetOpacity() const { return m_opacity; }
    int GetPadding() const { return m_padding; }
    const TSharedString& GetPressedLink() const { return m_pressedLink; }

private:
    std::unique_ptr<TTextLayout> m_layout;
    float m_scale = 1.0f;
    float m_opacity = 1.0f;
    int m_padding = 0;
    float m_scrollBias = 0.5f;
    TSharedString m_pressedLink;
    TSharedString m_labelKey;
    TSharedString m_labelText;  // what the label gave, to tell it from a text set since
    // What the last drawing lit (window pixels) and what it was drawn from:
    // a new colour on the same lines, size and scale lights the same pixels.
    struct DrawnInk {
        bool known = false;
        TRect rect;
        uint64_t revision = 0;
        int width = 0;
        int height = 0;
        float scale = 1.0f;
        int padding = 0;
    };
    DrawnInk m_ink;
};

// Relocalize on every text at and below the window; the count of texts that
// changed.
int RelocalizeTexts(TWindow* root);
