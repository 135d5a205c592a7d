// The on-screen keyboard in the lesson screen: the fixture lesson screen with
// "KeysWindow" a keyboard of the fixture layout and hands, driven by the real
// lesson window. With the keyboard guide on, the key of the next character is
// shown down with its hands after every typed key; at the end of the run the
// key goes up and the hands rest. With the guide off nothing is pressed.
#include <gtest/gtest.h>

#include <string>

#include "screens/lesson/keyboard/keyboard_base.h"
#include "screens/lesson/lesson_window.h"
#include "tests/framework/file_test_support.h"
#include "tests/screens/lesson/keyboard/keyboard_test_support.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/user_history.h"

namespace {

using lesson_test::LessonRig;

// The lesson screen with a keyboard that shows hands.
std::string ScreenWithHands()
{
    std::string script = lesson_test::kLessonScreen;
    const std::string off = ", showHands = false";
    script.erase(script.find(off), off.size());
    return script;
}

class LessonWindowKeyboardTest : public ::testing::Test {
protected:
    LessonWindowKeyboardTest()
    {
        for (const char* file : {"standard/standard.xml", "standard/hands.xml"})
            screen.Write(std::string("keyboards/") + file,
                         file_test::ReadBytes(keyboard_test::kFixtureFolder + "/" + file));
        keyboard_test::AddFixturePictures(screen.rig.files);
        screen.Write("scripts/lessonwindow.lua", ScreenWithHands());
    }

    // A custom lesson of "aj a" opened with the keyboard guide on or off and
    // launched: typing has begun.
    void Open(bool guide)
    {
        screen.Doc().GetSettings().SetKeyboardGuideShown(guide);
        CLessonRecord lesson = lesson_test::Lesson(3, "Keys");
        lesson.SetContent("aj a");
        window = lesson_test::OpenCustom(screen, lesson);
        ASSERT_NE(window, nullptr);
        keys = window->m_pKeysWindow;
        ASSERT_NE(keys, nullptr);
        ASSERT_FALSE(keys->GetKeys().empty()) << "the fixture layout was read";
        ASSERT_EQ(window->m_bKeyGuide, guide);
    }

    // The key shown down ("-" for none), then the left and the right hand's
    // pictures.
    std::string Shown() const
    {
        std::string down = "-";
        for (const auto& [code, key] : keys->GetKeys()) {
            if (code >= 0 && key->current != nullptr && key->current == key->downImage)
                down = key->name.CStr();
        }
        return down + " " + keyboard_test::PictureName(keys->GetLeftHand()) + " " +
               keyboard_test::PictureName(keys->GetRightHand());
    }

    LessonRig screen;
    LessonWindow* window = nullptr;
    BKeyboardBase* keys = nullptr;
};

TEST_F(LessonWindowKeyboardTest, TheNextKeyIsPressedWithItsHandsAfterEveryKey)
{
    Open(true);
    ASSERT_TRUE(keys->IsShowingHands());
    EXPECT_EQ(Shown(), "a ltype rrest") << "at the start";
    const struct {
        const char* typed;
        const char* shown;
    } steps[] = {
        {"a", "j lrest rtype"},
        {"x", "space lrest rtype"},  // a wrong key: the session moves on, the next key is shown
        {" ", "a ltype rrest"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        screen.Type(step.typed);
        EXPECT_EQ(Shown(), step.shown);
        ASSERT_NE(keys->GetLastKey(), nullptr);
    }
    // The last key ends the run: the key goes up and the hands rest.
    screen.Type("a");
    ASSERT_EQ(window->m_pRun, nullptr);
    EXPECT_EQ(Shown(), "- lrest rrest");
    ASSERT_NE(keys->GetLastKey(), nullptr) << "released, still known";
    EXPECT_EQ(keys->GetLastKey()->current, keys->GetLastKey()->upImage);
}

TEST_F(LessonWindowKeyboardTest, WithTheGuideOffNoKeyIsPressed)
{
    Open(false);
    screen.Type("aj");
    EXPECT_EQ(keys->GetLastKey(), nullptr);
    EXPECT_EQ(Shown().substr(0, 1), "-");
}

}  // namespace
