/*
 * Supplies the tutor's table of window types and registers rows with the window manager, first
 * from a fixed table and then for screen types whose creators the UI hooks provide.
 */
#include "tutor/window_types.h"

#include "tutor/ui_hooks.h"
#include "ui/slider.h"
#include "ui/window_manager.h"

namespace {

// The window system's slider is registered only here.
constexpr TWindowTypeRow kTutorWindowTypes[] = {
    {"Slider", &TSlider::Create},
};

}  // namespace

std::span<const TWindowTypeRow> GetTutorWindowTypes()
{
    return kTutorWindowTypes;
}

void RegisterWindowTypes(TWindowManager& manager, std::span<const TWindowTypeRow> rows)
{
    for (const TWindowTypeRow& row : rows) {
        // A row missing its name or its creator is skipped.
        if (row.name != nullptr && row.creator != nullptr)
            manager.RegisterWindowType(row.name, row.creator);
    }
}

void RegisterScreenWindowTypes(TWindowManager& manager, const CUiHooks& hooks)
{
    for (const char* name : kScreenWindowTypes) {
        // A name the hooks give no creator for keeps whatever was registered before.
        if (const TWindowCreator creator = hooks.GetWindowCreator(name))
            manager.RegisterWindowType(name, creator);
    }
}
