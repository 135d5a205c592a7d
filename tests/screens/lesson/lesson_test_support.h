// The lesson window's harness: the screen rig (tests/screens/
// screen_test_support.h) with a learner logged in on a small syllabus, the
// fixture screen "scripts/lessonwindow.lua", choosers and game screens that
// note their opening, and sessions that record the calls the window makes of
// them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/prefs.h"
#include "screens/lesson/lesson_window.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_record.h"
#include "tutor/teach.h"
#include "tutor/tutor_random.h"
#include "tutor/user_history.h"
#include "ui/text.h"

namespace lesson_test {

using screen_test::Str;

// --- Sessions that record -----------------------------------------------------------

// What the recording sessions note: the calls, the sessions alive and the
// most that were alive at once.
struct RunLog {
    std::vector<std::string> calls;
    int alive = 0;
    int most = 0;
    // The document's typing mode when each run began.
    std::vector<int> beginModes;
};

// A session that notes the calls the window makes of it (not those it makes
// of itself on the way).
class RecordingRun : public CClsRmBase {
public:
    explicit RecordingRun(RunLog& log) : m_log(log) { m_log.most = std::max(m_log.most, ++m_log.alive); }
    ~RecordingRun() override { --m_log.alive; }

    bool Begin() override
    {
        Call call(*this, "Begin");
        const CAppState* app = CAppState::GetExisting();
        if (app != nullptr && app->GetDocument() != nullptr)
            m_log.beginModes.push_back(app->GetDocument()->GetMode());
        return CClsRmBase::Begin();
    }
    void Start() override
    {
        Call call(*this, "Start");
        CClsRmBase::Start();
    }
    void NormalizeText() override
    {
        Call call(*this, "NormalizeText");
        CClsRmBase::NormalizeText();
    }
    void SetEnded() override
    {
        Call call(*this, "SetEnded");
        CClsRmBase::SetEnded();
    }
    bool BeginTyping() override
    {
        Call call(*this, "BeginTyping");
        return CClsRmBase::BeginTyping();
    }
    bool LoadTextFile() override
    {
        Call call(*this, "LoadTextFile");
        return CClsRmBase::LoadTextFile();
    }
    void SetGameKind(int32_t kind) override
    {
        Call call(*this, "SetGameKind " + std::to_string(kind));
        CClsRmBase::SetGameKind(kind);
    }
    void OnKey(int32_t key, bool* handled, bool* correct) override
    {
        Call call(*this, "OnKey " + std::to_string(key));
        CClsRmBase::OnKey(key, handled, correct);
    }
    void TimeUp() override
    {
        Call call(*this, "TimeUp");
        CClsRmBase::TimeUp();
    }
    void Pause() override
    {
        Call call(*this, "Pause");
        CClsRmBase::Pause();
    }
    void Resume() override
    {
        Call call(*this, "Resume");
        CClsRmBase::Resume();
    }

private:
    class Call {
    public:
        Call(RecordingRun& run, const std::string& name) : m_run(run)
        {
            if (m_run.m_depth++ == 0)
                m_run.m_log.calls.push_back(name);
        }
        ~Call() { --m_run.m_depth; }

    private:
        RecordingRun& m_run;
    };

