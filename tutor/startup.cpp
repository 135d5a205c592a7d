#include "tutor/startup.h"

#include <utility>

#include "framework/asset_manager.h"
#include "framework/event.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "framework/settings.h"
#include "lua/lua.h"
#include "render/animated_texture.h"
#include "render/model.h"
#include "render/texture.h"
#include "tutor/app_prefs.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/screen_size.h"
#include "tutor/ui_hooks.h"
#include "ui/animation_script_host.h"
#include "ui/lua_handles.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

const char* const kQuitQuestionFunction =
    "function QuitQuestion(askWhenSaved)\n"
    "  if SaveProgress() then\n"
    "    if askWhenSaved == false then return \"yes\" end\n"
    "    return DisplayDialog{ \"scripts/yesno.lua\", body = \"exitconfirm\", title = \"exittitle\" }\n"
    "  end\n"
    "  while true do\n"
    "    local answer = DisplayDialog{ \"scripts/savefailed.lua\", title = \"exittitle\",\n"
    "                                  body = \"#\" .. SaveFailureText(\"exitconfirm_unsaved\"), quit = true }\n"
    "    if answer ~= \"retry\" then return answer end\n"
    "    if SaveProgress() then return \"yes\" end\n"
    "  end\n"
    "end\n";

const char* const kCloseQuestionText =
    "result = nil\n"
    "result = QuitQuestion()\n"
    "if result == \"yes\" then PostMessage( CreateNamedMessage( kQuitNow, \"Quit\" ) ) end\n";

namespace {

constexpr const char* kMainScript = "scripts/mainloop.lua";
constexpr const char* kCursorImage = "cursor/cursor";

TStartupOptions& Options()
{
    static TStartupOptions options;
    return options;
}

// The text of a Lua global; empty when it holds no text.
TSharedString GlobalText(TWindowScriptHost& host, const char* name)
{
    lua_State* L = host.GetLuaState();
    if (L == nullptr) {
        return TSharedString();
    }
    LuaGetGlobal(L, name);
    TSharedString text;
    if (lua_type(L, -1) == LUA_TSTRING) {
        text = LuaToSharedString(L, -1);
    }
    lua_pop(L, 1);
    return text;
}

// A close request: asks the top modal window's scripts whether to quit.
// False when the question cannot be asked (no window manager, no modal
// window, no script host, the text fails or shows nothing and gives no
// answer): the program then ends as on a quit, so that a window that cannot
// ask is never one that cannot be closed.
bool AskToQuit()
{
    TWindowManager* manager = GetWindowManager();
    TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    if (top == nullptr || host == nullptr) {
        return false;
    }
    host->PushWindow(top);
    const bool ran = host->DoLuaString(kCloseQuestionText);
    host->PopWindow();
    if (!ran) {
        LogPrintf("The quit question could not be run; the program ends");
        return false;
    }
    // The question is up (a new layer waits for the answer), or the answer
    // came at once.
    if (manager->GetTopModal() != top) {
        return true;
    }
    const TSharedString answer = GlobalText(*host, "result");
    if (answer == "yes" || answer == "no") {
        return true;
    }
    LogPrintf("The quit question could not be shown; the program ends");
    return false;
}

void Teardown()
{
    if (CAppState* app = CAppState::GetExisting()) {
        if (CTolvaDoc* doc = app->GetDocument()) {
            doc->Logout();
        }
    }
    CAppState::Destroy();
    // Gone with the document already; here for a start-up that never made one.
    CAppPrefs::Destroy();
}

}  // namespace

void SetStartupOptions(TStartupOptions options)
{
    Options() = std::move(options);
}

void PreInitFramework()
{
    SetGlobal("gamename", "Tolva");
    SetGlobal("publisher", "Helmstrand");
    SetGlobal("QarveldUnicode", "1");
}

void RunEventLoop(TPlatform& platform)
{
    TEvent event;
    platform.GetEvent(event);
    while (event.kind != kEventQuit) {
        if (event.kind == kEventClose) {
            if (!AskToQuit()) {
                return;
            }
        } else {
            if (event.kind == kEventDisplayModeChanged) {
                if (CAppPrefs* prefs = CAppPrefs::GetExisting()) {
                    prefs->StoreFullScreenState();
                }
            }
            if (TWindowManagerBase* manager = platform.GetWindowManager()) {
                manager->HandleEvent(event);
            }
        }
        platform.GetEvent(event);
    }
}

int TutorApplicationMain(TPlatform* platform, const char* commandLine)
{
    (void)commandLine;
    if (platform == nullptr) {
        return 0;
    }
    const TStartupOptions& options = Options();
    // The loaders of the asset kinds the screens use, and the script hosts of
    // animated sprites.
    if (TAssetManager* assets = platform->GetAssetManager()) {
        TTexture::RegisterLoaders(*assets);
        TAnimatedTexture::RegisterLoaders(*assets);
        TModel::RegisterLoader(*assets);
    }
    InstallAnimationScripts();

    // 1. The screen size, kept for the run.
    if (options.screenSize) {
        int width = 0;
        int height = 0;
        options.screenSize(width, height);
        SetScreenSize(width, height);
    } else {
        ReadScreenSize();
    }

    // 2 - 4. The title, the prefs and the user, the display, volumes and
    // strings (whose "windowtitle" replaces the title).
    platform->SetWindowTitle("Tolva");
    CAppPrefs* prefs = CAppPrefs::Create();
    prefs->InitDisplay();

    // 5. The program's cursor; without its picture the built-in one stays.
    if (std::shared_ptr<TTexture> cursor = TTexture::GetSystemMemoryImage(kCursorImage)) {
        platform->SetCursor(cursor, 1, 1, false);
    } else {
        LogPrintf("No cursor picture %s; the built-in cursor stays", kCursorImage);
    }

    // 6. The window types scripts create by name: the tutor's, then the
    // screens' (which replace a type of the same name).
    TWindowManager* manager = GetWindowManager();
    if (manager != nullptr) {
        RegisterWindowTypes(*manager, options.windowTypes);
        RegisterScreenWindowTypes(*manager, *GetUiHooks());
    }

    // 7, 8. The application state with its document, and the key tables.
    if (CAppState* app = CAppState::GetInstance()) {
        if (CTolvaDoc* doc = app->GetDocument()) {
            doc->SelectKeyTables();
        }
    }

    // 9. The main script, in the top layer; the loop runs without it too.
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    bool ran = false;
    if (host != nullptr) {
        TModalWindow* top = manager->GetTopModal();
        if (top != nullptr) {
            host->PushWindow(top);
        }
        if (!host->DoLuaString(kQuitQuestionFunction)) {
            LogPrintf("The quit question could not be defined");
        }
        ran = host->RunScript(kMainScript);
        if (top != nullptr) {
            host->PopWindow();
        }
    }
    if (!ran) {
        LogPrintf("The main script %s did not run", kMainScript);
    } else {
        // Told once the first screen is up; the copy was kept by the first
        // save, when the current user was set.
        prefs->TellOfDamagedStore();
    }
    // A save that failed before the first screen was up (the current user is
    // written at start-up) is told over it; later ones as they come.
    prefs->BeginTellingSaveFailures();

    // 10.
    RunEventLoop(*platform);
    Teardown();
    return 0;
}
