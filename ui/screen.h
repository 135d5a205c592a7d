// TScreen: the root layer, the bottom of the modal stack. Its size is the
// screen's; while it is the top layer it clears the screen to its background.
#pragma once

#include "framework/math_types.h"
#include "ui/modal_window.h"

class TScreen : public TModalWindow {
public:
    TScreen();

    static TClassId GetClassId();
    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;

    void Draw() override;

    const TColorF& GetBackground() const { return m_background; }
    void SetBackground(const TColorF& color) { m_background = color; }

private:
    TColorF m_background;
};
