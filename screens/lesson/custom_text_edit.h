// TCustomTextEdit: the tutor's single-line text entry, which scripts get for
// the window type "TextEdit". Beyond the window system's edit it offers
//  - an initial text (a hint such as "Type your name") that the first click,
//    or the first key the edit asks CanEdit about, removes;
//  - a companion window (typically the OK button) that is shown while the
//    field holds text and hidden while it is empty: after every key or click
//    that changed the text. Its visibility at start is the screen script's;
//  - the typing clicks, held loaded for the field's lifetime (it does not
//    play them itself).
//
// Style: the edit's, plus "clearinitial" (the style's text is an initial
// text) and "enablewindow" (the companion's name, looked up at all depths
// under the field's modal layer).
#pragma once

#include <cstdint>
#include <memory>

#include "framework/asset_map.h"
#include "framework/shared_string.h"
#include "ui/text_edit.h"

class TCustomTextEdit : public TTextEdit {
public:
    // The typing clicks kept loaded, ended by a null entry.
    static const char* const kTypingSounds[];

    TCustomTextEdit();
    ~TCustomTextEdit() override;

    // The creator of the type "TextEdit" in the tutor and the class identity
    // of TCustomTextEdit.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    void Init(const TStyleLookup& style) override;
    // The first click on an initial text removes it and goes no further.
    bool OnMouseUp(const TWindowPoint& point) override;
    bool OnChar(uint8_t character) override;
    bool OnKeyDown(uint8_t key, int32_t modifiers) override;
    // An initial text goes at the first question, whatever the answer.
    bool CanEdit(int kind, int character) override;

    // The companion is shown while the field holds text, hidden while it is
    // empty; nothing without one.
    void UpdateEnableWindow();

    bool IsCleared() const { return m_cleared; }
    const TSharedString& GetEnableWindowName() const { return m_enableWindow; }
    const TAssetMap& GetSounds() const { return m_sounds; }

private:
    // Empties the initial text (text and caret) the first time.
    void ClearInitialText();
    // Calls the handler; when it changed the text, the companion follows.
    template <class Handler> bool FollowingText(Handler handler);

    TAssetMap m_sounds;
    TSharedString m_enableWindow;
    bool m_cleared = true;
};
