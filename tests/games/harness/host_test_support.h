// The harness of the game hosts' tests, on the lesson window's harness (a
// learner logged in on a small syllabus, sessions that record what the host
// asks of them): every host's session is an EndingRun, the string table
// holds the rows the test gives, DisplayDialog only notes the dialogs, and a
// game layer lies over the bottom one for the host.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "games/framework/game_window.h"
#include "tests/games/harness/ending_run.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace host_test {

// Every host's session: it ends short on its next key when asked.
using game_test::EndingRun;

class HostRig {
public:
    explicit HostRig(std::initializer_list<std::pair<std::string, std::string>> strings)
    {
        BGameWindow::SetSessionFactory([this] { return std::make_unique<EndingRun>(screen.runs, endShort); });
        screen.SetStrings({strings.begin(), strings.end()});
        // The dialogs are noted, not opened.
        screen.Lua("function DisplayDialog(t) dialogs = (dialogs or '') .. t[1] .. '|' .. (t.gamename or '') .. '|' "
                   ".. (t.body or '') .. ';' end");
        auto modal = std::make_unique<TModalWindow>();
        modal->SetName("gamelayer");
        modal->SetSize(1024, 768);
        layer = screen.rig.ui.manager->PushModal(std::move(modal));
    }
    ~HostRig() { BGameWindow::SetSessionFactory(nullptr); }
    HostRig(const HostRig&) = delete;
    HostRig& operator=(const HostRig&) = delete;

    // Runs the commands queued for the main script and returns the dialogs
    // they opened ("script|gamename|body;" each).
    std::string RunQueue()
    {
        screen.Lua("dialogs = ''; for i, f in ipairs(gCommandQueue) do f() end; gCommandQueue = {}");
        return screen.Lua("return dialogs");
    }
    CLessonRecord& Current() { return screen.Doc().GetHistory().GetCurrentLesson(); }

    // A host as a script makes it, by its window type name, on the game
    // layer; null when the type is missing or of another class.
    template <typename Host> Host* OpenHost(const char* typeName)
    {
        const TWindowCreator create = screen.rig.ui.manager->FindWindowType(typeName);
        EXPECT_NE(create, nullptr) << typeName;
        if (create == nullptr)
            return nullptr;
        std::unique_ptr<TWindow> window = create();
        EXPECT_TRUE(window->IsKindOf(Host::GetClassId()));
        EXPECT_TRUE(window->IsKindOf(BGameWindow::GetClassId()));
        if (!window->IsKindOf(Host::GetClassId()))
            return nullptr;
        Host* host = layer->AttachChild(std::unique_ptr<Host>(static_cast<Host*>(window.release())), false);
        host->PostInit(MapStyle());
        return host;
    }

    // The ways a game ends: the whole text typed, the session ending short
    // on the first key (as too many errors would), or the game's own end
    // (its countdown, its finished flag), which the test brings about.
    enum class End { kWholeText, kShort, kGameOwn };
    static constexpr End kEnds[] = {End::kWholeText, End::kShort, End::kGameOwn};
    // Types the text into the host to that end: all of it, or its first key
    // with the session ending short. False when the host refuses a key.
    bool TypeToEnd(BGameWindow& host, const std::string& text, End end)
    {
        endShort = end == End::kShort;
        const size_t keys = end == End::kWholeText ? text.size() : 1;
        bool taken = true;
        for (size_t i = 0; i < keys && taken; ++i)
            taken = host.OnChar(static_cast<uint8_t>(text[i]));
        endShort = false;
        return taken;
    }
    // How many times the sessions were told the time was up.
    int TimeUps() const
    {
        int count = 0;
        for (const std::string& call : screen.runs.calls)
            count += call == "TimeUp";
        return count;
    }
    // Closes the hosts on the game layer and forgets the sessions' calls.
    void CloseHosts()
    {
        screen.runs.calls.clear();
        layer->DeleteChildren();
        screen.rig.ui.manager->FlushDeletions();
    }

    lesson_test::LessonRig screen;
    TModalWindow* layer = nullptr;
    // The next key ends the session short while set.
    bool endShort = false;
};

}  // namespace host_test
