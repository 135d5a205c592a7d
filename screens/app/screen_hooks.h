// CScreenHooks: the screens' side of tutor/ui_hooks.h, which the program's
// entry point installs before the framework starts. It defers Lua text to the
// main script (QueueLuaCommand), reads .docx documents (ReadDocxText of
// screens/app/docx_text.h) and makes the screens' window types: one
// table of (type name, creator) rows in screen_hooks.cpp, which the start-up
// registers after the tutor's own rows, so that a row here replaces a
// registration of the same name made before it. Each screen adds its rows to
// that table; a name must be one of kScreenWindowTypes, or the start-up never
// asks for it.
#pragma once

#include <span>

#include "tutor/ui_hooks.h"
#include "tutor/window_types.h"

class CScreenHooks : public CUiHooks {
public:
    void QueueLuaCommand(const TSharedString& luaText) override;
    TSharedString ReadDocxText(const TSharedString& path) override;
    // The creator of the row of that name; null for a name without a row.
    TWindowCreator GetWindowCreator(const TSharedString& typeName) const override;
};

// The rows of the screens' window types.
std::span<const TWindowTypeRow> GetScreenWindowTypes();
