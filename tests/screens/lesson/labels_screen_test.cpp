// A screen of labels and a name field, drawn headless and compared with
// golden frames (tests/data/screens/): a coloured title, labels placed by the
// layout flags, a label shrunk to fit its row, and the name field with its
// initial text and its OK button hidden; then, after a typed letter, the
// letter with the caret and the OK button shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screens/lesson/custom_text_edit.h"
#include "screens/lesson/ktext.h"
#include "tests/platform/raster_test_util.h"
#include "tests/ui/widget_test_support.h"

namespace {

using widget_test::WidgetRig;

// Builds a solid picture of width × height pixels, all of one ARGB value; the product is taken in
// size_t, so 320 × 200 gives 64000 entries with no 32-bit overflow.
std::vector<uint32_t> Filled(uint32_t width, uint32_t height, uint32_t argb)
{
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, argb);
}

TEST(LabelsScreenTest, LabelsAndANameField)
{
    WidgetRig rig(320, 200);
    // The script below makes windows of both type names, so they are registered before rig.Lua
    // runs it.
    rig.ui.manager->RegisterWindowType("KText", &KText::Create);
    rig.ui.manager->RegisterWindowType("TextEdit", &TCustomTextEdit::Create);
    // Each picture has the size the script uses it at: the 96 × 40 box matches the 96 × 40 labels
    // drawn on it.
    rig.AddPicture("images/backdrop.png", 320, 200, Filled(320, 200, 0xFFE6DCC6u));
    rig.AddPicture("images/box.png", 96, 40, Filled(96, 40, 0xFFDDE4F0u));
    rig.AddPicture("images/field.png", 200, 26, Filled(200, 26, 0xFFFFFFFFu));
    rig.AddPicture("images/ok.png", 44, 26, Filled(44, 26, 0xFF2E8B3Au));
    ProbeModal* dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 320, 200));
    // The caret's blink is timed from this clock reading, so later times are offsets from it.
    const uint32_t start = rig.now;
    // rig.Lua returns the empty string when the script runs without error. Flags 5 centre and
    // middle a label, 0 keeps it at the left top and 10 puts it at the right bottom. The OK label
    // is made inside the 'ok' bitmap's table, and enablewindow names that bitmap.
    ASSERT_EQ(
        rig.Lua(
            "local font = 'fonts/text_sample.mvec' "
            "Bitmap{ image = 'images/backdrop.png' }() "
            "KText{ name = 'title', x = 10, y = 6, w = 300, h = 30, flags = 5, "
            "  font = {font, 24, {0.75, 0.2, 0.1, 1}} }() "
            "Bitmap{ x = 8, y = 44, image = 'images/box.png' }() "
            "Bitmap{ x = 112, y = 44, image = 'images/box.png' }() "
            "Bitmap{ x = 216, y = 44, image = 'images/box.png' }() "
            "KText{ name = 'left', x = 8, y = 44, w = 96, h = 40, flags = 0, font = {font, 14, {0, 0, 0, 1}} }() "
            "KText{ name = 'centre', x = 112, y = 44, w = 96, h = 40, flags = 5, font = {font, 14, {0, 0, 0.6, 1}} }() "
            "KText{ name = 'right', x = 216, y = 44, w = 96, h = 40, flags = 10, font = {font, 14, {0, 0.45, 0, 1}} "
            "}() "
            "Bitmap{ x = 8, y = 90, image = 'images/box.png' }() "
            "KText{ name = 'shrunk', x = 8, y = 90, w = 96, h = 40, font = {font, 20, {0.3, 0, 0.5, 1}} }() "
            "Bitmap{ x = 10, y = 150, image = 'images/field.png' }() "
            "TextEdit{ name = 'name', x = 14, y = 152, w = 192, h = 22, clearinitial = true, enablewindow = 'ok', "
            "  label = 'Your name', length = 20, font = {font, 16, {0.35, 0.35, 0.35, 1}} }() "
            "Bitmap{ name = 'ok', x = 220, y = 150, image = 'images/ok.png', "
            "  KText{ name = 'oklabel', w = 44, h = 26, flags = 5, font = {font, 16, {1, 1, 1, 1}} }, }()"),
        "");
    // Each label gets its text here, after the script has made it.
    for (const auto& [name, text] :
         std::vector<std::pair<const char*, const char*>>{{"title", "Choose a lesson"},
                                                          {"left", "Left, top"},
                                                          {"centre", "Centre"},
                                                          {"right", "Right, bottom"},
                                                          {"shrunk", "Practice the home row keys"},
                                                          {"oklabel", "OK"}}) {
        TWindow* window = dialog->FindChild(name, -1);
        ASSERT_TRUE(window && window->IsKindOf(KText::GetClassId())) << name;
        static_cast<KText*>(window)->SetText(text);
    }
    // "Practice the home row keys" overflows 96 × 40 at size 20, so the label shrinks; the exact
    // size is left to the golden frame.
    EXPECT_LT(static_cast<KText*>(dialog->FindChild("shrunk", -1))->GetFontSize(), 20);
    auto* field = static_cast<TCustomTextEdit*>(dialog->FindChild("name", -1));
    TWindow* ok = dialog->FindChild("ok", -1);
    ASSERT_TRUE(field && ok);
    // The screen hides the button until a name is typed.
    ok->SetFlags(ok->GetFlags() & ~kWindowVisible);
    // With the focus on the field, the typed key goes to it.
    rig.ui.manager->SetFocusWindow(field);

    // The caret in the visible half of its blink.
    rig.now = start + 500;
    // The field reads the new time here, so the frame shows the caret at 500 ms.
    field->UpdateDisplay();
    EXPECT_TRUE(
        raster_test::MatchesGolden(rig.DrawFrame(TColorF(1.0f, 1.0f, 1.0f, 1.0f)), "labels_and_name_field", "screens"));

    // Key returns true when the character was handled. Typing into the field shows the window
    // named by enablewindow, which is checked below.
    EXPECT_TRUE(rig.ui.Key(kEventChar, 'J'));
    rig.now = start + 1300;
    field->UpdateDisplay();
    EXPECT_TRUE(ok->GetFlags() & kWindowVisible);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(TColorF(1.0f, 1.0f, 1.0f, 1.0f)),
                                           "labels_and_name_field_typed", "screens"));
}

}  // namespace
