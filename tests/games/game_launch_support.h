// Games launched as the program launches them, for the games' launch tests.
//
// LaunchRig is the lesson window's harness (lesson_test::LessonRig: the real
// window manager and script host on a headless screen, a learner "Ana" on
// the in-memory store, a small syllabus) with the program's own scripts and
// assets in place of the fixtures: the lesson screen, the games hall, the
// custom lesson player, the pause and end dialogs, every shipped game
// screen "scripts/<name>game.lua", the English strings and the pictures the
// screens show. The main script runs. A test may write its own game screen
// over a shipped one (Write) and register its own host type under a game's
// type name before it launches.
//
//   game_launch::LaunchRig rig;
//   game_launch::Launched game = rig.Launch("PirateGame", game_launch::From::kGamesHall);
//   ASSERT_TRUE(game) << rig.rig.log.Text();
//   rig.TypeSessionText(game);          // or rig.Type("..."), rig.Pass(ms)
//   ASSERT_TRUE(rig.EndDialogOpen());   // no further event needed
//   rig.CloseEndDialog();               // Enter: OK
//   EXPECT_EQ(rig.GameCompletions(), 1);
//   EXPECT_EQ(rig.Layers().back(), "LessonDialog");
//
// Launch takes a host's window type name (a row of kGameHostRows) and a
// place to start from:
//   kSyllabus      the learner's syllabus lesson is of the game's lesson
//                  type; the lesson screen opens as the classroom opens it;
//                  Enter prepares it, Enter starts it, and the lesson screen
//                  queues the game screen;
//   kGamesHall     the shipped hall opens as the classroom opens it and its
//                  entry of the game is clicked (a game without an entry yet
//                  gets the entry's own calls: SetLessonType, SetWhereFrom,
//                  SwapToModal); then the lesson screen's start button;
//   kCustomPlayer  a custom lesson of the game's lesson type in the user's
//                  catalogue, chosen in the shipped custom lesson player and
//                  started with its start button.
// The main loop then runs until the game screen is open. The result holds
// the game screen's host (found by its type name on the top layer), the
// host's session and the game screen's layer; it is false when the game
// did not open, with a failure recorded that says why.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game_window.h"
#include "screens/app/hub/games_hall.h"
#include "screens/app/scrollable.h"
#include "screens/lesson/lesson_window.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/content_tree.h"
#include "tutor/custom_lessons.h"
#include "tutor/document.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "tutor/user_stats.h"
#include "ui/animation_script_host.h"
#include "ui/modal_window.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace game_launch {

using screen_test::Str;

// Where a game is launched from, by the application's where-from codes.
enum class From {
    kSyllabus = CAppState::kFromLesson,
    kGamesHall = CAppState::kFromGameHall,
    kCustomPlayer = CAppState::kFromDoItYourself,
};

inline const char* FromName(From from)
{
    switch (from) {
    case From::kSyllabus:
        return "syllabus";
    case From::kGamesHall:
        return "games hall";
    case From::kCustomPlayer:
        return "custom lesson player";
    }
    return "?";
}

// The game of a host type as the lesson screen knows it: its lesson type
// and the name of its screen ("scripts/<name>game.lua").
struct GameOfHost {
    int32_t lessonType = -1;
    std::string name;
};

// The lesson screen's game whose name is the type name less "Game", in
// lower case ("RideWaveGame": "ridewave"); lessonType -1 for none.
inline GameOfHost FindGameOfHost(const std::string& hostType)
{
    GameOfHost game;
    const std::string suffix = "Game";
    if (hostType.size() <= suffix.size() || !hostType.ends_with(suffix))
        return game;
    std::string name = hostType.substr(0, hostType.size() - suffix.size());
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    constexpr int32_t kLessonTypes = 32;
    for (int32_t type = 0; type < kLessonTypes; ++type) {
        const char* known = LessonWindow::GameName(type);
        if (known != nullptr && name == known) {
            game.lessonType = type;
            game.name = name;
            return game;
        }
    }
    return game;
}

// A launched game. The session belongs to the host, which deletes it as it
// queues the end dialog: read it through host->GetSession() once the game
// may have ended.
struct Launched {
    BGameWindow* host = nullptr;
    CClsRmBase* session = nullptr;
    TModalWindow* layer = nullptr;

    explicit operator bool() const { return host != nullptr; }
};

class LaunchRig : public lesson_test::LessonRig {
public:
    // The lesson text of syllabus and custom launches.
    static constexpr const char* kLessonText = "fdsa jkl; fdsa jkl;";
    // The text of the syllabus lesson a launch from the syllabus types; set
    // before Launch.
    std::string syllabusText = kLessonText;

