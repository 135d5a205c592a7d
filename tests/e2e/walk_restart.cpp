// Step 7 of the walk: the program quit as a user quits it and started again,
// with the player, their level, lessons, statistics and settings all kept
// (what the program stored, and what the classroom, the settings and the
// reports show, compared with before); then killed outright while it saves a
// lesson's results, a few times at different moments of the save, and
// started again each time with nothing older lost.
//
// A kill lands on the save by watching the player's folder (inotify): the
// save writes a temporary file beside the prefs, flushes it and renames it
// over them, and the watcher kills the program as soon as the chosen one of
// those moments is seen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/screens.h"
#include "tests/e2e/stored_prefs.h"
#include "tests/e2e/walk.h"

namespace e2e {

namespace {

inline constexpr Point kSettingsCancel{474, 722};
inline constexpr Point kReportsBack{212, 730};
// Where the pointer rests while a screen is compared: over nothing that
// lights up.
inline constexpr Point kRestingPointer{1020, 764};
// The classroom's lesson button pulses; it is left out of comparisons.
inline constexpr Rect kClassroomPulse{302, 280, 420, 120};

// The stored values a restart must keep: the player's profile, settings,
// history and statistics, and the install's current player and screen.
// Visit counts and the user type, which a login changes, are not among them.
std::vector<std::string> KeptKeys(const StoredPrefs& prefs, int user)
{
    std::vector<std::string> keys = {
        "name",          "m_bSpanish",     "m_nKbdStyle",        "m_Mode",
        "m_age",         "m_registerDate", "m_lSyllabusReached", "voicelevel",
        "musiclevel",    "soundlevel",     "m_strAmbFile",       "m_strExternalMusicFile",
        "m_BitSettings", "m_nGoalSpeed",   "m_nGameCnt",
    };
    for (int mode = 0; mode < 2; ++mode) {
        const std::string m = "[" + std::to_string(mode) + "]";
        for (const char* name :
             {"m_level", "m_goalSpeed", "m_goalAcc", "m_nKeysKnown", "m_nUserGoal", "m_nPractContent", "m_nSyllabusPos",
              "m_nCurrentLesNum", "m_nTotalReps", "m_nCurrentEvalReps", "m_bRemedial", "m_nHoldSyllPos",
              "m_nEvalLesson", "m_doneLessons", "m_TotalPracticeTimeStats", "m_lessonStats", "m_totalStats",
              "m_totalAnal"})
            keys.push_back(name + m);
        const std::string lessons = "m_allLessonStats" + m;
        keys.push_back(lessons + ".size()");
        const int count = prefs.Int(lessons + ".size()", user, 0);
        for (int i = 0; i < count && i < 200; ++i) {
            for (const char* field : {"nErrors", "amtTime", "eType", "nKeystrokes", "nWpm", "nAwpm", "nGoal",
                                      "nBestAwpm", "nBestAccuracy", "nDate", "strChars", "strTitle"})
                keys.push_back(lessons + "[" + std::to_string(i) + "]." + field);
        }
        const std::string sessions = "m_ARRSessionStats" + m;
        keys.push_back(sessions + ".size()");
        const int sessionCount = prefs.Int(sessions + ".size()", user, 0);
        for (int i = 0; i < sessionCount && i < 200; ++i)
            keys.push_back(sessions + "[" + std::to_string(i) + "]");
    }
    return keys;
}

using Snapshot = std::map<std::string, std::string>;

// The player's kept values as stored now (a missing key reads as "-").
Snapshot TakeSnapshot(const Desktop& desktop, const std::string& player)
{
    const StoredPrefs prefs(desktop.UserFolder());
    const int user = prefs.FindUser(player);
    Snapshot snapshot;
    if (user < 0)
        return snapshot;
    for (const std::string& key : KeptKeys(prefs, user))
        snapshot[key] = prefs.Text(key, user, "-");
    return snapshot;
}

// What differs between two snapshots, for a failure's message.
std::string Differences(const Snapshot& before, const Snapshot& after)
{
    if (after.empty())
        return "the player is gone";
    std::string text;
    for (const auto& [key, value] : before) {
        const auto found = after.find(key);
        const std::string now = found == after.end() ? "(absent)" : found->second;
        if (now != value)
            text += "\n  " + key + ": " + value + " -> " + now;
    }
    for (const auto& [key, value] : after) {
        if (before.find(key) == before.end())
            text += "\n  " + key + ": (absent) -> " + value;
    }
    return text;
}

// `before` with the values that a logout may change taken from `after`: it
// starts the player's syllabus position over at its first item, and the game
// count is noted where it moves.
Snapshot AfterLogout(Walk& walk, const Snapshot& before, const Snapshot& after)
{
    Snapshot expected = before;
    for (const char* key : {"m_nCurrentLesNum[0]", "m_nCurrentLesNum[1]", "m_nGameCnt"}) {
        const auto found = after.find(key);
        if (found != after.end() && found->second != expected[key]) {
            walk.notes.push_back(std::string("a logout set ") + key + " from " + expected[key] + " to " +
                                 found->second);
            expected[key] = found->second;
        }
    }
    return expected;
}

// The screen with the pulsing lesson button blanked.
Image Calm(Image screen)
{
    for (int y = kClassroomPulse.y; y < kClassroomPulse.y + kClassroomPulse.h && y < screen.height; ++y)
        for (int x = kClassroomPulse.x; x < kClassroomPulse.x + kClassroomPulse.w && x < screen.width; ++x)
            screen.pixels[static_cast<size_t>(y) * screen.width + x] = 0;
    return screen;
}

// The screen calm, the pointer out of the way. Without `like` it is the
// look to compare with later, settled; with it, the screen as soon as it
// looks like that (or as it is when the wait gives up).
Image CalmGrab(Desktop& desktop, const Image* like)
{
    desktop.MoveTo(kRestingPointer.x, kRestingPointer.y);
    if (like == nullptr || like->Empty()) {
        desktop.WaitForStill({0, 0, kScreenWidth, kClassroomPulse.y}, 300ms, 5s);
        return Calm(desktop.Grab());
    }
    Image screen;
    desktop.WaitFor("the screen as it was", [&] {
        screen = Calm(desktop.Grab());
        return screen.Difference(*like) < 0.001;
    });
    return screen;
}

// What the classroom, the settings screen and the reports show, from the
// classroom and back to it.
struct Shown {
    Image classroom;
    Image settings;
    Image reports;
};

// With `like`, each screen is taken once it looks as there.
Shown LookAround(Walk& walk, const std::string& when, const Shown* like = nullptr)
{
    Desktop& desktop = walk.desktop;
    Shown shown;
    shown.classroom = CalmGrab(desktop, like != nullptr ? &like->classroom : nullptr);
    walk.Shot(when + "-classroom");

    desktop.Click(kClassroomSettings.x, kClassroomSettings.y);
    if (desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return IsHubPage(s, 90); })) {
        shown.settings = CalmGrab(desktop, like != nullptr ? &like->settings : nullptr);
        walk.Shot(when + "-settings");
    }
    desktop.Click(kSettingsCancel.x, kSettingsCancel.y);
    if (!OnClassroom(walk))
        return shown;