    RunLog& m_log;
    int m_depth = 0;
};

// --- Fixture screens ------------------------------------------------------------------

// The lesson screen: a top-level dialog named "LessonDialog" whose direct
// child is the lesson window, holding every control the window looks up.
inline const char kLessonScreen[] = R"(
local face = 'fonts/text_sample.mvec'
local ink = { 0.12, 0.12, 0.2, 1 }
local function Label(name, label, x, y, w, size, colour)
  return Text{ name = name, label = label, x = x, y = y, w = w, h = size + 10, font = { face, size, colour or ink } }
end
local function Panel(name, x, y, w, h, colour, children)
  children.name = name
  children.x = x
  children.y = y
  children.w = w
  children.h = h
  children.bgcolor = colour
  return RWindow(children)
end
local rows = {}
for r = 0, 11 do
  rows[r + 1] = Label('txt_line' .. r, '', 56, 126 + r * 34, 600, 18)
end
MakeDialog {
  name = 'LessonDialog',
  LessonWindow {
    name = 'lesson', x = 0, y = 0, w = 1024, h = 768,
    Panel('backdrop', 0, 0, 1024, 768, { 0.93, 0.91, 0.85, 1 }, {}),
    Panel('banner', 0, 0, 1024, 84, { 0.2, 0.36, 0.55, 1 }, {}),
    Label('txt_window_title', 'Lessons', 40, 22, 500, 28, { 1, 1, 1, 1 }),
    Label('txt_lesson1', 'Keep your eyes on the text', 560, 30, 440, 18, { 1, 1, 1, 1 }),
    Panel('paper', 40, 110, 632, 420, { 1, 1, 1, 1 }, {}),
    Group(rows),
    Panel('meters', 700, 110, 284, 420, { 0.84, 0.87, 0.9, 1 }, {}),
    Label('txt_wpm_guage', 'Speed', 716, 124, 250, 18),
    Label('txt_wpm', '0', 716, 154, 250, 28),
    Label('txt_timer_guage', 'Time', 716, 204, 250, 18),
    Label('txt_timer', '0:00', 716, 234, 250, 28),
    Label('txt_errors', 'Errors 0', 716, 284, 250, 18),
    Label('txt_accuracy', 'Accuracy 100', 716, 324, 250, 18),
    Label('txt_userlevel', 'Beginner', 716, 364, 250, 18),
    Label('txt_instructions1', 'Press the key shown.', 40, 560, 944, 20),
    Label('txt_instructions2', 'Use the finger shown.', 40, 596, 944, 20),
    BKeyboard{ name = 'KeysWindow', x = 40, y = 630, w = 760, h = 40, showHands = false },
    KeyboardWindow{ name = 'keyboard', x = 820, y = 630, w = 164, h = 40 },
    Panel('PreWindow', 160, 180, 700, 320, { 0.98, 0.95, 0.8, 1 }, {
      Label('txt_note2', 'Press Enter to begin.', 24, 24, 650, 22),
      Label('txt_note1', '', 24, 80, 650, 18),
    }),
    Panel('PostWindow', 160, 180, 700, 320, { 0.86, 0.95, 0.86, 1 }, {
      Panel('img_goodJob', 24, 24, 96, 96, { 0.95, 0.75, 0.2, 1 }, {}),
      Label('txt_message', '', 140, 24, 530, 20),
      Label('txt_ResAccuracy', '', 140, 80, 530, 20),
      Label('txt_ResSpeed', '', 140, 120, 530, 20),
      Label('txt_ResErrors', '', 140, 160, 530, 20),
      Label('txt_adjustedSpeed', '', 140, 200, 530, 20),
    }),
    Panel('PausedWindow', 260, 260, 500, 120, { 0.98, 0.95, 0.8, 1 }, {
      Label('txt_paused', 'Paused', 24, 24, 450, 22),
    }),
    Panel('firstTime', 160, 520, 700, 60, { 0.95, 0.85, 0.85, 1 }, {
      Label('first_caption', 'Your first lesson', 24, 14, 650, 20),
    }),
    Button{ name = 'btn_back', x = 40, y = 680, w = 160, h = 44, Label('back_caption', 'Back', 12, 8, 140, 20) },
    Button{ name = 'btn_Print', x = 824, y = 680, w = 160, h = 44, Label('print_caption', 'Print', 12, 8, 140, 20) },
  },
}
)";

// The keyboard panel's buttons, all it needs here; the pause button starts
// disabled.
inline const char kKeyboardPanel[] = R"(
RDisableButton{ name = 'btn_start', x = 0, y = 0, w = 80, h = 40 }()
RDisableButton{ name = 'btn_pause', x = 84, y = 0, w = 80, h = 40, disabled = true }()
)";

// A chooser: a dialog of its own name holding a window of the given name;
// its opening is noted in the Lua global "opened".
inline std::string Chooser(const std::string& note, const std::string& dialog, const std::string& window)
{
    return "opened = (opened or '') .. '" + note + ";'\n" + "MakeDialog { name = '" + dialog + "', Window{ name = '" +
           window + "', x = 100, y = 100, w = 400, h = 300 } }\n";
}

