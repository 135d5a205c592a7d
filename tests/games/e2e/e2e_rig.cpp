/*
 * Drives the whole program through one learner's run of a game, from login through launch and play
 * to the checks made afterwards. The constructor stages assets and writes the learner's
 * preferences before logging in. Start stages the game's folder, begins watching it for reads, and
 * reaches the game by one of five routes; each route ends in a lookup that finds the game host
 * among the open layers. Frame advances both clocks by one frame and pumps platform events until
 * the tick that closes the frame. Queue turns strokes into SDL events that Play paces and
 * sometimes garbles, and the check methods read the Lua texts, the log and the opened files that
 * the run leaves behind.
 */
#include "tests/games/e2e/e2e_rig.h"

#include <SDL.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "framework/platform.h"
#include "lua/lua.h"
#include "lua/lua_aux.h"
#include "platform/text_encoding.h"
#include "platform/virtual_keys.h"
#include "render/sprite.h"
#include "screens/app/command_queue.h"
#include "screens/lesson/lesson_window.h"
#include "tutor/content_set.h"
#include "tutor/custom_lessons.h"
#include "tutor/lesson_definition.h"
#include "tutor/settings.h"
#include "tutor/teach.h"
#include "tutor/user_profile.h"
#include "ui/window_renderer.h"
#include "ui/window_script.h"

namespace games_e2e {

using screen_test::Str;

namespace {

// The marks of trouble no log of a run may hold.
constexpr const char* kTroubleMarks[] = {"#####", "OGG file not found", "Error loading", "lua_resume error",
                                         "Lua Error"};

// The folder of a game's files below the asset folder.
std::string GameFolder(const std::string& game)
{
    // Two games keep their files under folder names unlike their own; every other game lives at
    // "games/" plus its name.
    if (game == "space")
        return "games/spacejunk";
    if (game == "ridewave")
        return "games/wave";
    return "games/" + game;
}

// The event is zero-initialised, so every field not set here stays zero; the modifier is cast
// because keysym.mod is 16 bits wide.
SDL_Event KeyEvent(bool down, SDL_Scancode scancode, SDL_Keycode sym, int mod)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = static_cast<Uint16>(mod);
    return event;
}

SDL_Event TextEvent(const std::string& utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // At most size-1 bytes are copied and the zeroed event supplies the last byte, so the text is
    // always terminated; a longer string is cut short.
    std::strncpy(event.text.text, utf8.c_str(), sizeof event.text.text - 1);
    return event;
}

// The key a character is typed with: letters, digits (on the pad for a
// ten-key learner) and the space bar; none for the rest, which arrive as
// text alone.
void KeyOfCharacter(unsigned char c, bool pad, SDL_Scancode& scancode, SDL_Keycode& sym)
{
    // The outputs are reset first so that a character with no key reports SDL_SCANCODE_UNKNOWN,
    // and Queue then sends it as text alone.
    scancode = SDL_SCANCODE_UNKNOWN;
    sym = 0;
    // Case is dropped, so 'G' gives lower 'g', scancode SDL_SCANCODE_A+6 (G) and sym 'g'; no shift
    // modifier is added for capitals.
    const int lower = std::tolower(c);
    if (lower >= 'a' && lower <= 'z') {
        scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
        sym = lower;
    } else if (c >= '0' && c <= '9') {
        if (pad) {
            // SDL numbers its scancodes 1 to 9 and then 0, so '0' is handled apart; '5' gives
            // SDL_SCANCODE_KP_1+4, which is KP_5.
            scancode = c == '0' ? SDL_SCANCODE_KP_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (c - '1'));
            sym = c == '0' ? SDLK_KP_0 : static_cast<SDL_Keycode>(SDLK_KP_1 + (c - '1'));
        } else {
            // The top-row scancodes have the same 1-to-9-then-0 order; the digit keycodes are the
            // ASCII characters themselves, so sym is simply c.
            scancode = c == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
            sym = c;
        }
    } else if (c == ' ') {
        scancode = SDL_SCANCODE_SPACE;
        sym = SDLK_SPACE;
    }
}

