// Reads arbitrary bytes as the on-screen keyboard's two files, the layout and
// the hands file of a keyboard mode, and uses the keyboard built from them:
// every character pressed, shown with the hands, given a glow and a new cap,
// released; the keys under points of the window; a frame drawn.
//
// The first byte picks the mode (its value modulo 5), report mode (bit 3) and
// a scale of 2 (bit 4); the rest is the layout file up to a line
// "--hands--", then the hands file. The pictures are the keyboard tests'.
// A key found under a point or by its code is one of the keyboard's, and a
// character whose key is pressed has that key shown down.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_stage.h"
#include "tests/screens/lesson/keyboard/keyboard_test_support.h"
#include "ui/font_cache.h"

namespace {

constexpr std::string_view kHandsLine = "\n--hands--\n";

std::unique_ptr<keyboard_test::KeyboardRig>& TheRig()
{
    static std::unique_ptr<keyboard_test::KeyboardRig> rig;
    return rig;
}

void UseKeyboard(BKeyboardBase& keyboard)
{
    const TColorF glow(1.0f, 0.5f, 0.0f, 1.0f);
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        if (keyboard.PressChar(c)) {
            const std::shared_ptr<BKeyboardKey> key = keyboard.GetKey(static_cast<uint8_t>(c));
            if (key && key->current != key->downImage && key->current != key->upImage)
                std::abort();  // a key shows one of its own pictures
        }
        keyboard.ShowHandsForChar(c);
        keyboard.HighlightChar(c, glow);
        keyboard.SetKeyCap(c, (code & 1) != 0, glow);
        keyboard.ReleaseChar(c);
    }
    keyboard.ReleaseAllKeys();
    keyboard.ReleaseLastKey();
    keyboard.ShowRestHands();
    for (float x = -10.0f; x < 260.0f; x += 37.0f) {
        for (float y = -10.0f; y < 140.0f; y += 23.0f) {
            const std::shared_ptr<BKeyboardKey> key = keyboard.GetKeyAt(x, y);
            if (key && keyboard.GetKey(key->id) != key && keyboard.GetKey(key->id2) != key)
                std::abort();  // the key under a point is in the key table
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<keyboard_test::KeyboardRig>& rig = TheRig();
    if (data == nullptr) {
        rig.reset();  // the end of a run: the harness's folders go
        return 0;
    }
    if (!rig)
        rig = std::make_unique<keyboard_test::KeyboardRig>(260, 140);
    fuzz_support::TakeDownAtExit([] { TheRig().reset(); });
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = rest.find(kHandsLine);
    const std::string layout(rest.substr(0, split));
    const std::string hands(split == std::string_view::npos ? std::string_view()
                                                            : rest.substr(split + kHandsLine.size()));

    const int32_t mode = choice % BKeyboardBase::kModeCount;
    const BKeyboardBase::ModeInfo& info = BKeyboardBase::GetModeInfo(mode);
    rig->AddFile(info.layoutFile, layout);
    rig->AddFile(info.handsFile, hands);

    MapStyle style;
    style.strings["mode"] = info.attribute != nullptr ? info.attribute : "";
    style.bools["ReportMode"] = (choice & 8) != 0;
    style.bools["forceGhostHands"] = true;
    style.numbers["scale"] = (choice & 16) != 0 ? 2.0 : 1.0;
    UseKeyboard(rig->Make(style));
    rig->DrawFrame(*rig->keyboards.back());

    // Nothing is kept from one input to the next: keyboards, pictures, faces.
    rig->keyboards.clear();
    rig->manager = std::make_unique<TAssetManager>();
    ClearFontCache();
    return 0;
}
