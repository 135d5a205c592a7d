// CUiHooks: the seam through which the tutor core reaches the screens built
// above it (the lesson screens, the application screens and the game host
// windows) without linking to them: the current lesson window's call-backs,
// the deferred Lua command, the document import and its two text trimmers, and
// the creators of the window types those screens register. Every default does
// nothing (the import gives an empty text, a creator is null; the trimmers
// are those of tutor/text_cleanup.h), so the core links and runs before the
// screens exist; the screens install the real hooks, tests install recording
// ones.
#pragma once

#include <memory>

#include "framework/shared_string.h"
#include "ui/window.h"

class CTeach;

class CUiHooks {
public:
    virtual ~CUiHooks() = default;

    // --- The current lesson window; each does nothing while none is current ---
    // The lesson clock's step.
    virtual void UpdateTimer() { }
    // The keyboard panel's skill bar follows the user's level.
    virtual void UpdateSkillBar() { }
    // The result text and the coach of the lesson just finished.
    virtual void SetResult(const TSharedString& result, const std::shared_ptr<CTeach>& teach)
    {
        (void)result;
        (void)teach;
    }
    // A game reported that it is complete.
    virtual void OnGameComplete() { }
    // Prepares the user's current lesson and starts typing.
    virtual void LaunchLesson() { }

    // Defers a Lua text to the main script's next turn.
    virtual void QueueLuaCommand(const TSharedString& luaText) { (void)luaText; }

    // The text of a .docx document (an operating-system path) as one line of
    // single-byte text; empty when it cannot be read.
    virtual TSharedString ReadDocxText(const TSharedString& path)
    {
        (void)path;
        return TSharedString();
    }
    // Default: the trimmers of tutor/text_cleanup.h.
    virtual TSharedString TrimLeadingBlanks(const TSharedString& text);
    virtual TSharedString TrimTrailingBlanks(const TSharedString& text);

    // The creator of a window type of the screens (one of kScreenWindowTypes);
    // null for a type the hooks do not make.
    virtual TWindowCreator GetWindowCreator(const TSharedString& typeName) const
    {
        (void)typeName;
        return nullptr;
    }
};

// The window type names of the lesson screens, the application screens and
// the game host windows, which the start-up registers with their creators.
inline constexpr int kScreenWindowTypeCount = 58;
extern const char* const kScreenWindowTypes[kScreenWindowTypeCount];

// The installed hooks; the do-nothing defaults while none are installed. The
// pointer keeps them alive through a call that installs others.
std::shared_ptr<CUiHooks> GetUiHooks();
// Installs hooks; null puts the defaults back.
void SetUiHooks(std::shared_ptr<CUiHooks> hooks);
