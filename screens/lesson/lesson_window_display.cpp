// What the lesson window shows: the lines of the text to type and the typed
// rows, the clock and the meter labels, the header, the key guide and the
// on-screen keyboard, the keyboard panel's bars, the panels before and after
// a lesson and the results. Until these are written the window shows its
// screen as the script built it; the ready prompt only marks that the first
// start is pending.
#include "screens/lesson/lesson_window.h"

void LessonWindow::BreakIntoLines()
{
}

void LessonWindow::MarkLineEnds()
{
}

void LessonWindow::ShowLines()
{
}

void LessonWindow::ShowTypedLines()
{
}

void LessonWindow::ShowTypedChar(uint8_t, bool)
{
}

bool LessonWindow::ShowClock(uint32_t, uint32_t)
{
    return false;
}

void LessonWindow::ShowMeterLabels()
{
}

void LessonWindow::SetHeader()
{
}

void LessonWindow::UpdateSkillBar()
{
}

void LessonWindow::ShowKeyGuide()
{
}

void LessonWindow::ClearKeyGuide()
{
}

void LessonWindow::ShowNextKey()
{
}

void LessonWindow::UpdateProgress()
{
}

void LessonWindow::ClearTexts()
{
}

void LessonWindow::ShowIntro()
{
}

void LessonWindow::ShowPanels()
{
}

void LessonWindow::ShowReadyPrompt()
{
    m_bFirstStartPending = true;
}

void LessonWindow::ShowResults()
{
}

void LessonWindow::ShowResultsScreen()
{
}

bool LessonWindow::OnTimer()
{
    return true;
}
