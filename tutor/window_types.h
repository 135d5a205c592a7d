// The window types the tutor offers scripts: one table of (type name,
// creator) rows, registered with the window manager in one pass at start-up.
// A row whose name the window system registered before replaces that
// registration. Classes join the table as they are written.
#pragma once

#include <span>

#include "ui/window.h"

class CUiHooks;
class TWindowManager;

struct TWindowTypeRow {
    const char* name;
    TWindowCreator creator;
};

// The tutor's rows.
std::span<const TWindowTypeRow> GetTutorWindowTypes();

// Registers every row, in order (a later row of the same name wins).
void RegisterWindowTypes(TWindowManager& manager, std::span<const TWindowTypeRow> rows);

// Registers each name of kScreenWindowTypes (tutor/ui_hooks.h) that the hooks
// give a creator for, after whatever was registered before (a later
// registration of a name wins).
void RegisterScreenWindowTypes(TWindowManager& manager, const CUiHooks& hooks);