    const Image before = desktop.Grab();
    desktop.Click(kClassroomReports.x, kClassroomReports.y);
    if (desktop.WaitForChange(kWholeScreen, before, kPatience, 0.1)) {
        if (like == nullptr)
            desktop.WaitForStill(kWholeScreen, 500ms, 10s);
        shown.reports = CalmGrab(desktop, like != nullptr ? &like->reports : nullptr);
        walk.Shot(when + "-reports");
    }
    desktop.Click(kReportsBack.x, kReportsBack.y);
    OnClassroom(walk);
    return shown;
}

// Kills the program at one moment of its next save of the prefs.
enum class SaveMoment {
    kTemporaryMade,    // the temporary file was created (nothing written yet)
    kTemporaryClosed,  // the temporary file is written and flushed, not yet renamed
    kRenamed,          // the new prefs took the place of the old
};

const char* MomentName(SaveMoment moment)
{
    switch (moment) {
    case SaveMoment::kTemporaryMade:
        return "temporary made";
    case SaveMoment::kTemporaryClosed:
        return "temporary closed";
    case SaveMoment::kRenamed:
        return "renamed";
    }
    return "?";
}

class SaveKiller {
public:
    SaveKiller(const std::string& folder, pid_t pid, SaveMoment moment) : m_pid(pid), m_moment(moment)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 && inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO) >= 0)
            m_thread = std::thread([this] { Watch(); });
    }
    ~SaveKiller()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Armed() const { return m_thread.joinable(); }
    bool Fired() const { return m_fired; }

