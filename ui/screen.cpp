/*
 * A full-cover modal window whose class id is the address of its own GetClassId; drawing fills the
 * renderer's whole viewport with the background colour, but only while it is the window manager's
 * top modal.
 */
#include "ui/screen.h"

#include "ui/window_manager.h"
#include "ui/window_renderer.h"

TScreen::TScreen()
{
    SetFlagBits(kWindowPlainMark | kWindowFullCover, true);
}

TClassId TScreen::GetClassId()
{
    return reinterpret_cast<TClassId>(&TScreen::GetClassId);
}

const char* TScreen::GetClassName() const
{
    return "TScreen";
}

bool TScreen::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TModalWindow::IsKindOf(id);
}

void TScreen::Draw()
{
    // Only while nothing is on top: a layer above draws over the screen.
    TWindowManager* manager = GetWindowManager();
    if (!manager || manager->GetTopModal() != this)
        return;
    if (TWindowRenderer* renderer = manager->GetRenderer())
        renderer->FillRect(renderer->GetViewport(), m_background);
}
