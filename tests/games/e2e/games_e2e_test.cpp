// The games end to end: each row of the runs table launches a game as the
// learner launches it, plays it through the platform's key events with its
// player to the row's end, closes the end dialog with Enter and checks what
// every run must show: the Lua texts the host handed the script host parse,
// the end dialog's table, one completion, the lesson screen back with the
// focus, the store, a pause that costs nothing, the music, a clean log, the
// files read, the sprites released and the host's Lua functions gone quiet.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/platform.h"
#include "framework/settings.h"
#include "games/framework/game.h"
#include "games/framework/game_window.h"
#include "games/penguin/penguin_game.h"
#include "games/penguin/penguin_host.h"
#include "games/penguin/penguin_pieces.h"
#include "games/rockslide/rock_pieces.h"
#include "games/rockslide/rock_slide_game.h"
#include "games/rockslide/rock_slide_host.h"
#include "render/sound/sound.h"
#include "render/sound/sound_manager.h"
#include "render/sound/sound_stream.h"
#include "tests/games/e2e/e2e_rig.h"
#include "tests/games/e2e/game_manifest.h"
#include "tests/games/e2e/runs.h"
#include "tutor/cls_rm_base.h"
#include "tutor/lesson_record.h"
#include "tutor/user_stats.h"

namespace games_e2e {
namespace {

using screen_test::Str;

constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr char kUserMusic[] = "music/05jazz_01.ogg";

// A player that counts its strokes and stops after a number of them (-1:
// never).
class CountingPlayer : public Player {
public:
    CountingPlayer(Player& inner, int limit) : m_inner(inner), m_limit(limit) { }
    std::vector<Stroke> Next(BGameWindow& host) override
    {
        if (m_limit >= 0 && strokes >= m_limit)
            return {};
        std::vector<Stroke> next = m_inner.Next(host);
        if (!next.empty())
            ++strokes;
        return next;
    }
    int strokes = 0;

private:
    Player& m_inner;
    int m_limit;
};

// A player that notes each character it sends that the game should not
// show: what it reads is what the screen shows.
class ShownKeysPlayer : public Player {
public:
    ShownKeysPlayer(Player& inner, const std::string& shows) : m_inner(inner), m_shows(shows) { }
    std::vector<Stroke> Next(BGameWindow& host) override
    {
        std::vector<Stroke> next = m_inner.Next(host);
        for (const Stroke& stroke : next) {
            const char c = static_cast<char>(stroke.code);
            if (stroke.kind == Stroke::Kind::kChar && c != ' ' && m_shows.find(c) == std::string::npos)
                strays.insert(c);
        }
        return next;
    }
    std::set<char> strays;

private:
    Player& m_inner;
    std::string m_shows;
};

// The pieces that carry the letters to type stand inside the picture: the
// rock slide's rocks as they are dealt and fall, the penguin as it rides and
// lands. The first fault of a run, or "".
std::string PieceOutsideThePicture(BGameWindow& host)
{
    constexpr float kWidth = 1024.0f;
    const auto outside = [&](float x, float half) { return x - half < 0.0f || x + half > kWidth; };
    if (host.IsKindOf(RockSlideGame::GetClassId())) {
        const TolvaGames::KRockSlideGame* game = static_cast<RockSlideGame&>(host).GetRockSlideGame();
        if (game == nullptr)
            return "";
        for (const auto& rock : game->GetFallingRocks()) {
            if (rock->m_visible && outside(rock->GetPosition().x, 32.0f))
                return "a rock of \"" + Str(rock->GetLetter()) + "\" at x " + std::to_string(rock->GetPosition().x);
        }
    }
    if (host.IsKindOf(PenguinGame::GetClassId())) {
        const TolvaGames::KPenguinGame* game = static_cast<PenguinGame&>(host).GetPenguinGame();
        if (game != nullptr && game->IsRevealed() && game->IsRiding() && !game->IsJumping() &&
            game->GetPenguin()->m_visible && outside(game->GetPenguin()->GetPosition().x, 70.0f))
            return "the penguin at x " + std::to_string(game->GetPenguin()->GetPosition().x);
    }
    return "";
}

std::vector<uint32_t> Pixels(const platform::Surface& surface)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < surface.Height(); ++y)
        pixels.insert(pixels.end(), surface.Row(y), surface.Row(y) + surface.Width());
    return pixels;
}