private:
    void Watch()
    {
        alignas(inotify_event) char buffer[4096];
        while (!m_stop && !m_fired) {
            pollfd ready = {m_fd, POLLIN, 0};
            if (poll(&ready, 1, 20) <= 0)
                continue;
            const ssize_t length = read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len > 0 ? event->name : "";
                const bool temporary = name.rfind(".prefs.dat.tmp", 0) == 0;
                const bool hit =
                    (m_moment == SaveMoment::kTemporaryMade && temporary && (event->mask & IN_CREATE)) ||
                    (m_moment == SaveMoment::kTemporaryClosed && temporary && (event->mask & IN_CLOSE_WRITE)) ||
                    (m_moment == SaveMoment::kRenamed && name == "prefs.dat" && (event->mask & IN_MOVED_TO));
                if (hit) {
                    kill(m_pid, SIGKILL);
                    m_fired = true;
                    return;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int m_fd = -1;
    pid_t m_pid;
    SaveMoment m_moment;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// The placement test's first stage, from the lesson's source: the text up to
// its first checkpoint.
std::string FirstPlacementStage(bool spanish)
{
    std::ifstream in(std::string(TOLVA_SOURCE_DIR) + "/assets/source/lessons/standard_00.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("content: ", 0) != 0)
            continue;
        std::string text = line.substr(9);
        const size_t split = text.find("\\n");
        text = spanish ? text.substr(split + 2) : text.substr(0, split);
        return text.substr(0, text.find("\\~"));
    }
    return {};
}

// The stage typed with every third key slipped: the test ends at its first
// checkpoint and saves the result.
std::string Slipped(const std::string& text)
{
    std::string typed = text;
    for (size_t i = 1; i < typed.size(); i += 3)
        typed[i] = typed[i] == 'k' ? 'j' : 'k';
    return typed;
}

// Temporary files of the prefs left in the player's folder.
int LeftoverTemporaries(const std::string& folder)
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind(".prefs.dat.tmp", 0) == 0)
            ++count;
    }
    return count;
}

// From the login screen: a new player of that name (English, the standard
// keyboard), on the classroom.
bool NewPlayer(Walk& walk, const std::string& name, std::string& stage)
{
    Desktop& desktop = walk.desktop;
    stage = "the new-player dialog";
    desktop.Click(kLoginNewPlayer.x, kLoginNewPlayer.y);
    if (!desktop.WaitForScreen(kWholeScreen, IsNewPlayerDialog))
        return false;
    desktop.Type(name, 30);
    desktop.Click(kNewPlayerStandard.x, kNewPlayerStandard.y);
    desktop.Click(kNewPlayerDone.x, kNewPlayerDone.y);
    stage = "the classroom after Done";
    return OnClassroom(walk);
}

// One round: a new player starts the placement test and ends its first stage;
// the program is killed at `moment` of the save that follows, and started
// again. Nothing stored before the round may be lost.
void KillDuringSave(Walk& walk, SaveMoment moment, int round, const Snapshot& kept, std::vector<std::string>& players)
{
    Desktop& desktop = walk.desktop;
    SCOPED_TRACE(std::string("kill at ") + MomentName(moment));
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsLogin)) << "no login screen: " << desktop.Problem();
    const std::string player = "Kill " + std::to_string(round + 1);
    std::string step;
    if (!NewPlayer(walk, player, step)) {
        walk.Shot("kill-no-new-player");
        FAIL() << "no new player: " << step << ": " << desktop.Problem();
    }
    players.push_back(player);

    desktop.Click(kClassroomLesson.x, kClassroomLesson.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsReadyPanel)) << desktop.Problem();
    // Enter shows the test's panel, Enter again begins it.
    ASSERT_TRUE(BeginTyping(walk)) << "the placement test does not begin: " << desktop.Problem();
    const std::string stage = Slipped(FirstPlacementStage(false));  // the new player is English
    ASSERT_GT(stage.size(), 10u);
    desktop.Type(stage.substr(0, stage.size() - 2), 30);
    {
        // The last keys end the stage; the save after them is the one hit.
        SaveKiller killer(desktop.UserFolder(), desktop.ProgramPid(), moment);
        ASSERT_TRUE(killer.Armed()) << "no inotify watch on " << desktop.UserFolder();
        desktop.Type(stage.substr(stage.size() - 2) + "a", 30);
        EXPECT_TRUE(desktop.WaitFor("the program killed during its save", [&] { return !desktop.Running(); }))
            << "no save began after the lesson's end";
        EXPECT_TRUE(killer.Fired());
    }
    desktop.Kill(SIGKILL);  // reaps it; kills it should the save never have come
    const int leftovers = LeftoverTemporaries(desktop.UserFolder());
    walk.notes.push_back(std::string("killed at ") + MomentName(moment) + ": " + std::to_string(leftovers) +
                         " temporary file(s) left before the restart");

    // Started again (a stale lock or socket must not stop it), the prefs
    // read: the walk's player as before, every player made before still
    // there.
    ASSERT_TRUE(desktop.Start()) << "no start after the kill: " << desktop.Problem();
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsLogin)) << desktop.Problem();
    walk.Shot(std::string("after-kill-") + std::to_string(round + 1));
    const StoredPrefs prefs(desktop.UserFolder());
    ASSERT_TRUE(prefs.Loaded());
    const Snapshot now = TakeSnapshot(desktop, ToCp1252(walk.player));
    EXPECT_TRUE(now == kept) << "the walk's player changed:" << Differences(kept, now);
    for (size_t i = 0; i + 1 < players.size(); ++i)
        EXPECT_GE(prefs.FindUser(players[i]), 0) << players[i] << " was lost";
    // The round's own player was made (and saved) before the lesson.
    EXPECT_GE(prefs.FindUser(player), 0) << player << " was lost";
}

}  // namespace

