// The list browser of the lesson choosers on a fixture screen with real
// buttons, KText labels and a slider: first and second clicks, "btn_start",
// the slider shown only while items are hidden, scrolling within the list,
// the slider's rounding, categories and their back entries, names that are
// not mark-up, and screens that lack some of the windows.
#include "screens/lesson/content_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/texture.h"
#include "tests/screens/lesson/chooser_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/content_tree.h"
#include "ui/message.h"
#include "ui/slider.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"

namespace {

using chooser_test::RowChecked;
using chooser_test::RowImage;
using chooser_test::RowText;
using screen_test::ScreenRig;
using screen_test::Str;

// The rows the next recording chooser has.
uint32_t g_rowCount = ContentWindow::kDefaultRowCount;

// A chooser that notes the calls of the three operations and, as every
// chooser does, opens a category or goes back when one is activated.
class RecordingChooser : public ContentWindow {
public:
    RecordingChooser() { rowCount = g_rowCount; }

    static std::unique_ptr<TWindow> Create() { return std::make_unique<RecordingChooser>(); }

    bool OnMessage(TMessage& message) override
    {
        if (message.GetType() == kSliderSet)
            ++sliderMessages;
        return ContentWindow::OnMessage(message);
    }

    void ResetSelection() override
    {
        calls.push_back("reset");
        ContentWindow::ResetSelection();
    }
    void OnItemSelected(const std::shared_ptr<ContentItem>& item) override
    {
        calls.push_back("selected " + Str(item->name));
    }
    void OnItemActivated(const std::shared_ptr<ContentItem>& item) override
    {
        calls.push_back("activated " + Str(item->name));
        if (item->IsKindOf(BackItem::GetClassId()))
            OpenCategory(static_cast<const BackItem&>(*item).target.lock(), 0);
        else if (item->IsKindOf(ContentCategory::GetClassId()))
            OpenCategory(std::static_pointer_cast<ContentCategory>(item), 0);
    }

    // The calls since the last look, without the refills' resets.
    std::vector<std::string> Taken()
    {
        std::vector<std::string> taken;
        for (const std::string& call : calls)
            if (call != "reset")
                taken.push_back(call);
        calls.clear();
        return taken;
    }

    std::vector<std::string> calls;
    int sliderMessages = 0;
};

std::shared_ptr<Content> Text(const std::string& name, std::weak_ptr<ContentCategory> parent = {})
{
    return Content::Create(TSharedString(name.data(), static_cast<int>(name.size())), "t.txt", parent, 0);
}

std::vector<std::shared_ptr<ContentItem>> Texts(int count)
{
    std::vector<std::shared_ptr<ContentItem>> items;
    for (int i = 0; i < count; ++i)
        items.push_back(Text("text " + std::to_string(i)));
    return items;
}

class ContentWindowTest : public ::testing::Test {
protected:
    ContentWindowTest()
    {
        g_rowCount = ContentWindow::kDefaultRowCount;
        screen.SetStrings({{"lesson_back_menu", "Back"}});
        screen.rig.ui.manager->RegisterWindowType("RecordingChooser", &RecordingChooser::Create);
        chooser_test::StageChooserPictures(screen);
    }
    ~ContentWindowTest() override { g_rowCount = ContentWindow::kDefaultRowCount; }

    // Opens the fixture screen over the main script's layer; the chooser has
    // `rows` rows under a script of `scriptRows` rows.
    RecordingChooser* Open(uint32_t rows = 7, chooser_test::ChooserScreen script = {})
    {
        g_rowCount = rows;
        script.type = "RecordingChooser";
        screen.Write("scripts/chooser.lua", chooser_test::ChooserScript(script));
        if (!screen.Waits()) {
            EXPECT_TRUE(screen.StartMainScript());
        }
        TWindowManager& manager = *screen.rig.ui.manager;
        manager.DoWindowLuaString(manager.GetTopModal(), "DoModal(\"scripts/chooser.lua\");");
        chooser = screen.FindAs<RecordingChooser>("chooser");
        EXPECT_NE(chooser, nullptr) << screen.rig.log.Text();
        return chooser;
    }
    RecordingChooser* OpenWith(std::vector<std::shared_ptr<ContentItem>> items, uint32_t rows = 7,
                               chooser_test::ChooserScreen script = {})
    {
        if (Open(rows, script) == nullptr)
            return nullptr;
        chooser->rootItems = std::move(items);
        chooser->Refresh(0);
        chooser->calls.clear();
        return chooser;
    }
    void ClickRow(int row)
    {
        ASSERT_TRUE(screen.ClickWindow(("btn_file" + std::to_string(row)).c_str())) << "row " << row;
        screen.Pass();
    }
    bool Send(const char* name, int32_t type = kButtonPress)
    {
        TMessage message(type, name);
        return chooser->OnMessage(message);
    }
    bool Shown(TWindow* window) { return window != nullptr && (window->GetFlags() & kWindowVisible) != 0; }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (uint32_t r = 0; r < chooser->rowCount; ++r)
            rows.push_back(RowText(screen, static_cast<int>(r)));
        return rows;
    }