// Maps the virtual key codes 8, 9, 13, 27 and 37 to 40 onto backspace, tab, return, escape and the
// arrow keys; any other code gives false, and Queue reports that as a failure.
bool KeyOfVirtualKey(int vk, SDL_Scancode& scancode, SDL_Keycode& sym)
{
    struct Row {
        int vk;
        SDL_Scancode scancode;
        SDL_Keycode sym;
    };
    static const Row kRows[] = {
        {8, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE}, {9, SDL_SCANCODE_TAB, SDLK_TAB},
        {13, SDL_SCANCODE_RETURN, SDLK_RETURN},      {27, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
        {37, SDL_SCANCODE_LEFT, SDLK_LEFT},          {38, SDL_SCANCODE_UP, SDLK_UP},
        {39, SDL_SCANCODE_RIGHT, SDLK_RIGHT},        {40, SDL_SCANCODE_DOWN, SDLK_DOWN},
    };
    for (const Row& row : kRows) {
        if (row.vk == vk) {
            scancode = row.scancode;
            sym = row.sym;
            return true;
        }
    }
    return false;
}

// A wrong character in place of `right`: another digit for a digit, else a
// letter that is not it in either case.
unsigned char WrongFor(unsigned char right, std::mt19937& random)
{
    // Adds 1 to 9 modulo 10, so the result is never the right digit: for '7' with random()%9 == 4
    // this gives (7+1+4)%10 = 2, so '2'.
    if (right >= '0' && right <= '9')
        return static_cast<unsigned char>('0' + (right - '0' + 1 + random() % 9) % 10);
    // The table holds six different letters, so at least five of them differ from any character
    // and the retry loop ends.
    static const char kLetters[] = "qzxjvw";
    for (;;) {
        // sizeof minus 1 leaves out the terminating null, so the index runs from 0 to 5.
        const char c = kLetters[random() % (sizeof kLetters - 1)];
        if (std::tolower(c) != std::tolower(right))
            return static_cast<unsigned char>(c);
    }
}

// Files read (opened and closed without writing) in a folder tree, seen by
// the kernel; the staging of the rig writes, so it is not counted.
class ReadWatch {
public:
    // The descriptor is non-blocking, so Read returns as soon as no events are queued instead of
    // waiting for more.
    explicit ReadWatch(const std::string& root) : m_root(root), m_fd(inotify_init1(IN_NONBLOCK)) { }
    ~ReadWatch() { close(m_fd); }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    // Watches a folder and, recursively, each subfolder that exists at the time of the call; a
    // missing folder is skipped. Names are kept relative to the root, so the paths read back are
    // relative to the asset folder.
    void Add(const std::string& folder)
    {
        const std::filesystem::path path = std::filesystem::path(m_root) / folder;
        if (!std::filesystem::is_directory(path))
            return;
        // IN_CLOSE_NOWRITE fires when a file that was opened without write access is closed.
        m_folders.push_back({inotify_add_watch(m_fd, path.c_str(), IN_CLOSE_NOWRITE), folder});
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.is_directory())
                Add(folder + "/" + entry.path().filename().string());
        }
    }
    void Read(std::vector<std::string>& names)
    {
        // The buffer is aligned so that its bytes can be read as inotify_event records.
        alignas(inotify_event) char buffer[16384];
        // Keeps reading until read returns 0 or -1; on the non-blocking descriptor an empty queue
        // gives -1.
        for (ssize_t length; (length = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Events about directories are skipped, and so are events with no name, which
                // concern the watched folder itself.
                if ((event->mask & IN_ISDIR) == 0 && event->len > 0) {
                    for (const auto& folder : m_folders) {
                        if (folder.first == event->wd)
                            names.push_back(folder.second + "/" + event->name);
                    }
                }
                // Each record has a variable size: the fixed header followed by len bytes of
                // padded name.
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    std::string m_root;
    int m_fd;
    std::vector<std::pair<int, std::string>> m_folders;
};

// Only one watch exists at a time; Start replaces it and the destructor drops it.
std::unique_ptr<ReadWatch>& Watch()
{
    static std::unique_ptr<ReadWatch> watch;
    return watch;
}

// Runs luac5.1 -p on a file; "" when it parses, else what it said.
std::string CheckWithLuac(const std::string& file)
{
    // The path is quoted with single quotes for the shell, and stderr is merged so that luac's
    // complaints come back through the pipe.
    const std::string command = "luac5.1 -p '" + file + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "luac5.1 did not run";
    std::string out;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    // Exit status 0 returns "" even if luac printed something; a failure with no output gets a
    // generic message.
    const int status = pclose(pipe);
    if (status != 0 && out.empty())
        out = "luac5.1 failed";
    return status == 0 ? std::string() : out;
}

}  // namespace

// Gives a readable name for failure messages, and "?" for any value outside the five cases.
const char* WhereName(Where where)
{
    switch (where) {
    case Where::kLesson:
        return "Lesson";
    case Where::kPractice:
        return "Practice";
    case Where::kHistory:
        return "History";
    case Where::kGamesHall:
        return "GamesHall";
    case Where::kCustom:
        return "Custom";
    }
    return "?";
}

E2eRig::E2eRig(const Learner& who) : learner(who)
{
    // The generators are reset before anything is staged or logged in.
    game_test::ResetGameState();
    // The lesson screen's voice in the learner's language and the user's
    // music, which plays while no game has music of its own.
    StageFolder("vo/" + learner.language);
    StageFolder("music/05Jazz_01.ogg");
    // The session's error sound, and the coach's phrases in Spanish (the
    // rig has its own in English).
    StageFolder("sfx");
    if (learner.language == "sp")
        StageFolder(Str(CContentSet::FileName(CTeach::kPhraseSet, true)));
    // A Spanish learner's texts: the content sets the games' lessons are
    // made from, and the string table.
    if (learner.language == "sp") {
        StageFolder("resources/contents_sp");
        UseStagedStrings("sp");
    }
    // Every Lua text the host runs is recorded for UnparsedLuaTexts. The first text that queues a
    // game screen's DoModal takes a count of living sprites, and only while the stored count is
    // still negative.
    rig.host->SetLuaTextWatch([this](const TSharedString& text) {
        m_luaTexts.push_back(Str(text));
        // The sprites alive as a game screen is queued, before it opens.
        if (m_spritesBeforeGame < 0 && m_luaTexts.back().find("game.lua' ); end;") != std::string::npos)
            m_spritesBeforeGame = TSprite::GetLivingCount();
    });
    // The learner's language and keyboard, and the goal, before the login
    // that reads them.
    TPrefs& prefs = tutor.store->Prefs();
    // These preferences must be written before Login because the login reads them.
    prefs.SetInt("m_bSpanish", learner.language == "sp" ? 1 : 0, 0, false);
    prefs.SetInt("m_Mode", learner.mode, 0, false);
    // A negative keysKnown leaves that preference unset.
    if (learner.keysKnown >= 0)
        prefs.SetInt(TSharedString::Format("m_nKeysKnown[%d]", learner.mode), learner.keysKnown, 0, false);
    prefs.SetInt("m_nSyllabusPos[1]", 1, 0, false);
    prefs.SetInt("m_nCurrentLesNum[1]", 4, 0, false);
    Login(1, 4);
    // Login writes a goal of 30 on the standard keyboard.
    prefs.SetInt("m_goalSpeed[0]", learner.goal, 0, false);
    // A second UserLogin reloads the goals written after Login, which had overwritten them; the
    // modes are set after it.
    prefs.SetInt("m_goalSpeed[1]", learner.goal, 0, false);
    Doc().UserLogin();
    Doc().GetSettings().SetMode(learner.mode);
    Doc().GetProfile().SetMode(learner.mode);
    // A ten-key learner's content is digits, used as the lesson text for the syllabus, history,
    // practice and custom routes.
    if (learner.mode == 1)
        syllabusText = "456 654 4561 789 987 7891";
    app->PlayUserMusic();
    // The log is cleared so that TroubleInLog sees only what happens after setup.
    rig.log.Clear();
}

E2eRig::~E2eRig()
{
    // Resets the root folders only if LaunchCustomLesson pointed them at its temporary folder.
    if (m_customFolder != nullptr)
        SetRootDirectories("", "", "");
    // The hook captures this rig, so it is cleared before the rig goes away.
    rig.host->SetLuaTextWatch(nullptr);
    Watch().reset();
}

game_launch::Launched E2eRig::Start(const std::string& hostType, Where where, const char* customFile)
{
    const game_launch::GameOfHost game = game_launch::FindGameOfHost(hostType);
    // A negative lesson type means no game matches the host type, and an empty Launched is
    // returned.
    if (game.lessonType < 0) {
        ADD_FAILURE() << hostType << " is no game the lesson screen launches";
        return {};
    }
    // The game's files are staged first, so that only what the run reads
    // is noted.
    StageFolder(GameFolder(game.name));
    // The game's own music, which lies outside its folder for some.
    if (const TGameHostRow* row = FindGameHostRow(hostType.c_str()); row != nullptr && row->music != nullptr)
        StageFolder(row->music);
    // The watch starts after staging and covers only the game's folder tree under the asset path;
    // separately staged music is not watched.
    Watch() = std::make_unique<ReadWatch>(assets.Path());
    Watch()->Add(GameFolder(game.name));

    // A ten-key learner's syllabus lesson lies in the pad's syllabus.
    const char* code = LocationCodeOfType(game.lessonType);
    // This matches the preferences the constructor set, syllabus position 1 and lesson 4, so the
    // syllabus route finds a lesson with the game's location code.
    if (learner.mode == 1 && code != nullptr)
        rig.files.Add(Str(LessonDefinitionFileName(FirstLessonNumber(1, 1) + 4)),
                      EncodeLessonDefinition(lesson_test::Definition(1, 4, code, syllabusText.c_str())));

    switch (where) {
    case Where::kLesson:
        return Launch(hostType, game_launch::From::kSyllabus);
    case Where::kGamesHall:
        return Launch(hostType, game_launch::From::kGamesHall);
    case Where::kCustom:
        return LaunchCustomLesson(hostType, customFile);
    case Where::kHistory: {
        // A past lesson of the game's type, stored before the login.
        CLessonRecord past;
        past.SetTitle("Past game lesson");
        past.SetLessonType(game.lessonType);
        past.SetContent(syllabusText.c_str());
        past.SetMaxErrors(255);
        past.SetSpeedGoal(learner.goal);
        // The past lesson becomes history entry 0, with nHistoryLessons set to 1, and the
        // UserLogin that follows loads it.
        past.SaveToPrefs(*tutor.store, 0, 0, false);
        tutor.store->Prefs().SetInt("nHistoryLessons", 1, 0, false);
        Doc().UserLogin();
        Doc().GetSettings().SetMode(learner.mode);
        SetWhereFrom(CAppState::kFromHistory);
        SetHistoryLessonIndex(0);
        // As the history list launches it, over itself.
        OpenChooser("scripts/historywindow.lua");
        Settle();
        OpenScreen();
        LessonWindow* window = LessonWindow::GetCurrent();
        if (window == nullptr) {
            ADD_FAILURE() << "the lesson screen did not open for the history replay\n" << rig.log.Text();
            return {};
        }
        window->LaunchHistoryLesson();
        Settle();
        // Up to two lesson dialogs can stand in front of the game; each is dismissed with Enter
        // (13) and then settled.
        for (int i = 0; i < 2 && TopName() == LessonWindow::kDialogName; ++i) {
            Tap(Stroke::Key(13));
            Settle();
        }
        // -2 tells OpenGameScreen that the lesson screen has already queued the game screen.
        return OpenGameScreen(hostType, where, -2);
    }
    case Where::kPractice: {
        // Practice prepares a game as a lesson: the lesson of the game's
        // type is current and the lesson screen lies below the game.
        CLessonRecord lesson;
        lesson.SetTitle("Practice game");
        lesson.SetLessonType(game.lessonType);
        lesson.SetContent(syllabusText.c_str());
        lesson.SetMaxErrors(255);
        lesson.SetSpeedGoal(learner.goal);
        Doc().GetHistory().SetCurrentLesson(lesson, true);
        SetWhereFrom(CAppState::kFromPractice);
        OpenChooser("scripts/practicewindow.lua");
        Settle();
        OpenScreen();
        Settle();
        // -1 makes OpenGameScreen queue the screen itself without setting a history index.
        return OpenGameScreen(hostType, where, -1);
    }
    }
    return {};
}

game_launch::Launched E2eRig::LaunchCustomLesson(const std::string& hostType, const char* file)
{
    // A user folder of the run's own, which the player seeds with the
    // lessons that come with the program; without a file, a catalogue of one
    // lesson of the game's type on the rig's lesson text.
    m_customFolder = std::make_unique<file_test::TempFolder>();
    // All three roots point at the temporary folder, so the custom files written below land there;
    // the destructor resets them.
    SetRootDirectories(m_customFolder->Path(), m_customFolder->Path(), m_customFolder->Path());
    StageFolder("resources/custom");
    if (file == nullptr) {
        // Without a caller's file, one lesson is written under this name together with a catalogue
        // listing only it.
        file = "30001.mcq";
        CLessonRecord record;
        record.SetTitle("Game lesson");
        record.SetLessonType(game_launch::FindGameOfHost(hostType).lessonType);
        record.SetContent(syllabusText.c_str());
        record.SetWordCount(4);
        record.SetMaxTime(0);
        record.SetMaxErrors(255);
        record.SetSpeedGoal(20);
        std::shared_ptr<Content> item = Content::Create("Game lesson", file, {}, 0);
        item->lessonKind = 1;
        item->typingMode = learner.mode;
        if (!record.WriteFile((std::string(kCustomLessonFolder) + file).c_str()) ||
            !WriteCustomLessonCatalogue(kCustomLessonCatalogue, {item})) {
            ADD_FAILURE() << "the custom lesson was not written";
            return {};
        }
    }
    SetWhereFrom(CAppState::kFromDoItYourself);
    OpenChooser("scripts/customLessonPlayer.lua");
    Settle();
    // The catalogue as the player lists it: the lessons of the learner's
    // keyboard and language, speed tests apart.
    const std::vector<std::shared_ptr<Content>> listed = ReadCustomLessonCatalogue(
        kCustomLessonCatalogue, kCatalogueStandardKind |
                                    (learner.mode == 1 ? kCatalogueTenKeyMode : kCatalogueStandardMode) |
                                    CatalogueLanguageFilter(learner.language == "sp"));
    // The row is the file's position in the list the player shows; it stays -1 when the filtered
    // list lacks the file.
    int row = -1;
    for (size_t i = 0; i < listed.size() && row < 0; ++i) {
        if (Str(listed[i]->fileName) == file)
            row = static_cast<int>(i);
    }
    if (!ClickCustomLessonRow(row)) {
        ADD_FAILURE() << "the custom lesson player lists no " << file << "\n" << rig.log.Text();
        return {};
    }
    // One pass lets the row click be handled before the sprites are counted and Start is pressed.
    Pass();
    // The game goes back to the player: its sprites are the ones to come
    // back to.
    m_spritesBeforeGame = TSprite::GetLivingCount();
    if (!ClickWindow("btn_start")) {
        ADD_FAILURE() << "the custom lesson player's start button is not there";
        return {};
    }
    return OpenGameScreen(hostType, Where::kCustom, -2);
}

game_launch::Launched E2eRig::OpenGameScreen(const std::string& hostType, Where where, int historyIndex)
{
    const game_launch::GameOfHost game = game_launch::FindGameOfHost(hostType);
    // The screen is named after the game's name, not its folder: "space" gives
    // "scripts/spacegame.lua".
    const std::string screen = "scripts/" + game.name + "game.lua";
    // -2: the screen was queued already (by the lesson screen).
    if (historyIndex != -2) {
        SetWhereFrom(static_cast<int>(where));
        if (historyIndex >= 0)
            SetHistoryLessonIndex(historyIndex);
        // Adds a function that calls DoModal on the screen to gCommandQueue; WakeScriptForCommand
        // lets the script run it.
        rig.ui.manager->DoWindowLuaString(Top(),
                                          TSharedString::Format("gTempFunction = function() \t\tDoModal ( '%s' ); end; "
                                                                "table.insert( gCommandQueue,gTempFunction ); ",
                                                                screen.c_str()));
        WakeScriptForCommand();
    }
    // Gives the screen up to 20 frames to become the top layer.
    for (int turn = 0; turn < 20 && TopName() != screen; ++turn)
        Frame(false);
    game_launch::Launched launched;
    launched.layer = Top();
    launched.host = LiveHost(hostType);
    // Fails unless the screen is on top and a host of the requested type is found in it.
    if (TopName() != screen || launched.host == nullptr) {
        ADD_FAILURE() << "the " << hostType << " screen did not open from " << WhereName(where)
                      << "; the top layer is \"" << TopName() << "\"\n"
                      << rig.log.Text();
        return {};
    }
    launched.session = launched.host->GetSession();
    return launched;
}

// --- Time ---

void E2eRig::Frame(bool draw)
{
    // Both the rig clock and the UI host time advance by one frame.
    rig.now += kFrameMs;
    rig.ui.host->time += kFrameMs;
    rig.ui.host->frameTasks.Update(TTaskList::kModeNormal);
    TWindowManager& manager = *rig.ui.manager;
    // The program's renderer is used only on frames asked to draw, or once every kIdleDrawEvery
    // idle frames; otherwise drawing stays suspended on the rig's renderer.
    const bool drawn = draw || ++m_framesSinceDraw >= kIdleDrawEvery;
    if (drawn) {
        m_framesSinceDraw = 0;
        manager.SetRenderer(GetProgramRenderer());
        manager.SetDrawingSuspended(false);
    }
    PumpEvents();
    if (drawn) {
        manager.SetDrawingSuspended(true);
        manager.SetRenderer(&rig.ui.renderer);
    }
}

void E2eRig::PumpEvents()
{
    TPlatform* platform = rig.running.platform.get();
    // Handles events until the tick that ends the frame; the guard of 1000 stops a pump that never
    // ticks.
    for (int guard = 0; guard < 1000; ++guard) {
        TEvent event;
        platform->GetEvent(event);
        rig.ui.manager->HandleEvent(event);
        if (event.kind == kEventTick)
            return;
    }
    ADD_FAILURE() << "the event pump never ticked";
}

void E2eRig::Wait(uint32_t ms)
{
    // Runs whole frames only, so any remainder costs one more frame: 1 ms past a multiple still
    // runs a full frame.
    for (uint32_t passed = 0; passed < ms; passed += kFrameMs)
        Frame(false);
}

bool E2eRig::WaitFor(const std::function<bool()>& done, uint32_t limitMs)
{
    // The condition is checked before each frame and once more after the limit.
    for (uint32_t passed = 0; passed < limitMs; passed += kFrameMs) {
        if (done())
            return true;
        Frame(false);
    }
    return done();
}

// --- Keys ---

void E2eRig::Queue(const Stroke& stroke)
{
    // The window size is fixed, and NumLock is on for a ten-key learner so that pad keys read as
    // digits.
    platform::EventTranslator::WindowState state;
    state.width = 1024;
    state.height = 768;
    const bool pad = learner.mode == 1;
    state.modState = pad ? KMOD_NUM : 0;
    std::deque<platform::OsMessage> messages;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = 0;
    // A character goes as key down, then text, then key up. A character with no key, such as
    // punctuation, sends text alone, converted from its CP1252 byte.
    if (stroke.kind == Stroke::Kind::kChar) {
        const auto c = static_cast<unsigned char>(stroke.code);
        KeyOfCharacter(c, pad, scancode, sym);
        if (scancode != SDL_SCANCODE_UNKNOWN)
            m_translator.Translate(KeyEvent(true, scancode, sym, state.modState), rig.now, state, messages);
        m_translator.Translate(TextEvent(platform::Cp1252ToUtf8(std::string(1, static_cast<char>(c)))), rig.now, state,
                               messages);
        if (scancode != SDL_SCANCODE_UNKNOWN)
            m_translator.Translate(KeyEvent(false, scancode, sym, state.modState), rig.now, state, messages);
    } else {
        // Virtual keys send only down and up, with no text.
        if (!KeyOfVirtualKey(stroke.code, scancode, sym)) {
            ADD_FAILURE() << "no key for the virtual key " << stroke.code;
            return;
        }
        m_translator.Translate(KeyEvent(true, scancode, sym, state.modState), rig.now, state, messages);
        m_translator.Translate(KeyEvent(false, scancode, sym, state.modState), rig.now, state, messages);
    }
    // Messages are appended to the window's queue; the next Frame's PumpEvents delivers them.
    for (const platform::OsMessage& message : messages)
        rig.running.window.queue.push_back(message);
}

// --- Playing ---

BGameWindow* E2eRig::LiveHost(const std::string& hostType)
{
    // Searches each modal layer's window tree depth first and returns the first game host whose
    // row's typeName matches.
    for (TModalWindow* layer : rig.ui.manager->GetModalStack()) {
        std::vector<TWindow*> pending = {layer};
        while (!pending.empty()) {
            TWindow* window = pending.back();
            pending.pop_back();
            if (window->IsKindOf(BGameWindow::GetClassId())) {
                auto* host = static_cast<BGameWindow*>(window);
                if (host->GetRow() != nullptr && hostType == host->GetRow()->typeName)
                    return host;
            }
            for (TWindow* child : window->GetChildren())
                pending.push_back(child);
        }
    }
    return nullptr;
}

E2eRig::Played E2eRig::Play(const std::string& hostType, Player& player, const Style& style,
                            const std::function<bool()>& done, uint32_t limitMs)
{
    Played played;
    // A seeded generator makes the same seed give the same mistakes.
    std::mt19937 random(style.seed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // The base interval in milliseconds; the rate is clamped to at least 0.1, so the interval is
    // at most 10000. At 5 keys a second the base is 200, low 80, high 600 and step 40.
    const double base = 1000.0 / std::max(0.1, style.keys_per_second);
    // A slowing rhythm climbs from 0.4 to 3 times the pace's interval by a
    // fifth of it a key, a quickening one falls the other way; then again.
    const double low = base * 0.4;
    const double high = base * 3.0;
    const double step = base * 0.2;
    // A negative rhythm starts low and climbs one step a key, wrapping to low past high: 80, 120 …
    // 600, 80. A positive rhythm falls from high and wraps to high below low.
    double interval = style.rhythm < 0 ? low : style.rhythm > 0 ? high : base;
    uint32_t elapsed = 0;
    uint32_t nextAt = static_cast<uint32_t>(interval);
    while (elapsed < limitMs) {
        // Completion is checked before each frame, so play stops as soon as the condition holds.
        if (done()) {
            played.done = true;
            break;
        }
        BGameWindow* host = LiveHost(hostType);
        // A host that has gone, such as a closed screen, ends play.
        if (host == nullptr)
            break;
        bool typed = false;
        // A stroke goes out only once elapsed reaches nextAt, and only the first stroke Next
        // returns is used.
        if (elapsed >= nextAt) {
            const std::vector<Stroke> next = player.Next(*host);
            if (!next.empty()) {
                Stroke stroke = next.front();
                // Only character strokes are garbled, each with chance mistake_rate.
                if (stroke.kind == Stroke::Kind::kChar && style.mistake_rate > 0.0 &&
                    chance(random) < style.mistake_rate) {
                    stroke.code = WrongFor(static_cast<unsigned char>(stroke.code), random);
                    ++played.mistakes;
                }
                if (played.strokes == 0)
                    played.firstStrokeAt = elapsed;
                Queue(stroke);
                typed = true;
                ++played.strokes;
                if (style.rhythm < 0)
                    interval = interval + step > high ? low : interval + step;
                else if (style.rhythm > 0)
                    interval = interval - step < low ? high : interval - step;
                // The next stroke comes at least one frame later.
                nextAt = elapsed + std::max<uint32_t>(kFrameMs, static_cast<uint32_t>(interval));
            }
        }
        // A frame that typed is always drawn.
        Frame(typed);
        elapsed += kFrameMs;
    }
    // Catches a completion reached on the last frame.
    if (!played.done && done())
        played.done = true;
    return played;
}

// --- What the checks read ---

std::vector<std::string> E2eRig::UnparsedLuaTexts() const
{
    // Each recorded text is compiled, not run, by the embedded Lua and also by luac5.1 from a file
    // in a temporary folder; complaints from both are reported.
    std::vector<std::string> problems;
    const file_test::TempFolder folder;
    for (size_t i = 0; i < m_luaTexts.size(); ++i) {
        const std::string& text = m_luaTexts[i];
        // Ours.
        lua_State* L = lua_open();
        if (luaL_loadbuffer(L, text.data(), text.size(), "=text") != 0)
            problems.push_back("ours: " + std::string(lua_tostring(L, -1)) + " in: " + text);
        lua_close(L);
        // The reference compiler's.
        const std::string file = folder / ("text" + std::to_string(i) + ".lua");
        // Written in binary so the bytes luac reads are the text's own.
        std::ofstream(file, std::ios::binary) << text;
        const std::string said = CheckWithLuac(file);
        if (!said.empty())
            problems.push_back("luac5.1: " + said + " in: " + text);
    }
    return problems;
}

// Splits the log at newlines; a line is listed once even if it holds several marks.
std::vector<std::string> E2eRig::TroubleInLog() const
{
    std::vector<std::string> lines;
    const std::string text = rig.log.Text();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        for (const char* mark : kTroubleMarks) {
            if (line.find(mark) != std::string::npos) {
                lines.push_back(line);
                break;
            }
        }
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> E2eRig::OpenedGameFiles()
{
    // Read drains only the events since the last call, so names accumulate in m_opened; the set
    // removes duplicates and sorts them.
    if (Watch())
        Watch()->Read(m_opened);
    std::set<std::string> unique(m_opened.begin(), m_opened.end());
    return {unique.begin(), unique.end()};
}

std::string E2eRig::DialogField(const char* field)
{
    // A missing gDialogTable acts as an empty table, and a missing field gives "<nil>".
    return Lua(std::string("local t = gDialogTable or {} local v = t.") + field +
               " if v == nil then return '<nil>' end return tostring(v)");
}
std::string E2eRig::DialogScript()
{
    // Returns tostring of the table's first array entry, which is "nil" when it is absent.
    return Lua("local t = gDialogTable or {} return tostring(t[1])");
}
std::string E2eRig::DialogGameName()
{
    return DialogField("gamename");
}
std::string E2eRig::DialogBody()
{
    return DialogField("body");
}

bool E2eRig::LessonHasFocus()
{
    // True only when a current lesson window exists and is the focus window.
    LessonWindow* window = LessonWindow::GetCurrent();
    TWindow* focus = rig.ui.manager->GetFocusWindow();
    return window != nullptr && focus == window;
}

}  // namespace games_e2e
