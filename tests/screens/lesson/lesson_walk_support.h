// The stage of the walk through the shipped lesson screens, shared by the
// walk's tests, the screen-shot tool and the lesson screens' benchmark: the
// lesson window's harness with the program's own scripts, strings, fonts,
// pictures and keyboards copied from the build's staged assets, the same
// lessons on the ten-key pad, and the learner in a language and a typing
// mode. The game screens are the shipped ones too, with their pause and end
// dialogs, in place of the harness's stand-ins; their art is staged by
// StageGames.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"

namespace lesson_walk {

// Copies a folder of the build's staged assets into the rig's.
inline void StageFolder(lesson_test::LessonRig& screen, const std::string& folder)
{
    const std::filesystem::path staged = std::string(TOLVA_ASSET_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(staged / folder)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = std::filesystem::relative(entry.path(), staged).generic_string();
        file_test::WriteBytes(screen.assets / name, file_test::ReadBytes(entry.path().string()));
    }
    screen.Write(".staged", "");
}

// The shipped lesson screens, choosers and guide with what they show.
inline void StageLessonScreens(lesson_test::LessonRig& screen)
{
    screen.Stage({"scripts/lessonwindow.lua", "scripts/keyboard.lua", "scripts/hubparts.lua",
                  "scripts/practicewindow.lua", "scripts/chooserparts.lua", "resources/practice.xml",
                  "resources/practicenumbers.xml", "scripts/fingerguide.lua", "scripts/historywindow.lua",
                  "scripts/customLessonPlayer.lua", "scripts/speedTest.lua", "resources/speedtest.mcq",
                  "fonts/couriermono.mvec", "buttons/greenbutton.xml", "buttons/greenbutton.png"});
    for (const char* folder : {"strings", "images/lesson", "images/browser", "ui", "resources/practice", "images/hub",
                               "images/designer", "images/gauges", "images/reports", "keyboards"})
        StageFolder(screen, folder);
    // The same lessons on the ten-key pad.
    for (const LessonDefinition& d : {lesson_test::Definition(1, 3, "LL_LAPTOP", "456 654 4561"),
                                      lesson_test::Definition(1, 4, "LL_CHAMELEON", "456 654"),
                                      lesson_test::Definition(2, 0, "LL_LAPTOP", "789 987")})
        screen.rig.files.Add(tutor_test::Str(LessonDefinitionFileName(FirstLessonNumber(1, d.position) + d.item)),
                             EncodeLessonDefinition(d));
    for (bool spanish : {false, true})
        screen.Stage({CContentSet::FileName(CTolvaDoc::kKeyHintSet, spanish).CStr()});
    // Every shipped game screen over the harness's stand-in of its name.
    const std::filesystem::path scripts = std::filesystem::path(TOLVA_ASSET_DIR) / "scripts";
    for (const auto& entry : std::filesystem::directory_iterator(scripts)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("game.lua"))
            screen.Stage({("scripts/" + name).c_str()});
    }
}

// What the game screens show and play: the games' art and sounds, their
// fonts and music, the dialogs' pictures.
inline void StageGames(lesson_test::LessonRig& screen)
{
    for (const char* folder : {"games", "fonts", "music", "images/dialog", "images/games"})
        StageFolder(screen, folder);
}

// The learner at an item of a syllabus position (1 unless given) in both
// modes, typing in `mode` (0 the standard keyboard, 1 the ten-key pad) in
// `language` ("en", "sp").
inline void Login(lesson_test::LessonRig& screen, const std::string& language, int mode, int item, int position = 1)
{
    TPrefs& prefs = screen.tutor.store->Prefs();
    prefs.SetInt("m_nSyllabusPos[1]", position, 0, false);
    prefs.SetInt("m_nCurrentLesNum[1]", item, 0, false);
    screen.Login(position, item);
    screen.Doc().GetSettings().SetMode(mode);
    screen.Doc().GetProfile().SetMode(mode);
    screen.Doc().GetProfile().SetSpanish(language == "sp");
}

}  // namespace lesson_walk