// A frame drawn now, as the main loop draws it.
std::vector<uint32_t> DrawNow(E2eRig& rig)
{
    rig.rig.ui.manager->Invalidate();
    rig.Frame(true);
    return Pixels(rig.rig.screen.headless->GetPresenter().LastFrame());
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The streams that play now: the game's, or the user's music alone.
std::vector<std::shared_ptr<TSoundStream>> StreamsPlaying(bool userMusic)
{
    std::vector<std::shared_ptr<TSoundStream>> streams;
    TSoundManager* manager = TSoundManager::Get();
    if (manager == nullptr)
        return streams;
    for (const auto& stream : manager->GetStreams()) {
        std::shared_ptr<TSoundInstance> instance = stream->GetInstance();
        std::shared_ptr<TSound> sound = instance ? instance->GetSound() : nullptr;
        const bool isUserMusic = sound && Lower(Str(sound->GetData()->GetFileName())) == kUserMusic;
        if (!stream->IsPaused() && isUserMusic == userMusic)
            streams.push_back(stream);
    }
    return streams;
}

bool PauseOpen(E2eRig& rig)
{
    return rig.Find("continue") != nullptr;
}

// Esc over a running game: the pause dialog opens and the Esc costs
// nothing; while it is open the player's next keys reach neither session
// nor game and nothing on the screen moves; Enter (Continue) resumes.
void CheckPause(E2eRig& rig, const RunRow& row, const game_launch::Launched& game, Player& player)
{
    BGameWindow* host = rig.LiveHost(row.hostType);
    if (host == nullptr || host->IsEnded() || host->GetSession() == nullptr)
        return;
    CClsRmBase* session = host->GetSession();
    std::vector<Stroke> wouldType = player.Next(*host);
    // Enter would be the pause dialog's Continue: a letter stands for it.
    if (!wouldType.empty() && wouldType.front().kind != Stroke::Kind::kChar)
        wouldType.front() = Stroke::Char('x');
    const int32_t position = session->GetPosition();
    const int32_t errors = session->GetErrorCount();
    // The game's music and the sounds under way stand still while it is
    // paused, and go on when it resumes.
    // The user's music, which plays under the games without music of their
    // own, plays on.
    const std::vector<std::shared_ptr<TSoundStream>> sounding = StreamsPlaying(false);
    const size_t userMusic = StreamsPlaying(true).size();
    rig.Tap(Stroke::Key(kEsc));
    ASSERT_TRUE(rig.WaitFor([&] { return PauseOpen(rig); }, 2000)) << "no pause dialog";
    EXPECT_TRUE(host->IsPaused());
    EXPECT_EQ(session->GetPosition(), position) << "Esc moved the session";
    EXPECT_EQ(session->GetErrorCount(), errors) << "Esc cost an error";
    EXPECT_EQ(rig.DialogScript(), "scripts/pausegame.lua");
    EXPECT_EQ(rig.DialogGameName(), host->GetRow()->pauseName);
    // Let what was under way settle, then look twice with keys between:
    // the game's clock stands and the screen stays as it was.
    rig.Wait(600);
    TolvaGames::KGame* play = host->GetGame();
    const int32_t clock = play != nullptr ? play->GetElapsedTime() : 0;
    const std::vector<uint32_t> before = DrawNow(rig);
    for (int i = 0; i < 3 && !wouldType.empty(); ++i) {
        rig.Tap(wouldType.front());
        rig.Wait(300);
    }
    rig.Wait(1200);
    const std::vector<uint32_t> after = DrawNow(rig);
    EXPECT_TRUE(before == after) << "the screen moved under the pause dialog";
    if (play != nullptr) {
        EXPECT_EQ(play->GetElapsedTime(), clock) << "the game's clock ran under the pause dialog";
    }
    EXPECT_EQ(session->GetPosition(), position) << "a key reached the session while paused";
    EXPECT_EQ(session->GetErrorCount(), errors);
    EXPECT_TRUE(PauseOpen(rig));
    EXPECT_TRUE(StreamsPlaying(false).empty()) << "a sound of the game plays under the pause dialog";
    EXPECT_EQ(StreamsPlaying(true).size(), userMusic) << "the user's music stopped under the pause dialog";
    // Continue.
    rig.Tap(Stroke::Key(kEnter));
    ASSERT_TRUE(rig.WaitFor([&] { return !PauseOpen(rig) && rig.Top() == game.layer; }, 2000))
        << "Continue did not close the pause dialog";
    EXPECT_FALSE(host->IsPaused());
    for (const std::shared_ptr<TSoundStream>& stream : sounding) {
        EXPECT_FALSE(stream->IsPaused()) << "a sound of the game stayed paused after Continue";
    }
}

// The first line of the sound log from `from` on that reads `line`, in any
// case; -1 for none.
long Find(const std::vector<std::string>& lines, const std::string& line, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i) {
        if (Lower(lines[i]) == Lower(line))
            return static_cast<long>(i);
    }
    return -1;
}

