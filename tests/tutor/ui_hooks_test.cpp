// The hooks through which the core reaches the screens: the defaults do
// nothing, installed hooks take over, and null brings the defaults back.
#include "tutor/ui_hooks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/tutor/tutor_test_support.h"

namespace {

std::unique_ptr<TWindow> MakeWindow()
{
    return std::make_unique<TWindow>();
}

class CreatorHooks final : public CUiHooks {
public:
    TWindowCreator GetWindowCreator(const TSharedString& typeName) const override
    {
        return typeName == TSharedString("LessonWindow") ? &MakeWindow : nullptr;
    }
    void QueueLuaCommand(const TSharedString&) override
    {
        // A hook that installs others while it runs keeps running on itself.
        SetUiHooks(nullptr);
        ++queued;
    }
    int queued = 0;
};

TEST(UiHooks, DefaultsDoNothing)
{
    SetUiHooks(nullptr);
    std::shared_ptr<CUiHooks> hooks = GetUiHooks();
    hooks->UpdateTimer();
    hooks->UpdateSkillBar();
    hooks->SetResult("result", nullptr);
    hooks->OnGameComplete();
    hooks->LaunchLesson();
    hooks->QueueLuaCommand("DoModal('x')");
    EXPECT_EQ(tutor_test::Str(hooks->ReadDocxText("/tmp/a.docx")), "");
    // The trimmers default to the clean-up's own.
    EXPECT_EQ(tutor_test::Str(hooks->TrimLeadingBlanks(" \ta ")), "a ");
    EXPECT_EQ(tutor_test::Str(hooks->TrimTrailingBlanks("  a \t")), "  a");
    EXPECT_EQ(hooks->GetWindowCreator("LessonWindow"), nullptr);
}

TEST(UiHooks, InstalledHooksTakeOver)
{
    auto creators = std::make_shared<CreatorHooks>();
    SetUiHooks(creators);
    EXPECT_EQ(GetUiHooks(), creators);
    EXPECT_NE(GetUiHooks()->GetWindowCreator("LessonWindow"), nullptr);
    GetUiHooks()->QueueLuaCommand("x");
    EXPECT_EQ(creators->queued, 1);
    EXPECT_NE(GetUiHooks(), creators) << "the defaults are back";
    EXPECT_EQ(GetUiHooks()->GetWindowCreator("LessonWindow"), nullptr);
}

TEST(UiHooks, TheScreensWindowTypes)
{
    std::set<std::string> names(kScreenWindowTypes, kScreenWindowTypes + kScreenWindowTypeCount);
    EXPECT_EQ(names.size(), 58u) << "no name twice";
    EXPECT_EQ(names.count("Slider"), 0u) << "the window system's own";
    for (const char* name : {"TextEdit", "LessonWindow", "KDial", "ChoosePlayerWindow", "Split9", "PauseWindow",
                             "BubbleGame", "BPauseWindow"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

}  // namespace