    LaunchRig()
    {
        const std::filesystem::path staged = std::string(TOLVA_ASSET_DIR);
        // The shipped screens replace the fixtures; a game screen that is
        // not shipped is missing, not a fixture's.
        for (const auto& entry : std::filesystem::directory_iterator(assets.Path() + "/scripts")) {
            if (entry.path().filename().string().ends_with("game.lua"))
                std::filesystem::remove(entry.path());
        }
        Stage({"scripts/lessonwindow.lua", "scripts/keyboard.lua", "scripts/hubparts.lua", "scripts/gameshall.lua",
               "scripts/customLessonPlayer.lua", "scripts/chooserparts.lua", "scripts/fingerguide.lua",
               "scripts/pausegame.lua", "scripts/endtypinggame.lua", "scripts/yesno.lua", "scripts/help.lua",
               "fonts/couriermono.mvec", "buttons/greenbutton.xml", "buttons/greenbutton.png"});
        for (const auto& entry : std::filesystem::directory_iterator(staged / "scripts")) {
            const std::string file = entry.path().filename().string();
            if (file.ends_with("game.lua") && file != "pausegame.lua" && file != "endtypinggame.lua")
                StageFolder("scripts/" + file);
        }
        for (const char* folder :
             {"strings", "images/lesson", "images/browser", "images/hub", "images/dialog", "images/games",
              "images/designer", "images/gauges", "ui", "keyboards", "resources/contents"})
            StageFolder(folder);
        // Animated sprites run their scripts as the program's do.
        InstallAnimationScripts();
        UseStagedStrings();
        // The syllabus and custom lessons type a short text.
        PutDefinition(lesson_test::Definition(1, 4, "LL_CHAMELEON", kLessonText));
        // OnGameComplete, counted on its way to the application.
        EXPECT_TRUE(StartMainScript());
        Lua("local complete = OnGameComplete\n"
            "gGameCompletions = 0\n"
            "OnGameComplete = function() gGameCompletions = gGameCompletions + 1 complete() end");
        rig.log.Clear();
    }
    ~LaunchRig()
    {
        SetAnimationScriptFactory(nullptr);
        if (m_userFolder != nullptr)
            SetRootDirectories("", "", "");
    }