// A game screen: notes its opening and, while gGameCompletes is set, reports
// completion and closes its layer, as a game's end does.
inline std::string GameScreen(const std::string& name)
{
    return "opened = (opened or '') .. '" + name + "game;'\n" +
           "MakeDialog { name = 'GameDialog', Window{ name = 'game', x = 0, y = 0, w = 1024, h = 768 } }\n"
           "if gGameCompletes then OnGameComplete() DoPopModal('GameDialog') end\n";
}

// --- The learner's syllabus -------------------------------------------------------------

inline LessonDefinition Definition(int position, int item, const char* location, const char* content)
{
    LessonDefinition d;
    d.position = position;
    d.item = item;
    d.title = "Lesson";
    d.description = "Lesson";
    d.content = content;
    d.locationCode = location;
    d.syllabusLessonNumber = position;
    d.characters = "fdsa";
    return d;
}

// The rig with a learner ("Ana", logged in at a position and item of the
// standard syllabus), the fixture screens and recording sessions.
class LessonRig : public screen_test::ScreenRig {
public:
    explicit LessonRig(int position = 1, int item = 3)
    {
        SetTutorSeedSource([this] { return seed++; });
        ResetLessonWindowGlobalsForTests();
        LessonWindow::SetRunFactory([this] { return std::make_unique<RecordingRun>(runs); });
        rig.files.Add(Str(CContentSet::FileName(CTeach::kPhraseSet, false)), tutor_test::CoachPhraseSet());
        rig.files.Add(Str(CContentSet::FileName(CKnownKeys::kKeyOrderSet, false)),
                      "fjdksla;eighru'tyqwopvbnmzxc,.HJKLYEAR?!1234567890/\a456789123.0\a");
        // Position 1: a key's introduction, a drill, the typed lesson and two
        // games; position 2 is where the lesson after them leads.
        PutDefinition(Definition(1, 0, "LL_INTRO", "fdsa"));
        PutDefinition(Definition(1, 1, "LL_DRILL", "fdsa fdsa"));
        PutDefinition(Definition(1, 2, "LL_GROC", "fdsa fdsa"));
        PutDefinition(Definition(1, 3, "LL_LAPTOP", "fdsa fdsa"));
        PutDefinition(Definition(1, 4, "LL_CHAMELEON", "fdsa fdsa"));
        PutDefinition(Definition(2, 0, "LL_LAPTOP", "jkl; jkl;"));
        Write("scripts/lessonwindow.lua", kLessonScreen);
        Write("scripts/keyboard.lua", kKeyboardPanel);
        Write("scripts/practicewindow.lua", Chooser("practicewindow", "PracticeDialog", "practice_window"));
        Write("scripts/historywindow.lua", Chooser("historywindow", "HistoryDialog", "history_window"));
        Write("scripts/customLessonPlayer.lua", Chooser("customLessonPlayer", "PlayerDialog", "player_window"));
        Write("scripts/speedTest.lua", Chooser("speedTest", "SpeedDialog", "speed_window"));
        for (const char* game : {"chameleon", "faroff", "roadrace", "shark", "checkout", "catering", "penguin",
                                 "creature", "gumball", "ridewave", "pirate"})
            Write(std::string("scripts/") + game + "game.lua", GameScreen(game));
        Login(position, item);
    }
    ~LessonRig()
    {
        LessonWindow::SetRunFactory(nullptr);
        ResetLessonWindowGlobalsForTests();
        SetTutorSeedSource(nullptr);
    }