    ScreenRig screen;
    RecordingChooser* chooser = nullptr;
};

TEST_F(ContentWindowTest, FirstClickSelectsSecondClickActivates)
{
    ASSERT_NE(OpenWith(Texts(5)), nullptr);
    EXPECT_STREQ(chooser->GetClassName(), "ContentWindow");
    EXPECT_TRUE(chooser->IsKindOf(ContentWindow::GetClassId()));
    EXPECT_TRUE(chooser->IsKindOf(TWindow::GetClassId()));
    EXPECT_EQ(ContentWindow::Create(), nullptr) << "the base is abstract";

    ClickRow(2);
    EXPECT_EQ(chooser->Taken(), std::vector<std::string>{"selected text 2"});
    EXPECT_EQ(chooser->selectedItem, chooser->rootItems[2]);
    EXPECT_TRUE(RowChecked(screen, 2));
    ClickRow(2);
    EXPECT_EQ(chooser->Taken(), std::vector<std::string>{"activated text 2"});
    // Row 3, then row 2: two first clicks.
    ClickRow(3);
    ClickRow(2);
    EXPECT_EQ(chooser->Taken(), (std::vector<std::string>{"selected text 3", "selected text 2"}));
    // "btn_start" activates the selection and is taken.
    EXPECT_TRUE(Send("btn_start"));
    EXPECT_EQ(chooser->Taken(), std::vector<std::string>{"activated text 2"});

    // Rows without an item, rows beyond the list and names that are no row
    // number do nothing.
    for (const char* name : {"btn_file5", "btn_file6", "btn_file7", "btn_file99999999999", "btn_file-1", "btn_filex",
                             "btn_file", "btn_file2x"}) {
        Send(name);
        EXPECT_EQ(chooser->Taken(), std::vector<std::string>{}) << name;
    }
    EXPECT_FALSE(Send("btn_other"));
    EXPECT_FALSE(Send("btn_file2", kSliderSet)) << "only button presses act on rows";
}

TEST_F(ContentWindowTest, StartWithoutSelectionIsNotTaken)
{
    ASSERT_NE(OpenWith(Texts(3)), nullptr);
    EXPECT_FALSE(Send("btn_start"));
    EXPECT_EQ(chooser->Taken(), std::vector<std::string>{});
}

// Every refill releases the rows: the click after it is a first click, even
// on the row clicked before.
TEST_F(ContentWindowTest, ARefillMakesTheNextClickAFirst)
{
    ASSERT_NE(OpenWith(Texts(12)), nullptr);
    const std::vector<std::string> refills[] = {{"btn_scrollDown", "btn_scrollUp"}, {"refresh"}};
    for (const std::vector<std::string>& refill : refills) {
        chooser->Refresh(0);
        ClickRow(2);
        for (const std::string& name : refill) {
            if (name == "refresh")
                chooser->Refresh(0);
            else
                EXPECT_FALSE(Send(name.c_str())) << "scrolling goes on to the script";
        }
        EXPECT_FALSE(RowChecked(screen, 2));
        EXPECT_EQ(chooser->lastClickedRow, nullptr);
        ClickRow(2);
        EXPECT_EQ(chooser->Taken(), (std::vector<std::string>{"selected text 2", "selected text 2"}));
    }
}

