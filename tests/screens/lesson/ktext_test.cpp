// The text label: made from script tables ("KText"), its text drawn once into
// a texture shown by a child image; shrinking to fit (the sizes it steps
// through, the size it keeps, and the picture matching a direct drawing at
// that size); later texts; the string-table label and its "##" row; styles
// that show nothing; and the picture drawn again, unchanged, when the display
// device comes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/string_table.h"
#include "render/texture.h"
#include "render/texture_data.h"
#include "screens/lesson/ktext.h"
#include "tests/render/display_test_support.h"
#include "tests/ui/widget_test_support.h"
#include "ui/image.h"
#include "ui/text.h"
#include "ui/text_layout.h"

namespace {

using widget_test::WidgetRig;

const char kFace[] = "fonts/text_sample.mvec";

// Eleven lines: in a box 40 pixels high they overflow at every size from 4 up.
const char kElevenLines[] = "one<br>two<br>three<br>four<br>five<br>six<br>seven<br>eight<br>nine<br>ten<br>eleven";

// A Lua font table of the sample font.
std::string Font(int size, const char* colour = "{0, 0, 0.5, 1}")
{
    return "font = {'" + std::string(kFace) + "', " + std::to_string(size) + ", " + colour + "}";
}

// A dialog on a rig whose scripts may make labels, with string-table rows.
struct LabelRig {
    explicit LabelRig(const std::vector<std::pair<std::string, std::string>>& strings = {{"##", "##"}})
    {
        rig.ui.manager->RegisterWindowType("KText", &KText::Create);
        std::string xml = "<Workbook><Table>";
        for (const auto& [label, text] : strings)
            xml += "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>";
        xml += "</Table></Workbook>";
        TStringTable* table = rig.running.platform->GetStringTable();
        table->Clear();
        table->LoadBytes(xml.data(), xml.size());
        dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 400, 300));
    }

    // A label "k" of the given fields.
    KText* Make(const std::string& fields)
    {
        static int count = 0;
        const std::string name = "k" + std::to_string(++count);
        return rig.Make<KText>(dialog, "KText{ name = '" + name + "', " + fields + " }()", name.c_str());
    }

    WidgetRig rig{400, 300};
    ProbeModal* dialog = nullptr;
};

// The pixels of a texture.
platform::Surface Pixels(const std::shared_ptr<TTexture>& texture)
{
    return *texture->GetData()->GetSurface();
}

// The label's picture, or an empty surface when it shows nothing.
platform::Surface Picture(const KText& label)
{
    TImage* image = label.GetImage();
    return image && image->GetTexture() ? Pixels(image->GetTexture()) : platform::Surface();
}

// The text drawn straight into a texture of that size, as a label draws it.
platform::Surface DirectDrawing(const char* text, int width, int height, int flags, int size, const TColorF& colour)
{
    std::shared_ptr<TTexture> texture = TTexture::Create(width, height, true);
    std::unique_ptr<TTextLayout> layout = CreateTextLayout(text, width, height, flags, kFace, size, colour);
    layout->SetReplaceMode();
    TTextDrawParams params;
    params.rect = TRect(0, 0, width, height);
    params.target = texture;
    layout->Draw(params);
    return Pixels(texture);
}

bool Same(const platform::Surface& a, const platform::Surface& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

int InkedPixels(const platform::Surface& surface)
{
    int count = 0;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            count += (surface.Pixel(x, y) >> 24) != 0;
    return count;
}

TEST(KTextTest, AScriptMakesALabelThatShowsItsTextAsAPicture)
{
    LabelRig r({{"##", "##"}, {"title", "Choose a lesson"}});
    const size_t tasks = static_cast<size_t>(r.rig.running.platform->GetRestoreList().Count());
    KText* label = r.Make("x = 10, y = 20, w = 200, h = 30, label = 'title', flags = 5, " + Font(20));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->GetClassName(), "KText");
    EXPECT_TRUE(label->IsKindOf(KText::GetClassId()));
    EXPECT_TRUE(label->IsKindOf(TWindow::GetClassId()));
    EXPECT_FALSE(label->IsKindOf(TText::GetClassId()));
    EXPECT_EQ(label->GetLabel(), TSharedString("Choose a lesson"));
    EXPECT_EQ(label->GetFace(), TSharedString(kFace));
    EXPECT_EQ(label->GetFontSize(), 20);
    EXPECT_FLOAT_EQ(label->GetColor().b, 0.5f);
    EXPECT_EQ(label->GetLayoutFlags(), kTextCenter | kTextMiddle);
    EXPECT_EQ(label->GetLabelFlags(), KText::kShrinkToFit);
    EXPECT_EQ(label->GetTextureWidth(), 200);
    EXPECT_EQ(label->GetTextureHeight(), 30);

    // One child: an image of the label's size at its corner, with an alpha
    // channel, that lets what lies beneath show through.
    ASSERT_EQ(label->GetChildCount(), 1);
    TImage* image = label->GetImage();
    ASSERT_EQ(label->GetChildren().front(), image);
    EXPECT_EQ(RectText(image->GetRect()), "0,0,200,30");
    EXPECT_EQ(image->GetTexture()->GetWidth(), 200u);
    EXPECT_TRUE(image->GetTexture()->GetData()->GetFlags() & kTextureAlpha);
    EXPECT_FALSE(image->GetFlags() & kWindowFullCover);
    EXPECT_TRUE(
        Same(Picture(*label), DirectDrawing("Choose a lesson", 200, 30, 5, 20, TColorF(0.0f, 0.0f, 0.5f, 1.0f))));

    // Its restore task is on the platform's list while it lives.
    EXPECT_NE(label->GetRefreshTask(), nullptr);
    EXPECT_EQ(static_cast<size_t>(r.rig.running.platform->GetRestoreList().Count()), tasks + 1);
    r.dialog->RemoveChild(label);
    delete label;
    EXPECT_EQ(static_cast<size_t>(r.rig.running.platform->GetRestoreList().Count()), tasks);
}