    void PutDefinition(const LessonDefinition& d)
    {
        rig.files.Add(Str(LessonDefinitionFileName(FirstLessonNumber(0, d.position) + d.item)),
                      EncodeLessonDefinition(d));
    }
    // The learner at a syllabus position and item, logged in; nothing written
    // so far counts.
    void Login(int position, int item)
    {
        tutor.store->Prefs().SetString("name", "Ana", 0, false);
        tutor.prefs->SetCurrentUser(0);
        TPrefs& prefs = tutor.store->Prefs();
        prefs.SetInt("m_nSyllabusPos[0]", position, 0, false);
        prefs.SetInt("m_nCurrentLesNum[0]", item, 0, false);
        prefs.SetInt("m_goalSpeed[0]", 30, 0, false);
        prefs.SetInt("m_goalAcc[0]", 90, 0, false);
        Doc().UserLogin();
        tutor.store->writes.clear();
        tutor.store->fileWrites = 0;
    }
    void SetWhereFrom(int code) { app->SetWhereFrom(CAppState::kWhereFromNames[code]); }
    // With a string table loaded the fixture screen's own captions, which
    // are no labels of it, read "#####": they get their texts back.
    void ShowFixtureCaptions()
    {
        for (const auto& [name, text] :
             std::vector<std::pair<const char*, const char*>>{{"txt_lesson1", "Keep your eyes on the text"},
                                                              {"first_caption", "Your first lesson"},
                                                              {"back_caption", "Back"},
                                                              {"print_caption", "Print"}}) {
            if (TText* caption = FindAs<TText>(name))
                caption->SetText(text);
        }
    }

    // Opens the lesson screen from program code over the top layer, as the
    // choosers do; the main script is started first when it is not running.
    LessonWindow* OpenScreen(const char* how = "DoModal")
    {
        if (!Waits()) {
            EXPECT_TRUE(StartMainScript());
        }
        TWindowManager& manager = *rig.ui.manager;
        manager.DoWindowLuaString(manager.GetTopModal(), TSharedString(how) + "(\"scripts/lessonwindow.lua\");");
        return LessonWindow::GetCurrent();
    }
    // Opens a chooser from program code and returns its layer.
    TModalWindow* OpenChooser(const char* script)
    {
        if (!Waits()) {
            EXPECT_TRUE(StartMainScript());
        }
        TWindowManager& manager = *rig.ui.manager;
        manager.DoWindowLuaString(manager.GetTopModal(), TSharedString("DoModal(\"") + script + "\");");
        return Top();
    }
    // A character typed: the event the platform makes of it.
    void Char(int c) { rig.ui.Key(kEventChar, c & 0xFF); }
    void Type(const std::string& text)
    {
        for (char c : text) {
            Pass(100);
            Char(static_cast<uint8_t>(c));
        }
    }
    // Types what the current run expects until it has no run or stops.
    void TypeToTheEnd(LessonWindow& window)
    {
        for (int guard = 0; guard < 1000 && window.m_pRun != nullptr && window.m_pRun->IsRunning(); ++guard) {
            const TSharedString expected = window.m_pRun->GetExpectedCharText();
            if (expected.IsEmpty())
                break;
            Pass(100);
            Char(static_cast<uint8_t>(expected.CStr()[0]));
        }
    }
    // The layers' names, bottom first.
    std::vector<std::string> Layers()
    {
        std::vector<std::string> names;
        for (TModalWindow* layer : rig.ui.manager->GetModalStack())
            names.insert(names.begin(), Str(layer->GetName()));
        return names;
    }
    // Whether the window's layer is still in the modal stack.
    bool OnScreen(const LessonWindow& window)
    {
        for (TModalWindow* layer : rig.ui.manager->GetModalStack()) {
            if (layer == window.GetModalParent())
                return true;
        }
        return false;
    }

    RunLog runs;
    uint32_t seed = 7;
};

// A lesson of a type with a short text, its errors unlimited.
inline CLessonRecord Lesson(int type, const char* title)
{
    CLessonRecord lesson;
    lesson.SetLessonType(type);
    lesson.SetTitle(title);
    lesson.SetContent("fdsa jkl;");
    lesson.SetMaxErrors(255);
    return lesson;
}

// The screen opened for a custom lesson, the lesson the user's current one;
// launched unless `launch` is false.
inline LessonWindow* OpenCustom(LessonRig& screen, const CLessonRecord& lesson, bool launch = true)
{
    screen.Doc().GetHistory().SetCurrentLesson(lesson, true);
    screen.SetWhereFrom(CAppState::kFromDoItYourself);
    LessonWindow* window = screen.OpenScreen();
    if (launch && window != nullptr)
        window->LaunchLesson();
    return window;
}

}  // namespace lesson_test