    // Copies a file or a folder (with what it holds) of the build's staged
    // assets into the rig's; nothing for a name the build does not stage.
    void StageFolder(const std::string& name)
    {
        const std::filesystem::path staged = std::string(TOLVA_ASSET_DIR);
        const std::filesystem::path from = staged / name;
        if (std::filesystem::is_regular_file(from)) {
            file_test::WriteBytes(assets / name, file_test::ReadBytes(from.string()));
        } else if (std::filesystem::is_directory(from)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
                if (!entry.is_regular_file())
                    continue;
                const std::string file = std::filesystem::relative(entry.path(), staged).generic_string();
                file_test::WriteBytes(assets / file, file_test::ReadBytes(entry.path().string()));
            }
        }
        BuildPathIndex();
    }

    // Launches the game of the host type from `from`; see the top of the
    // file.
    Launched Launch(const std::string& hostType, From from)
    {
        Launched launched;
        const GameOfHost game = FindGameOfHost(hostType);
        if (FindGameHostRow(hostType.c_str()) == nullptr || game.lessonType < 0) {
            ADD_FAILURE() << hostType << " is no game host the lesson screen launches";
            return launched;
        }
        StageFolder("games/" + game.name);
        const std::string screenLayer = "scripts/" + game.name + "game.lua";
        bool started = false;
        switch (from) {
        case From::kSyllabus:
            started = FromSyllabus(game);
            break;
        case From::kGamesHall:
            started = FromGamesHall(game);
            break;
        case From::kCustomPlayer:
            started = FromCustomPlayer(game);
            break;
        }
        if (!started)
            return launched;
        for (int turn = 0; turn < 10 && TopName() != screenLayer; ++turn)
            Settle();
        launched.layer = Top();
        launched.host = FindHost(hostType);
        if (TopName() != screenLayer || launched.host == nullptr) {
            ADD_FAILURE() << "the " << hostType << " screen did not open from the " << FromName(from)
                          << "; the top layer is \"" << TopName() << "\", the current lesson of type "
                          << Doc().GetHistory().GetCurrentLesson().GetLessonType() << ", launched from "
                          << app->GetWhereFromCode() << "\n"
                          << rig.log.Text();
            launched.host = nullptr;
            return launched;
        }
        launched.session = launched.host->GetSession();
        return launched;
    }

    // --- Playing ---
    // Types the rest of the session's text, a key each 100 ms, until the
    // session is gone or no longer running.
    void TypeSessionText(const Launched& game)
    {
        for (int guard = 0; guard < 10000; ++guard) {
            CClsRmBase* session = game.host->GetSession();
            if (session == nullptr || !session->IsRunning() || session->GetPosition() >= session->GetTextLength())
                return;
            Pass(100);
            Char(static_cast<uint8_t>(session->GetText().CStr()[session->GetPosition()]));
        }
    }
    // Esc, and the main loop run: true when the pause dialog is on top.
    bool Pause()
    {
        Char(27);
        Settle();
        return Find("continue") != nullptr;
    }
    // Enter on the pause dialog (Continue).
    void Resume()
    {
        Char(13);
        Settle();
    }
    // The main loop run with no further event: true when the end dialog is
    // on top.
    bool EndDialogOpen()
    {
        Settle();
        return Find("endbody") != nullptr;
    }
    // The end dialog's text as shown.
    std::string EndDialogText()
    {
        TText* body = FindAs<TText>("endbody");
        return body != nullptr ? Str(body->GetText()) : std::string();
    }
    // Enter on the end dialog (OK): it closes with the game screen.
    void CloseEndDialog()
    {
        Char(13);
        Settle();
    }
    // How often the game screen reported the game complete.
    int GameCompletions() { return std::stoi(Lua("return gGameCompletions")); }
    std::string TopName() { return Top() != nullptr ? Str(Top()->GetName()) : std::string(); }

    // --- The store ---
    // The user's past lessons as the store, read afresh, holds them.
    std::vector<CLessonRecord> StoredLessons()
    {
        tutor_test::RecordingStore stored(tutor_test::MemoryPrefs(tutor.store->Prefs().WriteChunks()));
        std::vector<CLessonRecord> lessons(static_cast<size_t>(std::max(0, stored.GetInt("nHistoryLessons", 0, 0))));
        for (size_t i = 0; i < lessons.size(); ++i)
            lessons[i].LoadFromPrefs(stored, 0, static_cast<int>(i));
        return lessons;
    }

    // The user's statistics as the store, read afresh, holds them.
    std::unique_ptr<CUserStats> StoredStats()
    {
        tutor_test::RecordingStore stored(tutor_test::MemoryPrefs(tutor.store->Prefs().WriteChunks()));
        auto stats = std::make_unique<CUserStats>();
        stats->Load(stored, 0);
        return stats;
    }

    // Clicks the custom lesson player's row of the listed lesson `index`,
    // first scrolling the list down a row at a time, as its down button
    // does, while that lesson lies below the eight rows shown. False when
    // the player shows no such row.
    bool ClickCustomLessonRow(int index)
    {
        constexpr int kRowsShown = 8;
        if (index < 0)
            return false;
        for (int i = kRowsShown - 1; i < index; ++i) {
            if (!ClickWindow("btn_scrollDown"))
                return false;
            Pass();
        }
        return ClickWindow(("btn_file" + std::to_string(index < kRowsShown ? index : kRowsShown - 1)).c_str());
    }