// The files of the streams playing now, with their groups.
std::vector<std::pair<std::string, int>> PlayingStreams()
{
    std::vector<std::pair<std::string, int>> files;
    TSoundManager* manager = TSoundManager::Get();
    if (manager == nullptr)
        return files;
    for (const auto& stream : manager->GetStreams()) {
        std::shared_ptr<TSoundInstance> instance = stream->GetInstance();
        std::shared_ptr<TSound> sound = instance ? instance->GetSound() : nullptr;
        const std::string file = sound ? Str(sound->GetData()->GetFileName()) : "?";
        files.push_back({file, stream->GetGroup()});
    }
    return files;
}

// The layer a game's lesson screen leaves on top once the game is over.
std::string BackTo(Where where)
{
    switch (where) {
    case Where::kCustom:
        return "PlayerDialog";
    case Where::kHistory:
        return "HistoryDialog";
    case Where::kPractice:
        return "PracticeDialog";
    default:
        return "LessonDialog";
    }
}

class GameRun : public ::testing::TestWithParam<RunRow> { };

TEST_P(GameRun, PlaysToItsEnd)
{
    const RunRow& row = GetParam();
    E2eRig rig(row.learner);
    if (row.lessonText != nullptr)
        rig.syllabusText = row.lessonText;
    const size_t storedBefore = rig.StoredLessons().size();
    const int sessionsBefore = rig.StoredStats()->GetLastLessonStatIndex(row.learner.mode);
    const size_t soundsBefore = rig.sounds.lines.size();

    const game_launch::Launched game = rig.Start(row.hostType, row.where, row.customFile);
    ASSERT_TRUE(game);
    const TGameHostRow* hostRow = game.host->GetRow();
    ASSERT_NE(hostRow, nullptr);
    const int lessonType = rig.Doc().GetHistory().GetCurrentLesson().GetLessonType();
    ASSERT_NE(game.host->GetSession(), nullptr) << rig.rig.log.Text();
    EXPECT_EQ(rig.Doc().GetLessonOutcome() == 3, false);
    if (row.prepare)
        row.prepare(rig, game);
    std::unique_ptr<Player> made = MakePlayer(row.hostType);
    ASSERT_NE(made, nullptr) << "no player for " << row.hostType;
    ShownKeysPlayer shown(*made, row.shows);
    CountingPlayer player(row.shows.empty() ? *made : shown, row.keysBeforeIdle);
    std::string pieceFault;
    auto endOpen = [&] {
        if (!row.shows.empty() && pieceFault.empty()) {
            if (BGameWindow* live = rig.LiveHost(row.hostType))
                pieceFault = PieceOutsideThePicture(*live);
        }
        return rig.Find("endbody") != nullptr;
    };
    // A new learner's text keeps to the keys the game may show (the road
    // trip's letters are its map's, not its session's text).
    if (!row.shows.empty() && std::string(row.hostType) != "RoadTripGame") {
        const std::string text = Str(game.host->GetSession()->GetText());
        EXPECT_EQ(text.find_first_not_of(row.shows + " \r\n"), std::string::npos) << text;
        // (A word-bank game's session starts blank; its words are the game's.)
        if (text.find_first_not_of(' ') != std::string::npos) {
            EXPECT_NE(text.find_first_of(row.shows), std::string::npos) << "nothing to type: " << text;
        }
    }

    // A few right keys, then the pause.
    const int keysFirst = row.keysBeforeIdle < 0 ? 3 : std::min(3, row.keysBeforeIdle);
    Style firstKeys = row.style;
    firstKeys.mistake_rate = 0.0;
    rig.Play(
        row.hostType, player, firstKeys, [&] { return endOpen() || player.strokes >= keysFirst; }, 30000);
    ASSERT_FALSE(endOpen()) << "the game ended within its first keys";
    CheckPause(rig, row, game, player);
    if (HasFatalFailure())
        return;

    // The rest, to the end dialog.
    const E2eRig::Played played = rig.Play(row.hostType, player, row.style, endOpen, row.limitMs);
    ASSERT_TRUE(played.done) << "no end dialog after " << player.strokes << " strokes\n" << rig.rig.log.Text();
    BGameWindow* host = rig.LiveHost(row.hostType);
    ASSERT_NE(host, nullptr);
    const std::string endText = Str(host->GetEndText());

    // How it ended.
    const bool itself = row.ending == Ending::kLostByGame || row.ending == Ending::kWonByGame;
    EXPECT_EQ(rig.Doc().GetLessonOutcome() == 3, itself) << "outcome " << rig.Doc().GetLessonOutcome();
    if (itself && hostRow->endTextKey != nullptr) {
        EXPECT_EQ(endText, Str(RemoveFirstLineFeed(LocalizedText(hostRow->endTextKey))));
    }
    EXPECT_FALSE(endText.empty());

    // What reached the end dialog.
    EXPECT_EQ(rig.DialogScript(), "scripts/endtypinggame.lua");
    EXPECT_EQ(rig.DialogGameName(), hostRow->endName);
    EXPECT_EQ(rig.DialogBody(), "#" + endText);

    // Enter closes it; nothing else is needed.
    rig.Tap(Stroke::Key(kEnter));
    rig.Wait(240);
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.LiveHost(row.hostType), nullptr) << "the game is still there";
    for (TModalWindow* layer : rig.rig.ui.manager->GetModalStack())
        EXPECT_NE(layer, game.layer) << "the game's layer is still there";
    // The lesson screen has the focus again; a custom, practice or history
    // lesson's screen goes back to its chooser.
    const std::string back = BackTo(row.where);
    EXPECT_EQ(rig.TopName(), back);
    if (back == "LessonDialog") {
        EXPECT_TRUE(rig.LessonHasFocus());
    }

    // The store, read afresh: a lesson of the course once in history and
    // statistics; nothing twice, nothing for a game that ended by itself.
    const std::vector<CLessonRecord> stored = rig.StoredLessons();
    const int sessions = rig.StoredStats()->GetLastLessonStatIndex(row.learner.mode);
    if (row.where == Where::kLesson) {
        ASSERT_EQ(stored.size(), storedBefore + 1);
        EXPECT_EQ(stored.back().GetLessonType(), lessonType);
    } else {
        EXPECT_LE(stored.size(), storedBefore + 1);
    }
    // A session joins the statistics only for a lesson typed through.
    if (itself || row.ending == Ending::kLostOnKey) {
        EXPECT_EQ(sessions, sessionsBefore);
    } else if (row.where == Where::kLesson) {
        EXPECT_EQ(sessions, sessionsBefore + 1);
    } else {
        EXPECT_LE(sessions, sessionsBefore + 1);
    }

    // Music: a game with music of its own stops the user's and gives it back;
    // no music of the game plays on.
    const std::vector<std::string> sounds(rig.sounds.lines.begin() + static_cast<long>(soundsBefore),
                                          rig.sounds.lines.end());
    const long userStopped = Find(sounds, std::string("stop all ") + kUserMusic + " 1001");
    if (hostRow->music != nullptr) {
        const long own = Find(sounds, std::string("play ") + hostRow->music + " 1001 loop");
        EXPECT_GE(userStopped, 0) << "the user's music played on";
        EXPECT_GT(own, userStopped) << "the game's music did not start";
    }
    // Whatever the game plays in the music group, the user's music stopped
    // first.
    long gameMusic = -1;
    for (size_t i = 0; i < sounds.size() && gameMusic < 0; ++i) {
        if (Lower(sounds[i]).rfind("play games/", 0) == 0 && sounds[i].find(" 1001") != std::string::npos)
            gameMusic = static_cast<long>(i);
    }
    if (gameMusic >= 0) {
        EXPECT_GE(userStopped, 0) << "the user's music played on under " << sounds[static_cast<size_t>(gameMusic)];
        EXPECT_LT(userStopped, gameMusic);
    }
    if (userStopped >= 0) {
        EXPECT_GE(Find(sounds, std::string("play ") + kUserMusic + " 1001 loop", static_cast<size_t>(userStopped)), 0)
            << "the user's music did not come back";
    }
    for (const auto& [file, group] : PlayingStreams()) {
        EXPECT_NE(Lower(file).rfind("games/", 0), 0u) << file << " plays on after the game";
        if (group == 1001) {
            EXPECT_EQ(Lower(file), kUserMusic) << "plays on after the game";
        }
    }

    // The sprites are all released; the host's Lua functions do nothing.
    rig.Wait(120);
    if (back != "LessonDialog") {
        EXPECT_LE(std::stoi("0" + Str(GetConfig("current_sprite_count"))), rig.SpritesBeforeGame());
    } else {
        EXPECT_EQ(Str(GetConfig("current_sprite_count")), std::to_string(rig.SpritesBeforeGame()));
    }
    const size_t layers = rig.rig.ui.manager->GetModalStack().size();
    EXPECT_EQ(rig.Lua("for _, name in ipairs({'PauseGame', 'ResumeGame', 'PressLeftArrow', 'PressRightArrow'}) do\n"
                      "  local f = getglobal and getglobal(name) or _G and _G[name]\n"
                      "  if f then f('x') end\n"
                      "end\n"
                      "return table.getn(gCommandQueue)"),
              "0");
    rig.Wait(120);
    EXPECT_EQ(rig.rig.ui.manager->GetModalStack().size(), layers);
    EXPECT_EQ(rig.TopName(), back);

    // A new learner was shown its keys only, on pieces inside the picture.
    for (char c : shown.strays)
        ADD_FAILURE() << "the game showed \"" << c << "\", a key the learner does not know";
    EXPECT_EQ(pieceFault, "") << "outside the picture";

    // The Lua texts parse; the log is clean; the files read are the games'.
    EXPECT_FALSE(rig.LuaTexts().empty());
    for (const std::string& problem : rig.UnparsedLuaTexts())
        ADD_FAILURE() << problem;
    for (const std::string& line : rig.TroubleInLog())
        ADD_FAILURE() << "log: " << line;
    for (const std::string& file : rig.OpenedGameFiles())
        EXPECT_TRUE(InGameManifest(file)) << file << " is read but in no game's manifest";
}

std::vector<RunRow> AllRows()
{
    std::vector<RunRow> rows = RunRowsA();
    for (RunRow& row : RunRowsB())
        rows.push_back(std::move(row));
    for (RunRow& row : RunRowsNewLearner())
        rows.push_back(std::move(row));
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Runs, GameRun, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<RunRow>& info) { return RowName(info.param); });

}  // namespace
}  // namespace games_e2e