void RestartAndKill(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    const std::string player = ToCp1252(walk.player);
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();

    // What the walk recorded is what the program stored.
    {
        const StoredPrefs prefs(desktop.UserFolder());
        const int user = prefs.FindUser(player);
        ASSERT_GE(user, 0);
        for (const auto& [key, value] : walk.settings) {
            const int slot = key == "fullscreen" || key == "curuser" ? -1 : user;
            EXPECT_EQ(prefs.Text(key, slot, "-"), value) << key;
        }
        if (walk.syllabusPosition >= 0) {
            EXPECT_EQ(prefs.Int("m_nSyllabusPos[0]", user), walk.syllabusPosition);
        }
        // The lessons typed to their end, beside the lesson statistics kept.
        int typedThrough = 0;
        for (const LessonDone& lesson : walk.lessons)
            typedThrough += !lesson.cutShort && !lesson.game ? 1 : 0;
        walk.notes.push_back("lessons typed through: " + std::to_string(typedThrough) +
                             "; lesson statistics stored: " + prefs.Text("m_allLessonStats[0].size()", user, "-"));
    }
    const Snapshot before = TakeSnapshot(desktop, player);
    ASSERT_FALSE(before.empty());
    const Shown shownBefore = LookAround(walk, "before-quit");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // Quit as a user quits, start again, and log in with Start.
    // The logout on quitting saves the records again (see AfterLogout).
    ASSERT_TRUE(desktop.Quit()) << desktop.Problem();
    const Snapshot quit = TakeSnapshot(desktop, player);
    const Snapshot expected = AfterLogout(walk, before, quit);
    EXPECT_TRUE(quit == expected) << "quitting changed what was stored:" << Differences(expected, quit);
    ASSERT_TRUE(desktop.Start()) << desktop.Problem();
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsLogin)) << desktop.Problem();
    desktop.WaitForStill(kWholeScreen, 300ms, 10s);
    walk.Shot("restart-login");
    desktop.Click(kLoginStart.x, kLoginStart.y);
    ASSERT_TRUE(OnClassroom(walk)) << "Start does not lead to the classroom: " << desktop.Problem();

    const Shown shownAfter = LookAround(walk, "after-restart", &shownBefore);
    EXPECT_LT(shownAfter.classroom.Difference(shownBefore.classroom), 0.001) << "the classroom differs";
    EXPECT_LT(shownAfter.settings.Difference(shownBefore.settings), 0.001) << "the settings differ";
    EXPECT_LT(shownAfter.reports.Difference(shownBefore.reports), 0.001) << "the reports differ";
    const Snapshot restarted = TakeSnapshot(desktop, player);
    EXPECT_TRUE(restarted == quit) << "the restart changed what was stored:" << Differences(quit, restarted);

    // Killed during a lesson's save, at three moments of it. What the
    // second logout stored is what each kill must leave.
    ASSERT_TRUE(desktop.Quit()) << desktop.Problem();
    const Snapshot kept = TakeSnapshot(desktop, player);
    const Snapshot keptExpected = AfterLogout(walk, quit, kept);
    EXPECT_TRUE(kept == keptExpected) << "the second logout changed what was stored:"
                                      << Differences(keptExpected, kept);
    ASSERT_TRUE(desktop.Start()) << desktop.Problem();
    std::vector<std::string> players;
    int round = 0;
    for (SaveMoment moment : {SaveMoment::kTemporaryMade, SaveMoment::kTemporaryClosed, SaveMoment::kRenamed}) {
        KillDuringSave(walk, moment, round++, kept, players);
        if (::testing::Test::HasFatalFailure())
            return;
    }

    // The next save (the logout's, on quitting) takes the killed saves'
    // temporary files away.
    ASSERT_TRUE(desktop.Quit()) << desktop.Problem();
    EXPECT_EQ(LeftoverTemporaries(desktop.UserFolder()), 0) << "temporary files of the killed saves stay behind";
}

}  // namespace e2e