// The slider and its lock show only while items are hidden; scrolling stops
// at both ends.
TEST_F(ContentWindowTest, TheSliderShowsWhileItemsAreHidden)
{
    struct Case {
        int items;
        uint32_t rows;
        bool slider;
    };
    const Case cases[] = {{0, 7, false}, {6, 7, false}, {7, 7, false}, {8, 7, true},
                          {7, 8, false}, {8, 8, false}, {9, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items on " + std::to_string(c.rows) + " rows");
        chooser_test::ChooserScreen script;
        script.rows = static_cast<int>(c.rows);
        ASSERT_NE(OpenWith(Texts(c.items), c.rows, script), nullptr);
        EXPECT_EQ(Shown(chooser->slider), c.slider);
        EXPECT_EQ(Shown(chooser->scrollLockWindow), c.slider);
        EXPECT_EQ(chooser->HiddenCount(), c.slider ? c.items - static_cast<int>(c.rows) : 0);
        const int shown = std::min<int>(c.items, static_cast<int>(c.rows));
        for (int r = 0; r < static_cast<int>(c.rows); ++r)
            EXPECT_EQ(RowText(screen, r), r < shown ? "text " + std::to_string(r) : "(hidden)") << r;
        EXPECT_FALSE(Send("btn_scrollUp"));
        EXPECT_EQ(chooser->firstShown, 0) << "up at the top stays";
        if (c.slider) {
            EXPECT_EQ(chooser->slider->GetValue(), 0.0f);
            Send("btn_scrollDown");
            EXPECT_EQ(chooser->firstShown, 1);
            EXPECT_EQ(chooser->slider->GetValue(), 1.0f);
            EXPECT_EQ(chooser->sliderMessages, 0) << "the list sets its slider silently";
            EXPECT_EQ(RowText(screen, 0), "text 1");
            Send("btn_scrollDown");
            EXPECT_EQ(chooser->firstShown, 1) << "down at the bottom stays";
        } else {
            Send("btn_scrollDown");
            EXPECT_EQ(chooser->firstShown, 0);
        }
        screen.rig.ui.manager->DoPopModal("ChooserDialog");
        screen.Settle();
    }
}

// A slider message takes the first row as the value times the hidden items,
// plus a half, truncated; the slider is not set again.
TEST_F(ContentWindowTest, TheSliderPicksTheFirstRowRounded)
{
    ASSERT_NE(OpenWith(Texts(20)), nullptr);  // 13 hidden
    struct Case {
        float value;
        int first;
    };
    const Case cases[] = {{0.0f, 0}, {0.038f, 0}, {0.0385f, 1}, {0.49f, 6}, {0.5f, 7}, {0.99f, 13}, {1.0f, 13}};
    for (const Case& c : cases) {
        chooser->slider->SetValue(c.value, false);
        EXPECT_EQ(chooser->firstShown, c.first) << c.value;
        EXPECT_EQ(chooser->slider->GetValue(), c.value) << "the slider stays where it was put";
        EXPECT_EQ(RowText(screen, 0), "text " + std::to_string(c.first));
    }
    // Another slider's message is not this list's.
    chooser->Scroll(-20);
    EXPECT_FALSE(Send("otherSlider", kSliderSet));
    EXPECT_EQ(chooser->firstShown, 0);
}

// Three levels of categories: each opened list starts with its back entry,
// which leads to the level above; the top level has none.
TEST_F(ContentWindowTest, CategoriesOpenWithABackEntryToTheirParent)
{
    auto first = ContentCategory::Create("First", {});
    auto second = ContentCategory::Create("Second", first);
    auto third = ContentCategory::Create("Third", second);
    first->children = {second, Text("one", first)};
    second->children = {third, Text("two", second)};
    third->children = {Text("three", third)};
    ASSERT_NE(OpenWith({Text("top"), first}), nullptr);
    screen.SetStrings({{"lesson_back_menu", "Back"}});

    struct Step {
        int row;
        std::vector<std::string> rows;
    };
    const Step steps[] = {
        {1, {"Back", "Second", "one"}},  // into First
        {1, {"Back", "Third", "two"}},   // into Second
        {1, {"Back", "three"}},          // into Third
        {0, {"Back", "Third", "two"}},   // back to Second
        {0, {"Back", "Second", "one"}},  // back to First
        {0, {"top", "First"}},           // back to the top
    };
    for (const Step& step : steps) {
        ClickRow(step.row);
        ClickRow(step.row);
        std::vector<std::string> rows = Rows();
        rows.resize(step.rows.size());
        EXPECT_EQ(rows, step.rows);
        EXPECT_EQ(RowText(screen, static_cast<int>(step.rows.size())), "(hidden)");
        EXPECT_EQ(chooser->firstShown, 0);
    }
    // Opening a category forgets the selection; the back entry's picture is
    // the arrow, a category's the folder, a text's none.
    ClickRow(1);
    ClickRow(1);
    EXPECT_EQ(chooser->selectedItem, nullptr);
    ASSERT_NE(chooser->backIcon, nullptr);
    ASSERT_NE(chooser->folderIcon, nullptr);
    EXPECT_EQ(RowImage(screen, 0)->GetTexture(), chooser->backIcon);
    EXPECT_EQ(RowImage(screen, 1)->GetTexture(), chooser->folderIcon);
    EXPECT_EQ(RowImage(screen, 2)->GetTexture(), nullptr);
    EXPECT_EQ(RowImage(screen, 3)->GetTexture(), nullptr) << "an empty row shows no picture";

    // An empty category shows the top level and keeps the selection.
    ClickRow(2);
    const std::shared_ptr<ContentItem> selected = chooser->selectedItem;
    chooser->OpenCategory(nullptr, 0);
    EXPECT_EQ(RowText(screen, 0), "top");
    EXPECT_EQ(chooser->selectedItem, selected);
    // A category without children opens to its back entry alone.
    auto empty = ContentCategory::Create("Empty", {});
    chooser->OpenCategory(empty, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Back", "(hidden)", "(hidden)", "(hidden)", "(hidden)", "(hidden)",
                                                "(hidden)"}));
}