private:
    BGameWindow* FindHost(const std::string& hostType)
    {
        // The host of that row on the top layer.
        BGameWindow* found = nullptr;
        std::vector<TWindow*> pending = {Top()};
        while (!pending.empty() && found == nullptr) {
            TWindow* window = pending.back();
            pending.pop_back();
            if (window == nullptr)
                continue;
            if (window->IsKindOf(BGameWindow::GetClassId())) {
                auto* host = static_cast<BGameWindow*>(window);
                const TGameHostRow* row = host->GetRow();
                if (row != nullptr ? hostType == row->typeName : hostType == host->GetClassName())
                    found = host;
            }
            for (TWindow* child : window->GetChildren())
                pending.push_back(child);
        }
        return found;
    }

    // The lesson screen starts the game as the learner starts it: Enter on a
    // syllabus lesson (the first Enter of a screen prepares the lesson), the
    // start button on a lesson from the games hall.
    bool StartOnLessonScreen(bool byEnter)
    {
        Settle();
        if (LessonWindow::GetCurrent() == nullptr || TopName() != LessonWindow::kDialogName) {
            ADD_FAILURE() << "the lesson screen did not open; the top layer is \"" << TopName() << "\"\n"
                          << rig.log.Text();
            return false;
        }
        for (int i = 0; i < 2 && TopName() == LessonWindow::kDialogName; ++i) {
            if (byEnter)
                Char('\r');
            else if (!ClickWindow("btn_start"))
                break;
            Settle();
        }
        return true;
    }

    bool FromSyllabus(const GameOfHost& game)
    {
        const char* code = LocationCodeOfType(game.lessonType);
        if (code == nullptr) {
            ADD_FAILURE() << "no syllabus lesson is of type " << game.lessonType;
            return false;
        }
        PutDefinition(lesson_test::Definition(1, 4, code, syllabusText.c_str()));
        Login(1, 4);
        SetWhereFrom(CAppState::kFromLesson);
        OpenScreen();
        return StartOnLessonScreen(true);
    }

    // Drags the hall's column, as its slider would, until the entry lies
    // within its view: the column shows eight entries at a time.
    void ScrollIntoView(const char* entryName)
    {
        RScrollable* column = FindAs<RScrollable>("games_column");
        TWindow* entry = Find(entryName);
        if (column == nullptr || entry == nullptr || column->GetInterior() == nullptr || column->GetSlider() == nullptr)
            return;
        const TRect view = column->GetScreenRect();
        const TRect inner = column->GetInterior()->GetScreenRect();
        const TRect rect = entry->GetScreenRect();
        const int spare = (inner.bottom - inner.top) - (view.bottom - view.top);
        if (spare <= 0 || (rect.top >= view.top && rect.bottom <= view.bottom))
            return;
        const int offset = rect.bottom - inner.top - (view.bottom - view.top);
        column->GetSlider()->SetValue(static_cast<float>(offset) / static_cast<float>(spare), false);
    }

    bool FromGamesHall(const GameOfHost& game)
    {
        const char* typeName = nullptr;
        for (const GamesWindow::LessonTypeRow& row : GamesWindow::kLessonTypes) {
            if (row.type == game.lessonType)
                typeName = row.name;
        }
        if (typeName == nullptr) {
            ADD_FAILURE() << "the games hall has no name for lesson type " << game.lessonType;
            return false;
        }
        OpenChooser("scripts/gameshall.lua");
        Settle();
        if (FindAs<GamesWindow>(GamesWindow::kName) == nullptr) {
            ADD_FAILURE() << "the games hall did not open\n" << rig.log.Text();
            return false;
        }
        std::string entry = std::string("game_") + typeName;
        for (char& c : entry)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ScrollIntoView(entry.c_str());
        if (!ClickWindow(entry.c_str())) {
            // The hall lists only the games that are there; one being built
            // is chosen by the entry's own calls.
            rig.ui.manager->DoWindowLuaString(Top(), TSharedString::Format("SetLessonType(\"%s\") "
                                                                           "SetWhereFrom(\"FROMGAMEHALL\") "
                                                                           "SwapToModal(\"scripts/lessonwindow.lua\")",
                                                                           typeName));
        }
        return StartOnLessonScreen(false);
    }

    bool FromCustomPlayer(const GameOfHost& game)
    {
        m_userFolder = std::make_unique<file_test::TempFolder>();
        SetRootDirectories(m_userFolder->Path(), m_userFolder->Path(), m_userFolder->Path());
        CLessonRecord record;
        record.SetTitle("Game lesson");
        record.SetLessonType(game.lessonType);
        record.SetContent(kLessonText);
        record.SetWordCount(4);
        record.SetMaxTime(0);
        record.SetMaxErrors(255);
        record.SetSpeedGoal(20);
        std::shared_ptr<Content> item = Content::Create("Game lesson", "30001.mcq", {}, 0);
        item->lessonKind = 1;
        if (!record.WriteFile((std::string(kCustomLessonFolder) + "30001.mcq").c_str()) ||
            !WriteCustomLessonCatalogue(kCustomLessonCatalogue, {item})) {
            ADD_FAILURE() << "the custom lesson was not written";
            return false;
        }
        OpenChooser("scripts/customLessonPlayer.lua");
        Settle();
        if (!ClickWindow("btn_file0")) {
            ADD_FAILURE() << "the custom lesson player lists no lesson\n" << rig.log.Text();
            return false;
        }
        Pass();
        if (!ClickWindow("btn_start")) {
            ADD_FAILURE() << "the custom lesson player's start button is not there";
            return false;
        }
        return true;
    }

    std::unique_ptr<file_test::TempFolder> m_userFolder;
};

}  // namespace game_launch
