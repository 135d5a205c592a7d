// The headless harness of the screen tests: the real window manager and
// script host with the built-in window library on a 1024 x 768 headless
// screen (widget_test::WidgetRig), the tutor's application prefs on an
// in-memory store with a fixed date (tutor_test::TutorEnvironment), the
// application state with its document, the screens' hooks (CScreenHooks)
// with every window type of the tutor and the screens registered, the test
// font as the default face, and an asset folder of the test's own, which
// TOLVA_ASSET_DIR names while the rig lives: fixture scripts, pictures and
// sounds are written there (or added to memory), staged files of the build
// are copied in by name. The shipped main script runs as the program runs
// it; Pass() is one turn of the event pump on the hand-driven clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "render/sound/sound.h"
#include "render/sound/sound_manager.h"
#include "screens/app/command_queue.h"
#include "screens/app/screen_hooks.h"
#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_test_support.h"
#include "tests/ui/widget_test_support.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/startup.h"
#include "tutor/window_types.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"
#include "ui/window_script.h"

namespace screen_test {

using tutor_test::Str;

// The files of the clips the voice-over group (1002) speaks now.
// How many printed documents (".pdf") a folder holds; 0 when it is missing.
inline int PdfCount(const std::filesystem::path& folder)
{
    int count = 0;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            count += entry.path().extension() == ".pdf";
    return count;
}

inline std::vector<std::string> VoiceClips()
{
    std::vector<std::string> files;
    TSoundManager* manager = TSoundManager::Get();
    if (manager == nullptr)
        return files;
    for (const auto& stream : manager->GetStreams()) {
        if (stream->GetGroup() != 1002)
            continue;
        std::shared_ptr<TSoundInstance> instance = stream->GetInstance();
        std::shared_ptr<TSound> owner = instance ? instance->GetSound() : nullptr;
        files.push_back(owner ? Str(owner->GetData()->GetFileName()) : "?");
    }
    return files;
}

class ScreenRig {
public:
    ScreenRig()
    {
        // The prefs again, now that a script host is there to take their
        // functions (the environment made them before the rig existed).
        auto store = std::make_unique<tutor_test::RecordingStore>();
        tutor.store = store.get();
        tutor.prefs = CAppPrefs::Create(std::move(store));
        hooks = std::make_shared<CScreenHooks>();
        SetUiHooks(hooks);
        RegisterWindowTypes(*rig.ui.manager, GetTutorWindowTypes());
        RegisterScreenWindowTypes(*rig.ui.manager, *hooks);
        UseAssetFolder();
        ResetLuaCommandCounterForTests();
        CAppState::AllowRecreateForTests();
        app = CAppState::GetInstance();
        rig.log.Clear();
    }
    ~ScreenRig()
    {
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
        SetUiHooks(nullptr);
    }
    ScreenRig(const ScreenRig&) = delete;
    ScreenRig& operator=(const ScreenRig&) = delete;

