// Fixture screens of the lesson choosers: a dialog holding a chooser window
// of a given type with its rows ("btn_file<k>" buttons holding a KText "txt"
// and a picture "img"), the slider "sliderContent", the lock "ScrollLock",
// the scroll buttons and "btn_start", drawn in the test font; and a way to
// read what a row shows. The pictures are the staged stand-ins.
#pragma once

#include <string>

#include "screens/lesson/content_window.h"
#include "screens/lesson/ktext.h"
#include "tests/screens/screen_test_support.h"
#include "ui/button.h"
#include "ui/image.h"

namespace chooser_test {

struct ChooserScreen {
    std::string type;  // the window type of the chooser
    std::string dialog = "ChooserDialog";
    std::string window = "chooser";
    int rows = 7;
    // Rows missing a part: their "txt" or "img" is left out.
    int rowWithoutText = -1;
    int rowWithoutImage = -1;
    // The chooser's own "btn_start" (a chooser with a keyboard panel has
    // the panel's).
    bool startButton = true;
    // More windows inside the chooser (Lua table items, each ending in ",").
    std::string extra;
};

// The staged pictures the fixture screens show.
inline void StageChooserPictures(screen_test::ScreenRig& screen)
{
    screen.Stage({"images/browser/row.png", "images/browser/row_checked.png", "images/browser/row_over.png",
                  "images/browser/row_over_checked.png", "images/hub/up.png", "images/hub/up_pressed.png",
                  "images/hub/up_over.png", "images/hub/down.png", "images/hub/down_pressed.png",
                  "images/hub/down_over.png", "images/hub/rail_top.png", "images/hub/rail_mid.png",
                  "images/hub/rail_bot.png", "images/hub/thumb.png", "images/hub/button.png",
                  "images/hub/button_pressed.png", "images/hub/button_over.png", "ui/back_arrow.png", "ui/folder.png"});
}

inline std::string ChooserScript(const ChooserScreen& s)
{
    std::string rows;
    for (int i = 0; i < s.rows; ++i) {
        const std::string y = std::to_string(70 + i * 52);
        rows += "    Button{ name = 'btn_file" + std::to_string(i) + "', type = kRadio, x = 20, y = " + y +
                ", w = 492, h = 46, graphics = rowPictures,\n";
        if (i != s.rowWithoutImage)
            rows += "      Bitmap{ name = 'img', x = 8, y = 7, w = 32, h = 32 },\n";
        if (i != s.rowWithoutText)
            rows += "      KText{ name = 'txt', x = 52, y = 0, w = 396, h = 46, font = { face, 22, ink }, flags = "
                    "4 },\n";
        rows += "    },\n";
    }
    return "local face = 'fonts/text_sample.mvec'\n"
           "local ink = { 0.12, 0.12, 0.2, 1 }\n"
           "local rowPictures = { 'images/browser/row.png', 'images/browser/row_checked.png',\n"
           "  'images/browser/row_over.png', 'images/browser/row_over_checked.png' }\n"
           "MakeDialog {\n"
           "  name = '" +
           s.dialog +
           "',\n"
           "  " +
           s.type + "{\n    name = '" + s.window +
           "', x = 40, y = 40, w = 944, h = 688,\n"
           "    RWindow{ name = 'paper', x = 0, y = 0, w = 944, h = 688, bgcolor = { 0.93, 0.91, 0.85, 1 } },\n"
           "    BeginGroup(),\n" +
           rows +
           "    Window{ name = 'ScrollLock', x = 526, y = 70, w = 48, h = 356,\n"
           "      Button{ name = 'btn_scrollUp', x = 0, y = 0, w = 48, h = 48,\n"
           "        graphics = { 'images/hub/up.png', 'images/hub/up_pressed.png', 'images/hub/up_over.png' } },\n"
           "      Button{ name = 'btn_scrollDown', x = 0, y = 308, w = 48, h = 48,\n"
           "        graphics = { 'images/hub/down.png', 'images/hub/down_pressed.png', 'images/hub/down_over.png' } "
           "},\n"
           "    },\n"
           "    Slider{ name = 'sliderContent', x = 542, y = 124, w = 16, h = 248,\n"
           "      railtop = 'images/hub/rail_top.png', railmid = 'images/hub/rail_mid.png',\n"
           "      railbot = 'images/hub/rail_bot.png', sliderimage = 'images/hub/thumb.png' },\n" +
           std::string(s.startButton ? "    Button{ name = 'btn_start', x = 20, y = 600, w = 260, h = 52,\n"
                                       "      graphics = { 'images/hub/button.png', 'images/hub/button_pressed.png',\n"
                                       "        'images/hub/button_over.png' } },\n"
                                     : "") +
           s.extra +
           "  },\n"
           "}\n";
}

// What row `row` of the top layer shows: its label's mark-up, "(hidden)"
// for a hidden row, "(missing)" for a row the screen lacks.
inline std::string RowText(screen_test::ScreenRig& screen, int row)
{
    TWindow* button = screen.Find(("btn_file" + std::to_string(row)).c_str());
    if (button == nullptr)
        return "(missing)";
    if (!(button->GetFlags() & kWindowVisible))
        return "(hidden)";
    TWindow* text = button->FindChild("txt", -1);
    return text != nullptr && text->IsKindOf(KText::GetClassId())
               ? screen_test::Str(static_cast<KText*>(text)->GetLabel())
               : "(no label)";
}

inline TImage* RowImage(screen_test::ScreenRig& screen, int row)
{
    TWindow* button = screen.Find(("btn_file" + std::to_string(row)).c_str());
    TWindow* image = button != nullptr ? button->FindChild("img", -1) : nullptr;
    return image != nullptr && image->IsKindOf(TImage::GetClassId()) ? static_cast<TImage*>(image) : nullptr;
}

inline bool RowChecked(screen_test::ScreenRig& screen, int row)
{
    TWindow* button = screen.Find(("btn_file" + std::to_string(row)).c_str());
    return button != nullptr && button->IsKindOf(TButton::GetClassId()) && static_cast<TButton*>(button)->IsChecked();
}

}  // namespace chooser_test
