// Helpers of the key report's tests: the player's analysis of a typing mode
// (read by a key report made after it), a text window's text, and where a
// key of the report's keyboard lies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/sprite.h"
#include "screens/app/reports/report_key_prop.h"
#include "screens/app/window_printing.h"
#include "screens/lesson/keyboard/key_proficiency_keyboard.h"
#include "tests/screens/lesson/keyboard/key_proficiency_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/text.h"

namespace key_report_test {

// The player types in the mode and has the record as the analysis of every
// lesson so far.
inline void UseRecord(screen_test::ScreenRig& screen, int mode, const proficiency_test::Record& record)
{
    screen.Doc().GetSettings().SetMode(mode);
    screen.Doc().GetProfile().SetMode(mode);
    CUserStats& stats = screen.Doc().GetStats();
    stats.SetTotalAnalysis(mode, record.counters.data());
    stats.AddDoneLessons(mode, 1);
}

// The text of a text window of the top layer; "(none)" without one.
inline std::string Shown(screen_test::ScreenRig& screen, const char* name)
{
    TText* text = CastToText(screen.Find(name));
    return text != nullptr ? screen_test::Str(text->GetText()) : "(none)";
}

// The centre of a key in the keyboard window's points (truncated).
inline TWindowPoint KeyCentre(const KKeyboardProp& keyboard, int32_t code)
{
    const std::shared_ptr<BKeyboardKey> key = keyboard.GetKey(code);
    EXPECT_TRUE(key) << code;
    if (!key)
        return {0, 0};
    const auto [rx, ry] = keyboard_test::Position(*keyboard.GetRoot());
    const auto [kx, ky] = keyboard_test::Position(*key->current);
    const float s = static_cast<float>(keyboard.GetScale());
    return {static_cast<int32_t>((rx + kx) * s), static_cast<int32_t>((ry + ky) * s)};
}

}  // namespace key_report_test
