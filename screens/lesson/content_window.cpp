/*
 * Drives a paged list of content items on a fixed set of button rows. Refresh and OpenCategory
 * choose shownItems; ShowList copies the items from a given index onto the rows through ShowRow,
 * which records each row's item in rowItems, and every fill ends in ResetSelection. OnMessage maps
 * the slider, the scroll buttons, "btn_start" and the row buttons onto ShowList, Scroll and the
 * chooser's OnItemSelected and OnItemActivated. lastClickedRow, cleared on each fill, tells a
 * first click on a row from a second click on the same row.
 */
#include "screens/lesson/content_window.h"

#include <algorithm>
#include <string_view>

#include "render/texture.h"
#include "screens/app/screen_helpers.h"
#include "screens/lesson/ktext.h"
#include "screens/lesson/lesson_titles.h"
#include "tutor/content_tree.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/message.h"
#include "ui/slider.h"
#include "ui/text_markup.h"

namespace {

// OnMessage treats only names with this prefix as row clicks, so it must match the pattern RowName
// formats.
constexpr char kRowPrefix[] = "btn_file";

TSharedString RowName(uint32_t row)
{
    // Row 3 gives "btn_file3"; FindChild with -1 looks for it at any depth.
    return TSharedString::Format("btn_file%u", row);
}

}  // namespace

ContentWindow::ContentWindow() = default;
ContentWindow::~ContentWindow() = default;

std::unique_ptr<TWindow> ContentWindow::Create()
{
    return nullptr;
}

TClassId ContentWindow::GetClassId()
{
    // The address of the class's own creator serves as its identity, so each class that has its
    // own Create gets a distinct id.
    return reinterpret_cast<TClassId>(&ContentWindow::Create);
}

const char* ContentWindow::GetClassName() const
{
    return "ContentWindow";
}