    // --- Assets ---
    // Writes a file into the rig's asset folder.
    void Write(const std::string& name, const std::string& bytes)
    {
        file_test::WriteBytes(assets / name, bytes);
        BuildPathIndex();
    }
    // Copies files of the build's staged asset folder into the rig's.
    void Stage(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const std::string bytes = file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/" + name);
            EXPECT_FALSE(bytes.empty()) << "the build stages " << name << " in " << TOLVA_ASSET_DIR;
            file_test::WriteBytes(assets / name, bytes);
        }
        BuildPathIndex();
    }
    // The string table holds these rows only.
    void SetStrings(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        std::string xml = "<Workbook><Table>";
        for (const auto& [label, text] : rows)
            xml += "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>";
        xml += "</Table></Workbook>";
        LoadStrings(xml);
    }
    // The string table of the build's staged strings of a language.
    void UseStagedStrings(const std::string& language = "en")
    {
        LoadStrings(file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/strings/" + language + "/strings.xml"));
    }

    // --- Players ---
    // Players of these names; `current` is the current one (-1: none).
    void AddUsers(const std::vector<std::string>& names, int current = 0)
    {
        for (size_t i = 0; i < names.size(); ++i)
            tutor.prefs->ChangeUserName(static_cast<int>(i),
                                        TSharedString(names[i].data(), static_cast<int>(names[i].size())));
        tutor.prefs->SetCurrentUser(current);
    }
    CTolvaDoc& Doc() { return *app->GetDocument(); }

    // --- The main script and the pump ---
    // Runs the main script in the bottom layer as the start-up does; true
    // when it became the coroutine and waits for a message.
    bool StartMainScript()
    {
        TModalWindow* top = rig.ui.manager->GetTopModal();
        rig.host->PushWindow(top);
        // As the program's start-up does: the quit question first.
        const bool ran = rig.host->DoLuaString(kQuitQuestionFunction) && rig.host->RunScript("scripts/mainloop.lua");
        rig.host->PopWindow();
        tutor.prefs->BeginTellingSaveFailures();
        return ran && Waits();
    }
    bool Waits() { return rig.host->IsYielded() && rig.host->GetWaitingState() == TWindowScript::kWaitingForMessage; }
    // One turn of the event pump after `ms` of the clock: the per-frame
    // tasks (the script's among them, and the platform's, which are the
    // same list in the program: lesson timers, sprite animations), then a
    // tick of the window manager.
    void Pass(uint32_t ms = TScript::kFrameInterval)
    {
        rig.now += ms;
        rig.ui.host->time += ms;
        rig.ui.host->frameTasks.Update(TTaskList::kModeNormal);
        if (TPlatform* platform = TPlatform::Get())
            platform->GetTaskList().Update(TTaskList::kModeNormal);
        rig.ui.Tick();
    }
    // Turns of the pump until nothing is queued or `limit` turns passed,
    // each after `ms` of the clock (0: the clock stands still).
    void Settle(int limit = 20, uint32_t ms = TScript::kFrameInterval)
    {
        for (int i = 0; i < limit; ++i) {
            Pass(ms);
            if (rig.ui.manager->GetQueuedMessageCount() == 0 && Lua("return table.getn(gCommandQueue)") == "0")
                return;
        }
    }
    // A click (down and up) at a point of the screen.
    void Click(int x, int y)
    {
        rig.ui.Send(kEventMouseMove, x, y);
        rig.ui.Send(kEventMouseDown, x, y);
        rig.ui.Send(kEventMouseUp, x, y);
    }
    // Clicks the middle of a visible window of the top layer.
    bool ClickWindow(const char* name)
    {
        TWindow* window = Find(name);
        if (window == nullptr || !window->IsVisibleOnScreen())
            return false;
        const TRect rect = window->GetScreenRect();
        Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        return true;
    }

    // --- Looking ---
    int Depth() { return static_cast<int>(rig.ui.manager->GetModalStack().size()); }
    TModalWindow* Top() { return rig.ui.manager->GetTopModal(); }
    TWindow* Find(const char* name)
    {
        TModalWindow* top = Top();
        return top != nullptr ? top->FindChild(name, -1) : nullptr;
    }
    template <class T> T* FindAs(const char* name)
    {
        TWindow* window = Find(name);
        return window != nullptr && window->IsKindOf(T::GetClassId()) ? static_cast<T*>(window) : nullptr;
    }
    std::string Lua(const std::string& code) { return rig.Lua(code); }
    // Draws a frame on the headless screen.
    const platform::Surface& DrawFrame() { return rig.DrawFrame(TColorF(0.0f, 0.0f, 0.0f, 1.0f)); }

    tutor_test::TutorEnvironment tutor;
    widget_test::WidgetRig rig{1024, 768, widget_test::Library::kBuiltIn};
    file_test::TempFolder assets;
    std::shared_ptr<CScreenHooks> hooks;
    CAppState* app = nullptr;

private:
    void UseAssetFolder()
    {
        rig.env.SaveAndSet("TOLVA_ASSET_DIR", assets.Path());
        // The shipped main script, as every screen test runs it.
        Stage({"scripts/mainloop.lua"});
    }
    void LoadStrings(const std::string& xml)
    {
        TStringTable* table = TPlatform::Get()->GetStringTable();
        table->Clear();
        table->LoadBytes(xml.data(), xml.size());
        rig.ui.manager->SetLocalizeLabels(true);
    }
};

}  // namespace screen_test
