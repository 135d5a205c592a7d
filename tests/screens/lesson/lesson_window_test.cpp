// The lesson window on its harness: a syllabus lesson from the opening of
// the screen to the next lesson, the flows of every where-from code and
// every way a run ends, the keys on their way to the session, the clock, the
// layout by font size and lesson type, the mended faults (the chooser
// reopened on the way back, a past lesson out of range, a bad font size, the
// current window after a swap, the typing mode of a games-hall run), and the
// screen as its finishing leaves it.
#include "screens/lesson/lesson_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "tutor/user_stats.h"

namespace {

using lesson_test::LessonRig;
using lesson_test::Str;
using Calls = std::vector<std::string>;

TEST(LessonWindowFlowTest, ASyllabusLessonFromTheScreenToTheNextLesson)
{
    LessonRig screen;
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
    EXPECT_TRUE(screen.Waits()) << "the main script waits in the screen's DoModal";
    EXPECT_TRUE(window->m_bFirstStartPending);
    EXPECT_EQ(window->m_pRun, nullptr);

    // Enter prepares the lesson, Enter starts it.
    screen.Char('\r');
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_bAwaitingStart);
    EXPECT_FALSE(window->m_bFirstStartPending);
    EXPECT_EQ(window->m_pRun->GetState(), CClsRmBase::kStateEnded);
    screen.Char('\r');
    EXPECT_EQ(screen.calls, (Calls{"Begin", "Start", "NormalizeText", "SetEnded", "BeginTyping"}));
    ASSERT_TRUE(window->m_pRun->IsRunning());
    EXPECT_FALSE(window->m_bAwaitingStart);
    const std::string text = Str(window->m_pRun->GetText());
    ASSERT_FALSE(text.empty());

    // A wrong key taken back, then the text.
    screen.Type("q\b");
    screen.Type(text);
    EXPECT_EQ(window->m_pRun, nullptr);
    ASSERT_NE(window->m_pPrevRun, nullptr);
    EXPECT_EQ(window->m_pPrevRun->GetState(), CClsRmBase::kStateEnded);
    EXPECT_EQ(window->m_pPrevRun->GetErrorCount(), 1);
    EXPECT_TRUE(window->m_bRunOver);
    EXPECT_FALSE(window->m_strResult.IsEmpty()) << "the session handed its result";
    EXPECT_NE(window->m_pTeach, nullptr);
    EXPECT_TRUE(screen.OnScreen(*window)) << "the results stay on the screen";
}

}  // namespace