bool ContentWindow::IsKindOf(TClassId id) const
{
    // A derived chooser answers for its own id and then asks this class, so it is a kind of
    // ContentWindow and of TWindow.
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void ContentWindow::PostInit(const TStyleLookup& style)
{
    // The pictures and windows are looked up once and kept as non-owning pointers. Any that is
    // missing stays null, and every use checks for that.
    backIcon = TTexture::Get("ui/back_arrow");
    folderIcon = TTexture::Get("ui/folder");
    slider = FindAs<TSlider>("sliderContent");
    scrollLockWindow = FindChild("ScrollLock", -1);
    TWindow::PostInit(style);
}

TButton* ContentWindow::RowButton(uint32_t row)
{
    return CastToButton(FindChild(RowName(row), -1));
}

void ContentWindow::ShowRow(const std::shared_ptr<ContentItem>& item, uint32_t row)
{
    // rowItems only grows. The item is stored before the button is looked up, so a row without a
    // button still holds its item and a click on it can still be matched.
    if (row >= rowItems.size())
        rowItems.resize(row + 1);
    rowItems[row] = item;

    TButton* button = RowButton(row);
    if (button == nullptr)
        return;
    KText* text = nullptr;
    if (TWindow* found = button->FindChild("txt", -1); found != nullptr && found->IsKindOf(KText::GetClassId()))
        text = static_cast<KText*>(found);
    TImage* image = nullptr;
    if (TWindow* found = button->FindChild("img", -1); found != nullptr && found->IsKindOf(TImage::GetClassId()))
        image = static_cast<TImage*>(found);

    // The row is visible only while it has an item; a null item hides the button.
    button->SetFlags(item != nullptr ? static_cast<uint32_t>(kWindowVisible) : 0u);
    if (text != nullptr) {
        // The name stays as it is in the item (a lesson's title); the label
        // shows it escaped, in the learner's language when it names the
        // lesson in both.
        const TSharedString name = item != nullptr ? TitleForLearner(item->name, LearnerIsSpanish()) : TSharedString();
        text->SetText(EscapeMarkup(std::string_view(name.CStr(), static_cast<size_t>(name.Length()))));
    }
    if (image != nullptr) {
        std::shared_ptr<TTexture> icon;
        // A back entry gets the arrow and a category the folder; any other item, and an empty row,
        // gets a null picture.
        if (item != nullptr && item->IsKindOf(BackItem::GetClassId()))
            icon = backIcon;
        else if (item != nullptr && item->IsKindOf(ContentCategory::GetClassId()))
            icon = folderIcon;
        image->SetImage(icon, 1.0f);
    }
}

int32_t ContentWindow::HiddenCount() const
{
    // Signed: fewer items than rows hide nothing.
    return std::max(static_cast<int32_t>(shownItems.size()) - static_cast<int32_t>(rowCount), 0);
}

void ContentWindow::ShowList(int32_t first, bool updateSlider)
{
    for (uint32_t r = 0; r < rowCount; ++r) {
        // The sum is taken in 64 bits so a large first index cannot overflow. With first = -1, row
        // 0 falls outside the list and is shown empty.
        const int64_t at = static_cast<int64_t>(first) + r;
        ShowRow(at >= 0 && at < static_cast<int64_t>(shownItems.size()) ? shownItems[static_cast<size_t>(at)] : nullptr,
                r);
    }
    // first is stored as it was given. Scroll and the slider clamp it, but Refresh and
    // OpenCategory pass it through unchanged.
    firstShown = first;
    // This is virtual, so the chooser's override runs after every fill.
    ResetSelection();
    if (!updateSlider)
        return;
    const int32_t hidden = HiddenCount();
    const uint32_t flags = hidden > 0 ? static_cast<uint32_t>(kWindowVisible) : 0u;
    if (slider != nullptr)
        slider->SetFlags(flags);
    if (scrollLockWindow != nullptr)
        scrollLockWindow->SetFlags(flags);
    if (hidden > 0 && slider != nullptr)
        slider->SetValue(static_cast<float>(firstShown) / static_cast<float>(hidden), true);
}

void ContentWindow::Scroll(int32_t delta)
{
    const int64_t first = static_cast<int64_t>(firstShown) + delta;
    // With 10 items on 7 rows, HiddenCount is 3, so Scroll(1) from 3 asks for 4 and is clamped
    // back to 3.
    ShowList(static_cast<int32_t>(std::clamp<int64_t>(first, 0, HiddenCount())), true);
}

void ContentWindow::Refresh(int32_t first)
{
    shownItems = rootItems;
    ShowList(first, true);
}

void ContentWindow::OpenCategory(const std::shared_ptr<ContentCategory>& category, int32_t first)
{
    // A null category shows the top level, and selectedItem is kept.
    if (category == nullptr) {
        shownItems = rootItems;
        ShowList(first, true);
        return;
    }
    shownItems.clear();
    shownItems.reserve(category->children.size() + 1);
    // The back entry refers to the parent. When the weak pointer has expired, lock gives null.
    shownItems.push_back(BackItem::Create(category->parent.lock()));
    shownItems.insert(shownItems.end(), category->children.begin(), category->children.end());
    ShowList(first, true);
    // The selection is cleared after the fill, because ShowList only released the rows.
    selectedItem.reset();
}

void ContentWindow::ResetSelection()
{
    for (uint32_t r = 0; r < rowCount; ++r) {
        if (TButton* button = RowButton(r))
            button->SetToggleState(false);
    }
    lastClickedRow = nullptr;
}

bool ContentWindow::OnMessage(TMessage& message)
{
    if (message.GetType() == kSliderSet) {
        if (slider == nullptr || message.GetName() != slider->GetName())
            return false;
        const int32_t hidden = HiddenCount();
        const float value = std::clamp(slider->GetValue(), 0.0f, 1.0f);
        // The slider value is rounded to the nearest row. For example, 0.5 with 3 hidden gives 1.5
        // + 0.5 = 2. The slider is not set again, so it stays where the learner put it.
        ShowList(std::min(static_cast<int32_t>(value * static_cast<float>(hidden) + 0.5f), hidden), false);
        return false;
    }
    if (message.GetType() != kButtonPress)
        return false;
    const TSharedString& name = message.GetName();
    if (name == TSharedString("btn_scrollDown")) {
        Scroll(1);
        return false;
    }
    if (name == TSharedString("btn_scrollUp")) {
        Scroll(-1);
        return false;
    }
    if (name == TSharedString("btn_start")) {
        if (selectedItem == nullptr)
            return false;
        // The chooser may replace the selection while it acts.
        const std::shared_ptr<ContentItem> item = selectedItem;
        OnItemActivated(item);
        return true;
    }
    constexpr int kRowPrefixLength = static_cast<int>(sizeof kRowPrefix) - 1;
    // The length is checked first, so Substring is never asked for more characters than the name
    // holds.
    if (name.Length() < kRowPrefixLength || name.Substring(0, kRowPrefixLength) != TSharedString(kRowPrefix))
        return false;
    const int32_t row = RowOfButtonName(name, kRowPrefix, rowCount);
    // A row name that gives no row, or a row without an item, still counts as handled but does
    // nothing.
    if (row < 0 || static_cast<size_t>(row) >= rowItems.size() || rowItems[static_cast<size_t>(row)] == nullptr)
        return true;
    // The item outlives a refill the chooser makes while it acts on it.
    const std::shared_ptr<ContentItem> item = rowItems[static_cast<size_t>(row)];
    TButton* button = RowButton(static_cast<uint32_t>(row));
    // Only a second click on the same button, with no refill in between, activates the item.
    if (button != nullptr && button == lastClickedRow) {
        OnItemActivated(item);
    } else {
        // A first click remembers the button and the item and reports the selection. The row's
        // toggle state is not changed here.
        lastClickedRow = button;
        selectedItem = item;
        OnItemSelected(item);
    }
    return true;
}