// Names are single-byte text: the label shows them escaped, the item keeps
// them as they are.
TEST_F(ContentWindowTest, NamesReachTheLabelsEscaped)
{
    const std::string names[] = {"a<b>bold</b>", "back\\slash\\", "Espa\xF1ol", "50% off %d %1%", "\x80 euro"};
    std::vector<std::shared_ptr<ContentItem>> items;
    for (const std::string& name : names)
        items.push_back(Text(name));
    ASSERT_NE(OpenWith(items), nullptr);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(RowText(screen, r), Str(EscapeMarkup(names[r]))) << r;
        EXPECT_EQ(Str(chooser->rowItems[static_cast<size_t>(r)]->name), names[r]);
    }
    EXPECT_EQ(RowText(screen, 2), "Espa\xC3\xB1ol");
    EXPECT_EQ(RowText(screen, 0), "a\\<b>bold\\</b>");
}

// A screen with fewer rows than the chooser, or rows without a label or a
// picture: the missing parts are skipped and every item keeps its row.
TEST_F(ContentWindowTest, MissingPiecesAreSkipped)
{
    chooser_test::ChooserScreen script;
    script.rowWithoutText = 2;
    script.rowWithoutImage = 3;
    ASSERT_NE(OpenWith(Texts(10), 8, script), nullptr);
    ASSERT_EQ(chooser->rowItems.size(), 8u);
    EXPECT_EQ(Str(chooser->rowItems[7]->name), "text 7") << "the row the screen lacks still holds its item";
    EXPECT_EQ(RowText(screen, 7), "(missing)");
    EXPECT_EQ(RowText(screen, 2), "(no label)");
    EXPECT_EQ(RowImage(screen, 3), nullptr);
    EXPECT_TRUE(Shown(chooser->slider));
    Send("btn_scrollDown");
    Send("btn_scrollDown");
    EXPECT_EQ(chooser->firstShown, 2);
    EXPECT_EQ(RowText(screen, 0), "text 2");
    ClickRow(3);
    EXPECT_EQ(chooser->Taken(), std::vector<std::string>{"selected text 5"});
    EXPECT_TRUE(Send("btn_file7")) << "a row the screen lacks is still a row";
    EXPECT_EQ(chooser->Taken(), std::vector<std::string>{"selected text 9"});
}

// A screen without a slider, its lock or the pictures still scrolls; a
// scroll before the first refill starts from the top.
TEST_F(ContentWindowTest, AScreenWithoutSliderOrPicturesStillScrolls)
{
    ASSERT_NE(Open(), nullptr);
    // Before any refill.
    EXPECT_EQ(chooser->firstShown, 0);
    chooser->Scroll(1);
    EXPECT_EQ(chooser->firstShown, 0);
    chooser->Scroll(-1);
    EXPECT_EQ(chooser->firstShown, 0);

    chooser->slider = nullptr;
    chooser->scrollLockWindow = nullptr;
    chooser->backIcon = nullptr;
    chooser->folderIcon = nullptr;
    auto category = ContentCategory::Create("Folder", {});
    chooser->rootItems = Texts(9);
    chooser->rootItems.push_back(category);
    chooser->Refresh(0);
    for (int i = 0; i < 5; ++i)
        Send("btn_scrollDown");
    EXPECT_EQ(chooser->firstShown, 3);
    EXPECT_EQ(RowText(screen, 6), "Folder");
    EXPECT_EQ(RowImage(screen, 6)->GetTexture(), nullptr);
    EXPECT_FALSE(Send("sliderContent", kSliderSet));
    EXPECT_EQ(chooser->firstShown, 3);
}

}  // namespace
