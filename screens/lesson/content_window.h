// ContentWindow: the list browser under the lesson choosers (the practice
// texts, the past lessons, the custom lessons). It shows a list of content
// items (tutor/content_tree.h) on a fixed number of button rows with a
// slider, scroll buttons, a folder picture on categories and a back arrow on
// the entry that leads out of a category, and turns clicks into the three
// operations each chooser gives: the rows were refilled (ResetSelection), an
// item was clicked once (OnItemSelected), an item was clicked a second time
// or started with "btn_start" (OnItemActivated). It loads no items itself:
// the chooser fills rootItems and calls Refresh(0).
//
// The chooser's script gives the windows, found by name at any depth: the
// rows "btn_file0" to "btn_file<rowCount - 1>" (buttons, each holding a
// KText "txt" and a picture "img"), the slider "sliderContent" and the
// window "ScrollLock" (both shown only while some items do not fit), and the
// buttons "btn_scrollUp", "btn_scrollDown" and "btn_start". A row, label or
// picture the script lacks is skipped; its item still holds the row.
//
// Every refill releases the rows, so the first click after scrolling,
// opening a category or refreshing is always a first click.
//
// The class is abstract: its type creator makes nothing, and each chooser is
// registered under its own type name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "ui/window.h"

class ContentCategory;
class ContentItem;
class TButton;
class TSlider;
class TTexture;

class ContentWindow : public TWindow {
public:
    // The rows of a chooser unless it sets rowCount in its constructor.
    static constexpr uint32_t kDefaultRowCount = 7;

    ContentWindow();
    ~ContentWindow() override;

    // The creator behind the class identity: it makes nothing.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Takes the two pictures, the slider and its lock.
    void PostInit(const TStyleLookup& style) override;
    // The rows, the scroll buttons, "btn_start" and the slider; true for a
    // message it took.
    bool OnMessage(TMessage& message) override;

    // --- The chooser's operations ---
    // The rows were refilled: every row released, none clicked last. A
    // chooser empties its details first, then calls this.
    virtual void ResetSelection();
    virtual void OnItemSelected(const std::shared_ptr<ContentItem>& item) = 0;
    virtual void OnItemActivated(const std::shared_ptr<ContentItem>& item) = 0;

    // --- Browsing ---
    // The top level again, from item `first` on.
    void Refresh(int32_t first);
    // The category's back entry and children; an empty category shows the
    // top level (the selection stays).
    void OpenCategory(const std::shared_ptr<ContentCategory>& category, int32_t first);
    // Fills the rows from shownItems[first] on; with `updateSlider` the
    // slider and its lock follow.
    void ShowList(int32_t first, bool updateSlider);
    // Moves the rows by `delta` items, within the list.
    void Scroll(int32_t delta);
    // Shows an item (or nothing) on row `row`.
    void ShowRow(const std::shared_ptr<ContentItem>& item, uint32_t row);

    // Items that lie below the last row; 0 when all fit.
    int32_t HiddenCount() const;

    // --- The window's data; the choosers and the tests read it ---
    std::shared_ptr<ContentItem> selectedItem;
    std::vector<std::shared_ptr<ContentItem>> rootItems;
    std::vector<std::shared_ptr<ContentItem>> shownItems;
    std::vector<std::shared_ptr<ContentItem>> rowItems;
    int32_t firstShown = 0;
    TButton* lastClickedRow = nullptr;    // not owned
    TSlider* slider = nullptr;            // not owned
    TWindow* scrollLockWindow = nullptr;  // not owned
    uint32_t rowCount = kDefaultRowCount;
    std::shared_ptr<TTexture> backIcon;
    std::shared_ptr<TTexture> folderIcon;

protected:
    // The descendant of that name when it is of class T.
    template <class T> T* FindAs(const TSharedString& name)
    {
        TWindow* found = FindChild(name, -1);
        return found != nullptr && found->IsKindOf(T::GetClassId()) ? static_cast<T*>(found) : nullptr;
    }
    // The row button "btn_file<row>", or null.
    TButton* RowButton(uint32_t row);
};