TEST(KTextTest, ShrinkingToFit)
{
    struct Case {
        const char* what;
        const char* text;
        int width, height;
        int size;
        const char* labelFlags;  // "" for the default (shrink)
        int kept;                // the size shown and kept
    } const cases[] = {
        {"a text that fits stays at the style's size", "Choose a lesson", 200, 30, 20, "", 20},
        {"also without shrinking", "Choose a lesson", 200, 30, 20, "KTextFlags = 0,", 20},
        {"an overflowing text without shrinking", kElevenLines, 120, 40, 20, "KTextFlags = 0,", 20},
        // 20 x 0.9 in single precision is 17.99...: 17, where 0.1 in double
        // precision would give 18, which is too wide.
        {"fits at 17, not at 18", "Choose a lesson", 118, 20, 20, "", 17},
        // 17, 13, 9, 5, then 2 is too small: the layout made at 5 is shown.
        {"never fits from 20", kElevenLines, 120, 40, 20, "", 5},
        // 43, 34, 23, 13, 6, then 2.
        {"never fits from 48", kElevenLines, 120, 40, 48, "", 6},
        {"a style size below the smallest is kept", kElevenLines, 120, 40, 3, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelRig r;
        KText* label = r.Make("w = " + std::to_string(c.width) + ", h = " + std::to_string(c.height) + ", " +
                              c.labelFlags + Font(c.size));
        ASSERT_NE(label, nullptr);
        label->SetText(c.text);
        EXPECT_EQ(label->GetFontSize(), c.kept);
        const platform::Surface picture = Picture(*label);
        EXPECT_GT(InkedPixels(picture), 0);
        EXPECT_TRUE(
            Same(picture, DirectDrawing(c.text, c.width, c.height, 0, c.kept, TColorF(0.0f, 0.0f, 0.5f, 1.0f))));
    }
}

TEST(KTextTest, ShrunkSizesUseTheSinglePrecisionTenth)
{
    struct Case {
        int size;
        std::vector<int> steps;
    } const cases[] = {
        {20, {17, 13, 9, 5, 2}},
        {48, {43, 34, 23, 13, 6, 2}},
        {10, {8, 6, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<int> steps;
        for (int size = c.size, step = 1; size >= KText::kSmallestSize; ++step)
            steps.push_back(size = KText::ShrunkSize(size, step));
        EXPECT_EQ(steps, c.steps);
    }
    // The tenth step leaves nothing.
    EXPECT_EQ(KText::ShrunkSize(1000, 10), 0);
}

TEST(KTextTest, LaterTextsStartFromTheKeptSize)
{
    LabelRig r;
    KText* label = r.Make("w = 120, h = 40, " + Font(20));
    ASSERT_NE(label, nullptr);
    // A style without a label shows the "##" row: nothing, until a text comes.
    EXPECT_EQ(label->GetImage(), nullptr);
    EXPECT_EQ(label->GetChildCount(), 0);

    label->SetText(kElevenLines);
    ASSERT_EQ(label->GetFontSize(), 5);
    TImage* first = label->GetImage();
    ASSERT_NE(first, nullptr);

    // A short text is shown at the kept size, in a new image.
    label->SetText("Short");
    EXPECT_EQ(label->GetFontSize(), 5);
    EXPECT_EQ(label->GetChildCount(), 1);
    EXPECT_NE(label->GetImage(), nullptr);
    EXPECT_TRUE(Same(Picture(*label), DirectDrawing("Short", 120, 40, 0, 5, TColorF(0.0f, 0.0f, 0.5f, 1.0f))));

    // Refilling a row with a text that never fits: 5 steps to 4, which does
    // not fit either, and the next step would be 3; so it stays at 4.
    for (int kept : {4, 4, 4}) {
        label->SetText(kElevenLines);
        EXPECT_EQ(label->GetFontSize(), kept);
        EXPECT_GT(InkedPixels(Picture(*label)), 0);
    }

    // An empty text removes the image.
    label->SetText("");
    EXPECT_EQ(label->GetImage(), nullptr);
    EXPECT_EQ(label->GetChildCount(), 0);
    EXPECT_EQ(label->GetFontSize(), 4);
}

TEST(KTextTest, TheLabelComesFromTheStringTable)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> strings;
        const char* fields;
        const char* shown;  // nullptr: nothing shown
    } const cases[] = {
        {"a label of the table", {{"##", "##"}, {"title", "Choose a lesson"}}, "label = 'title',", "Choose a lesson"},
        {"no label: the \"##\" row shows nothing", {{"##", "##"}}, "", nullptr},
        {"no label and no \"##\" row: the missing text", {}, "", "#####"},
        {"a label the table lacks", {{"##", "##"}}, "label = 'nothere',", "#####"},
        {"the \"##\" row giving a text", {{"##", "Empty row"}}, "", "Empty row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelRig r(c.strings);
        KText* label = r.Make(std::string("w = 200, h = 30, ") + c.fields + Font(16));
        ASSERT_NE(label, nullptr);
        if (c.shown == nullptr) {
            EXPECT_EQ(label->GetImage(), nullptr);
            continue;
        }
        EXPECT_EQ(label->GetLabel(), TSharedString(c.shown));
        ASSERT_NE(label->GetImage(), nullptr);
        EXPECT_TRUE(Same(Picture(*label), DirectDrawing(c.shown, 200, 30, 0, 16, TColorF(0.0f, 0.0f, 0.5f, 1.0f))));
    }
}

TEST(KTextTest, StylesThatShowNothing)
{
    struct Case {
        const char* what;
        std::string fields;
        const char* logged;  // once, when the style is read or the text drawn
    } const cases[] = {
        {"no font table", "w = 200, h = 30", "has no font table"},
        {"a font that is no table", "w = 200, h = 30, font = 'big'", "has no font table"},
        {"no size in the font table", "w = 200, h = 30, font = {'fonts/text_sample.mvec'}", "has font size -1"},
        {"a size below 1", "w = 200, h = 30, font = {'fonts/text_sample.mvec', 0.5}", "has font size 0"},
        {"no height", "w = 200, " + Font(16), "is 200 x 0"},
        {"no width", "h = 30, " + Font(16), "is 0 x 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelRig r({{"##", "##"}, {"title", "Choose a lesson"}});
        r.rig.log.Clear();
        KText* label = r.Make("label = 'title', " + c.fields);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetImage(), nullptr);
        EXPECT_EQ(r.rig.log.Count(c.logged), 1) << r.rig.log.Text();
        // Later texts show nothing either; a style without a usable font is
        // not reported again.
        r.rig.log.Clear();
        label->SetText("Another");
        EXPECT_EQ(label->GetImage(), nullptr);
        EXPECT_EQ(label->GetChildCount(), 0);
        EXPECT_EQ(r.rig.log.Count("font"), 0);
    }
}

// ---- The display device lost and restored ------------------------------------

// A display on the headless display system with a window tree whose scripts
// may make labels on the root screen (which clears each frame).
struct DisplayedLabels {
    DisplayedLabels()
    {
        display.SetDisplay(320, 240, false);
        const std::string strings = "<Workbook><Table><Row><Cell><Data>##</Data></Cell><Cell><Data>##</Data></Cell>"
                                    "</Row></Table></Workbook>";
        display.platformObject->GetStringTable()->LoadBytes(strings.data(), strings.size());
        fonts.Add(kFace, text_test::SampleFont());
        fonts.Add("fonts/default.mvec", text_test::SampleFont());
        ui.manager->SetScript(host);
        EXPECT_TRUE(host->DoLuaString(script_test::kCreateLibrary));
        ui.manager->RegisterWindowType("KText", &KText::Create);
        // The display is restored in place only after a few frames.
        for (int i = 0; i < 4; ++i)
            Frame();
    }
    ~DisplayedLabels() { host.reset(); }

    KText* Make(const std::string& lua, const char* name)
    {
        EXPECT_EQ(script_test::RunLua(host->GetState(), lua), "");
        TWindow* window = ui.root->FindChild(name, -1);
        return window && window->IsKindOf(KText::GetClassId()) ? static_cast<KText*>(window) : nullptr;
    }

    platform::Surface Frame()
    {
        ui.root->SetBackground(TColorF(1.0f, 1.0f, 0.9f, 1.0f));
        ui.manager->SetRenderer(GetProgramRenderer());
        ui.manager->SetDrawingSuspended(false);
        ui.manager->Invalidate();
        ui.host->time += 1000;
        ui.manager->DrawFrame();
        ui.manager->SetDrawingSuspended(true);
        ui.manager->SetRenderer(&ui.renderer);
        return display.LastFrame();
    }

    display_test::DisplayRig display{platform::DisplayCapabilities{}, false};
    text_test::MemoryFonts fonts;
    UiFixture ui;
    std::shared_ptr<TWindowScript> host = std::make_shared<TWindowScript>();
};

TEST(KTextRestoreTest, TheLabelsLookTheSameAfterTheDeviceComesBack)
{
    DisplayedLabels d;
    KText* fitting = d.Make("KText{ name = 'fitting', x = 10, y = 10, w = 200, h = 30, flags = 1, " + Font(20) + " }()",
                            "fitting");
    KText* shrunk = d.Make(
        "KText{ name = 'shrunk', x = 10, y = 60, w = 120, h = 40, " + Font(48, "{0.8, 0, 0, 1}") + " }()", "shrunk");
    ASSERT_TRUE(fitting && shrunk);
    fitting->SetText("Choose a lesson");
    shrunk->SetText(kElevenLines);
    ASSERT_EQ(shrunk->GetFontSize(), 6);
    const platform::Surface before = d.Frame();
    EXPECT_GT(InkedPixels(Picture(*fitting)), 0);

    // Losing the device clears the textures; restoring it draws the labels
    // again, into new textures, as they were shown.
    const std::shared_ptr<TTexture> old = fitting->GetImage()->GetTexture();
    d.display.data->SetDeviceLost();
    d.display.data->Restore();
    ASSERT_TRUE(d.display.data->IsDeviceReady());
    EXPECT_EQ(InkedPixels(Pixels(old)), 0);
    EXPECT_NE(fitting->GetImage()->GetTexture(), old);
    EXPECT_EQ(shrunk->GetFontSize(), 6);
    EXPECT_TRUE(Same(d.Frame(), before));

    // Again, through the platform's restore step alone.
    d.display.data->RestoreAssets();
    EXPECT_EQ(shrunk->GetFontSize(), 6);
    EXPECT_TRUE(Same(d.Frame(), before));
}

TEST(KTextRestoreTest, ALabelWithoutTextStaysBlankWhenTheDeviceComesBack)
{
    // The "##" row shows nothing, neither at first nor when the labels are
    // drawn again; a text given later is drawn again as it was.
    DisplayedLabels d;
    KText* blank = d.Make("KText{ name = 'blank', x = 10, y = 10, w = 200, h = 30, " + Font(20) + " }()", "blank");
    KText* filled = d.Make("KText{ name = 'filled', x = 10, y = 60, w = 200, h = 30, " + Font(20) + " }()", "filled");
    ASSERT_TRUE(blank && filled);
    filled->SetText("Choose a lesson");
    EXPECT_EQ(blank->GetImage(), nullptr);
    EXPECT_TRUE(blank->GetLabel().IsEmpty());
    d.display.data->SetDeviceLost();
    d.display.data->Restore();
    ASSERT_TRUE(d.display.data->IsDeviceReady());
    EXPECT_EQ(blank->GetImage(), nullptr);
    EXPECT_EQ(blank->GetChildCount(), 0);
    ASSERT_NE(filled->GetImage(), nullptr);
    EXPECT_GT(InkedPixels(Picture(*filled)), 0);
}

TEST(KTextRestoreTest, ADestroyedLabelLeavesTheRestoreList)
{
    DisplayedLabels d;
    TTaskList& restoreList = d.display.platformObject->GetRestoreList();
    const int tasks = restoreList.Count();
    KText* label = d.Make("KText{ name = 'gone', w = 200, h = 30, " + Font(20) + " }()", "gone");
    ASSERT_NE(label, nullptr);
    label->SetText("Going");
    EXPECT_EQ(restoreList.Count(), tasks + 1);
    d.ui.root->RemoveChild(label);
    d.ui.manager->DeleteLater(label);
    d.ui.manager->FlushDeletions();
    EXPECT_EQ(restoreList.Count(), tasks);
    // The restore runs the tasks that are left (a task of a deleted label
    // would be a use of freed memory).
    d.display.data->SetDeviceLost();
    d.display.data->Restore();
    EXPECT_TRUE(d.display.data->IsDeviceReady());
}

TEST(KTextRestoreTest, WithoutAPlatformThereIsNoTask)
{
    auto label = std::make_unique<KText>();
    EXPECT_EQ(label->GetRefreshTask(), nullptr);
}

}  // namespace
