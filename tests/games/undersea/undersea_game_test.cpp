// The undersea game on the games' harness: the song file read into the four
// melody slots (plain and packed), the notes, score, singer frames, crab and
// completion per slot, the arrows before and after the first right key, the
// countdown and the ending, the hands on a keyboard (on stub art and the
// staged sounds); the names the game opens (on the staged art).
#include "games/undersea/undersea_game.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game_text.h"
#include "games/undersea/undersea_pieces.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sound/sound.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/undersea/recording_keyboard.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SoundLog;

// The path every fixture song is written to and LoadSong is given. The play tests write it before
// Build and never call LoadSong, so the notes they hear come from the game's own reading of this
// path while it is built.
constexpr char kSongFile[] = "games/undersea/sfx/21001.xml";

// Copies exactly Length() bytes from CStr(), so the result does not depend on a terminating zero
// and keeps any zero bytes inside the text.
std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// Str's counterpart; the size is narrowed to int, which the fixtures' short texts fit.
TSharedString Text(const std::string& text)
{
    return TSharedString(text.data(), static_cast<int>(text.size()));
}

// The packed form of an XML text: "ZXML", the packed and the plain sizes,
// the zlib stream.
std::string Packed(const std::string& text)
{
    // compressBound gives the largest size compress2 may need. compress2 then lowers `size` to the
    // bytes it actually wrote, and only that count goes into the header and the appended stream.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uLong>(text.size()), 9),
              Z_OK);
    // Each size is written as four bytes, low byte first. A 300-byte plain text (0x12C) gives the
    // bytes 2C 01 00 00 for its plain size, after the packed size in the same form.
    std::string file = "ZXML";
    for (uint32_t value : {static_cast<uint32_t>(size), static_cast<uint32_t>(text.size())})
        for (int i = 0; i < 4; ++i)
            file += static_cast<char>((value >> (8 * i)) & 0xFFu);
    // Only the `size` bytes compress2 wrote are appended, not the whole buffer of compressBound
    // bytes.
    file.append(reinterpret_cast<const char*>(packed.data()), size);
    return file;
}

using undersea_test::RecordingKeyboard;

// The staged sounds the fixtures' songs name.
const char* const kSounds[] = {
    "games/undersea/sfx/tug_c3.ogg",     "games/undersea/sfx/tug_d3.ogg",     "games/undersea/sfx/tug_done.ogg",
    "games/undersea/sfx/sealion_g4.ogg", "games/undersea/sfx/sealion_a4.ogg", "games/undersea/sfx/sealion_done.ogg",
    "games/undersea/sfx/shark_c4.ogg",   "games/undersea/sfx/shark_d4.ogg",   "games/undersea/sfx/shark_e4.ogg",
    "games/undersea/sfx/shark_done.ogg",
};

// A game on stub art and a song of the test's own.
class UnderseaTest : public ::testing::Test {
protected:
    // Stubs the score and time pictures in both plain and _es forms, the four singers as
    // three-frame animations and the crab as a five-frame one. It stages the font and kSounds so
    // that the songs' sound names load and their plays reach the log.
    UnderseaTest()
    {
        rig.StubPicture("games/undersea/score", 160, 120, 0xFFE0D0A0);
        rig.StubPicture("games/undersea/score_es", 160, 120, 0xFFE0D0A0);
        rig.StubPicture("games/undersea/time", 160, 120, 0xFFE0D0A0);
        rig.StubPicture("games/undersea/time_es", 160, 120, 0xFFE0D0A0);
        for (const char* singer : {"tug", "sealion", "shark", "starfish"})
            rig.StubAnimation(std::string("games/undersea/") + singer, 3, 320, 280, 0xFF4080C0);
        rig.StubAnimation("games/undersea/crab", 5, 200, 160, 0xFFE04020);
        rig.screen.Stage({"fonts/arial.mvec"});
        for (const char* sound : kSounds)
            rig.screen.Stage({sound});
    }

    // Only replaces the file; a game already built sees the new song after LoadSong or when a new
    // game is built.
    void WriteSong(const std::string& xml) { rig.screen.Write(kSongFile, xml); }
    // Each call builds a new game and overwrites `game`. Earlier games stay in the layer until a
    // test deletes its children, as the looping tests do after each case.
    KUnderseaGame* Build(const std::string& text, BKeyboardBase* keyboard = nullptr)
    {
        // The text typed, 25, and the keyboard (null for none) go to the game's constructor.
        game = rig.AddGame<KUnderseaGame>(Text(text), 25, keyboard);
        // As its host starts it: the 20 ms tick runs from now.
        game->Start(rig.layer);
        return game;
    }
    // The sounds played since the last call.
    std::vector<std::string> Played()
    {
        // Keeps only the lines that begin with "play " and strips that prefix, leaving "path
        // group", e.g. "games/undersea/sfx/tug_c3.ogg 1000". Clearing the log means each call
        // returns only what was played since the last one.
        std::vector<std::string> played;
        for (const std::string& line : sounds.lines)
            if (line.rfind("play ", 0) == 0)
                played.push_back(line.substr(5));
        sounds.lines.clear();
        return played;
    }
    // Gets the cached sound for that file and group. A test can then compare pointers to see that
    // the game holds that very object: group 1000 for notes and 1001 for completions, as the tests
    // below use them.
    static std::shared_ptr<TSound> Sound(const std::string& name, int group)
    {
        return TSound::Get(Text("games/undersea/sfx/" + name + ".ogg"), true, group);
    }
    // The countdown label as minutes:seconds, e.g. "1:15" for 75 s left.
    std::string CountdownText() const { return Str(game->GetCountdown()->GetLabel()->GetText()); }

    GameRig rig;
    SoundLog sounds;
    KUnderseaGame* game = nullptr;
};

// --- The song file --------------------------------------------------------------------

// Two "music" elements around an unknown one; the second melody has no
// sequence of its own and two endings; the third names one note twice.
const char kTwoMusics[] =
    "<music>"
    "<melody><title>One</title><complete>tug_done</complete>"
    "<notes><C3>tug_c3</C3><D3>tug_d3</D3></notes><sequence>C3 D3 C3</sequence><extra>x</extra></melody>"
    "<tune><melody><complete>shark_done</complete></melody></tune>"
    "<melody><complete>sealion_done</complete><complete>shark_done</complete>"
    "<notes><G4>sealion_g4</G4></notes></melody>"
    "</music>"
    "<other><melody><sequence>Z1</sequence></melody></other>"
    "<music><melody><notes><A4>sealion_a4</A4><A4>shark_c4</A4></notes><sequence>A4 A4</sequence></melody></music>";

// One melody whose single note C4 sounds as shark_c4. The sequence is inserted verbatim, so quotes
// and blanks reach the parser unchanged.
std::string Melody(const std::string& done, const std::string& sequence)
{
    return "<melody><complete>" + done + "</complete><notes><C4>shark_c4</C4></notes><sequence>" + sequence +
           "</sequence></melody>";
}

// The same game reloads one file after another, so each case also checks that a load replaces
// everything the case before it left in the slots.
TEST_F(UnderseaTest, TheSongFillsTheSlotsInDocumentOrder)
{
    struct Slot {
        const char* complete;  // null: none
        std::vector<std::string> sequence;
        std::map<std::string, std::string> notes;
    };
    // A slot with no completion, no sequence and no notes, expected where the file has fewer than
    // four melodies.
    const Slot kEmpty{nullptr, {}, {}};
    const Slot kShark{"shark_done", {"C4"}, {{"C4", "shark_c4"}}};
    // In "two musics" the melodies under <tune> and <other> are skipped. The second melody keeps
    // the first one's sequence and takes its later <complete>, and the third's repeated A4 takes
    // the later sound. In "five melodies" the fifth is dropped and logged. The "two blanks" case
    // strips the quotes and leaves a leading blank on the second name.
    const struct Case {
        const char* what;
        std::string file;
        std::vector<Slot> slots;
        bool logged;  // a melody was left out
    } cases[] = {
        {"two musics",
         kTwoMusics,
         {{"tug_done", {"C3", "D3", "C3"}, {{"C3", "tug_c3"}, {"D3", "tug_d3"}}},
          {"shark_done", {"C3", "D3", "C3"}, {{"G4", "sealion_g4"}}},
          {nullptr, {"A4", "A4"}, {{"A4", "shark_c4"}}},
          kEmpty},
         false},
        {"packed", Packed(kTwoMusics), {}, false},
        {"three melodies",
         "<music>" + Melody("shark_done", "C4") + Melody("shark_done", "C4") + Melody("shark_done", "C4") + "</music>",
         {kShark, kShark, kShark, kEmpty},
         false},
        {"five melodies",
         "<music>" + Melody("shark_done", "C4") + Melody("shark_done", "C4") + Melody("shark_done", "C4") +
             Melody("shark_done", "C4") + Melody("tug_done", "C4 C4") + "</music>",
         {kShark, kShark, kShark, kShark},
         true},
        {"no sequence at first",
         "<music><melody><complete>shark_done</complete></melody></music>",
         {{"shark_done", {""}, {}}, kEmpty, kEmpty, kEmpty},
         false},
        {"two blanks",
         "<music>" + Melody("shark_done", "\"C4  C4\"") + "</music>",
         {{"shark_done", {"C4", " C4"}, {{"C4", "shark_c4"}}}, kEmpty, kEmpty, kEmpty},
         false},
        {"empty file", "", {kEmpty, kEmpty, kEmpty, kEmpty}, false},
        {"not XML", "\x01\x02 <<<", {kEmpty, kEmpty, kEmpty, kEmpty}, false},
    };
    // The slots of the case before. The packed case gives no slots of its own and is checked
    // against it, so it must stay right after "two musics".
    std::vector<Slot> previous;
    game = Build("abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSong(c.file);
        // Cleared before each load so that the message check below sees only this load's log.
        rig.screen.rig.log.Clear();
        game->LoadSong(kSongFile);
        // The packed file reads as the plain one.
        const std::vector<Slot>& slots = c.slots.empty() ? previous : c.slots;
        ASSERT_EQ(slots.size(), 4u);
        for (int i = 0; i < KUnderseaGame::kSlotCount; ++i) {
            SCOPED_TRACE(i);
            const KUnderseaGame::TMelodySlot& slot = game->GetSlot(i);
            // A completion is loaded in group 1001; the notes below are loaded in group 1000.
            EXPECT_EQ(slot.complete, slots[i].complete ? Sound(slots[i].complete, 1001) : nullptr);
            std::vector<std::string> sequence;
            for (const TSharedString& name : slot.sequence)
                sequence.push_back(Str(name));
            EXPECT_EQ(sequence, slots[i].sequence);
            // Every sound the slot holds must be loaded. Its names are then counted so that the
            // size check below also catches names the case does not expect.
            std::map<std::string, std::string> notes;
            for (const auto& [name, sound] : slot.notes) {
                EXPECT_NE(sound, nullptr) << Str(name);
                notes[Str(name)] = "";
            }
            // Each expected name must be present and map to the cached sound of its file, which
            // checks both the name and the sound it plays.
            for (const auto& [name, file] : slots[i].notes) {
                ASSERT_TRUE(slot.notes.count(Text(name))) << name;
                EXPECT_EQ(slot.notes.at(Text(name)), Sound(file, 1000)) << name;
            }
            EXPECT_EQ(notes.size(), slots[i].notes.size());
        }
        EXPECT_EQ(rig.screen.rig.log.Has("more than 4 melodies"), c.logged) << rig.screen.rig.log.Text();
        // Saved for a following case that has no slots of its own.
        previous = slots;
    }
}

// The fixture writes no song, so the game built here finds no file at kSongFile.
TEST_F(UnderseaTest, AMissingSongLeavesEverySlotEmpty)
{
    game = Build("abc");
    for (int i = 0; i < KUnderseaGame::kSlotCount; ++i) {
        EXPECT_EQ(game->GetSlot(i).complete, nullptr);
        EXPECT_TRUE(game->GetSlot(i).sequence.empty());
        EXPECT_TRUE(game->GetSlot(i).notes.empty());
    }
    // Loading it again later empties slots filled in between.
    WriteSong(Melody("shark_done", "C4").insert(0, "<music>") + "</music>");
    game->LoadSong(kSongFile);
    EXPECT_EQ(game->GetSlot(0).sequence.size(), 1u);
    // Loading a file that does not exist empties the slots rather than keeping the song loaded
    // before.
    game->LoadSong("games/undersea/sfx/none.xml");
    EXPECT_TRUE(game->GetSlot(0).sequence.empty());
}

// --- Playing the slots ----------------------------------------------------------------

// One melody a singer: one name; two; five with a name that has no note;
// the fourth slot is not in the file.
const char kPlaySong[] =
    "<music>"
    "<melody><complete>tug_done</complete><notes><C3>tug_c3</C3></notes><sequence>C3</sequence></melody>"
    "<melody><complete>sealion_done</complete><notes><G4>sealion_g4</G4><A4>sealion_a4</A4></notes>"
    "<sequence>G4 A4</sequence></melody>"
    "<melody><complete>shark_done</complete><notes><C4>shark_c4</C4><D4>shark_d4</D4><E4>shark_e4</E4></notes>"
    "<sequence>C4 D4 X9 E4 C4</sequence></melody>"
    "</music>";

// The last name of a melody is never sung: the key that reaches it plays the completion instead
// and does not score. With G4 A4, keys c c play sealion_g4 and then sealion_done, for a score of
// 1. X9 has no note, so its key scores silently: five keys give four points but only three note
// sounds. Right keys after the win play the completion again.
TEST_F(UnderseaTest, EachRightKeyPlaysTheNextNoteUntilTheSongIsComplete)
{
    const std::string n = "games/undersea/sfx/";
    const struct Case {
        const char* what;
        int rightPresses;  // the singer chosen first
        std::string keys;  // c: right, w: wrong
        std::vector<std::string> played;
        int score;
        int32_t frame;
        bool won;
    } cases[] = {
        {"one name: the first right key completes",
         0,
         "cc",
         {n + "tug_done.ogg 1001", n + "tug_done.ogg 1001"},
         0,
         kSingerRestFrame,
         true},
        {"two names: one note",
         1,
         "wcwc",
         {n + "sealion_g4.ogg 1000", n + "sealion_done.ogg 1001"},
         1,
         kSingerWrongFrame,
         true},
        {"two names, one key", 1, "c", {n + "sealion_g4.ogg 1000"}, 1, kSingerRightFrame, false},
        {"five names, one without a note",
         2,
         "ccccc",
         {n + "shark_c4.ogg 1000", n + "shark_d4.ogg 1000", n + "shark_e4.ogg 1000", n + "shark_done.ogg 1001"},
         4,
         kSingerRightFrame,
         true},
        {"an empty slot completes at once, silently", 3, "cc", {}, 0, kSingerRestFrame, true},
        {"wrong keys only", 2, "ww", {}, 0, kSingerWrongFrame, false},
    };
    WriteSong(kPlaySong);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh game each case starts on the tug, slot 0.
        game = Build("abcdefgh");
        for (int i = 0; i < c.rightPresses; ++i)
            game->PressRightArrow();
        // Each right arrow moves one singer on from the tug, so the singer's index equals the
        // number of presses and names the slot that will be sung.
        ASSERT_EQ(game->GetSinger()->GetIndex(), c.rightPresses);
        // Drops whatever was played while building and choosing, so the check below sees only the
        // keys' sounds.
        Played();
        for (char key : c.keys) {
            if (key == 'c')
                game->OnCorrectKey("a");
            else
                game->OnWrongKey("z");
        }
        EXPECT_EQ(Played(), c.played);
        EXPECT_EQ(game->GetScore(), c.score);
        EXPECT_EQ(game->GetPosition(), c.score) << "the notes played";
        EXPECT_EQ(Str(game->GetScoreLabel()->GetText()), std::to_string(c.score));
        // The frame is the one the last scoring or wrong key set. In "two names: one note" the
        // completing key leaves the wrong frame from the key before it.
        EXPECT_EQ(game->GetSinger()->GetSprite()->GetCurrentFrame(), c.frame);
        // After 70 ms the crab has moved past frame 0 only if some key scored.
        rig.Step(70);
        EXPECT_EQ(game->GetCrab()->GetSprite()->GetCurrentFrame() > 0, c.score > 0) << "the crab dances to a note";
        EXPECT_EQ(game->m_bWon, c.won);
        // Not finished even when won: the ending waits kEndingMs after the win, as the time tests
        // show.
        EXPECT_FALSE(game->m_bFinished);
        // Wrong keys alone never start the game.
        EXPECT_EQ(game->IsStarted(), c.keys.find('c') != std::string::npos);
        // Deletes this case's game before the next Build, so the layer holds one game at a time.
        rig.layer->DeleteChildren();
        rig.screen.rig.ui.manager->FlushDeletions();
    }
}

TEST_F(UnderseaTest, TheSceneStandsOnTheSignsAndTheRock)
{
    WriteSong(kPlaySong);
    game = Build("abc");
    const std::vector<std::shared_ptr<KObject>>& objects = game->GetObjects();
    // A fresh game has only these five objects, before any arrow adds a singer.
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[0], game->GetScoreLabel()) << "added first: drawn on top";
    EXPECT_EQ(objects[1], game->GetScorePicture());
    EXPECT_EQ(objects[2], game->GetTimePicture());
    EXPECT_EQ(objects[3], game->GetSinger());
    EXPECT_EQ(objects[4], game->GetCrab());
    EXPECT_EQ(game->GetScorePicture()->GetPosition(), TVec2(109.0f, 665.0f));
    EXPECT_EQ(game->GetTimePicture()->GetPosition(), TVec2(913.0f, 665.0f));
    EXPECT_EQ(game->GetSinger()->GetPosition(), TVec2(512.0f, 255.0f));
    EXPECT_EQ(game->GetCrab()->GetPosition(), TVec2(845.0f, 455.0f));
    const TMat3& crab = game->GetCrab()->m_transform.transform;
    // The crab's first row gives its rotation, 0.15 rad.
    EXPECT_NEAR(std::atan2(crab.m[0].y, crab.m[0].x), 0.15f, 1e-6f);
    EXPECT_EQ(Str(game->GetScoreLabel()->GetText()), "0");
    // The 75 s countdown, untouched before the first right key.
    EXPECT_EQ(CountdownText(), "1:15");
    EXPECT_EQ(game->GetSinger()->GetSprite()->GetCurrentFrame(), kSingerRestFrame);
}

// --- The arrows -----------------------------------------------------------------------

TEST_F(UnderseaTest, TheArrowsChooseTheSingerOnlyBeforeTheFirstRightKey)
{
    WriteSong(kPlaySong);
    game = Build("abc");
    // Right four times comes back to the tug; each press adds a singer and
    // hides the one before.
    std::vector<int> indices;
    // Each press appends a new singer object, so after four presses there are 5 + 4 = 9 objects.
    for (int i = 0; i < 4; ++i) {
        const std::shared_ptr<KSinger> before = game->GetSinger();
        game->PressRightArrow();
        EXPECT_FALSE(before->m_visible);
        EXPECT_TRUE(game->GetSinger()->m_visible);
        EXPECT_EQ(game->GetObjects().back(), game->GetSinger());
        EXPECT_EQ(game->GetSinger()->GetPosition(), TVec2(512.0f, 255.0f));
        indices.push_back(game->GetSinger()->GetIndex());
    }
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(game->GetObjects().size(), 9u);
    // Left once from the tug: the starfish; a wrong key changes nothing.
    game->PressLeftArrow();
    EXPECT_EQ(game->GetSingerIndex(), 3);
    // A wrong key does not start the song, so the next arrow still moves the singer.
    game->OnWrongKey("z");
    game->PressLeftArrow();
    EXPECT_EQ(game->GetSingerIndex(), 2);
    // Lua calls them by name.
    EXPECT_EQ(rig.screen.Lua("PressRightArrow()"), "");
    EXPECT_EQ(game->GetSingerIndex(), 3);
    // The first right key, at game time 0, starts the song: the arrows are
    // done.
    EXPECT_EQ(game->GetElapsedTime(), 0);
    game->OnCorrectKey("a");
    EXPECT_TRUE(game->IsStarted());
    // After the start neither arrow, from C++ or Lua, moves the singer or adds an object.
    const size_t objects = game->GetObjects().size();
    game->PressRightArrow();
    game->PressLeftArrow();
    rig.screen.Lua("PressLeftArrow()");
    EXPECT_EQ(game->GetSingerIndex(), 3);
    EXPECT_EQ(game->GetObjects().size(), objects);
}

TEST_F(UnderseaTest, TheArrowsOfAGoneGameDoNothing)
{
    WriteSong(kPlaySong);
    game = Build("abc");
    // Deletes the game from the layer and flushes, so the Lua functions find no game.
    rig.layer->DeleteChildren();
    rig.screen.rig.ui.manager->FlushDeletions();
    game = nullptr;
    rig.screen.rig.log.Clear();
    // The calls return normally and the script runs to its return value.
    EXPECT_EQ(rig.screen.Lua("PressRightArrow(); PressLeftArrow(); return 'ok'"), "ok");
}

// --- Time -----------------------------------------------------------------------------

TEST_F(UnderseaTest, TheCountdownRunsFromTheFirstRightKeyAndLosesAtOnce)
{
    WriteSong(kPlaySong);
    game = Build("abc");
    // Two presses choose the shark's five-name melody, which needs five right keys.
    game->PressRightArrow();
    game->PressRightArrow();  // five names
    // Wrong keys and time do not start it.
    game->OnWrongKey("z");
    // 3 s pass before any right key, and the countdown still shows 1:15.
    rig.Step(3000);
    EXPECT_EQ(CountdownText(), "1:15");
    EXPECT_FALSE(game->IsStarted());
    game->OnCorrectKey("a");
    game->OnCorrectKey("b");
    game->OnCorrectKey("c");
    game->OnCorrectKey("d");  // one key short of the song
    rig.Step(10000);
    // 10 s after the first right key, 75 − 10 = 65 s remain.
    EXPECT_EQ(CountdownText(), "1:05");
    // 10 000 + 64 900 = 74 900 ms, still under the 75 s.
    rig.Step(64900);
    EXPECT_FALSE(game->m_bLost);
    EXPECT_FALSE(game->m_bFinished);
    // At 75 100 ms time is up: one update sets both lost and finished.
    rig.Step(200);
    EXPECT_TRUE(game->m_bLost);
    EXPECT_TRUE(game->m_bFinished) << "lost and finished in one update";
    EXPECT_FALSE(game->m_bWon);
}

TEST_F(UnderseaTest, AfterTheWinTheCountdownStandsAndTheGameEndsFiveSecondsLater)
{
    WriteSong(kPlaySong);
    game = Build("abc");
    // One press chooses the sealion's two names: the second right key wins.
    game->PressRightArrow();  // two names
    game->OnCorrectKey("a");
    rig.Step(2000);
    game->OnCorrectKey("b");
    ASSERT_TRUE(game->m_bWon);
    const std::string frozen = CountdownText();
    // The win comes 2 s after the first right key: 75 − 2 = 73 s, shown as 1:13.
    EXPECT_EQ(frozen, "1:13");
    // 4 980 ms after the win, still inside the kEndingMs of the ending.
    rig.Step(4980);
    EXPECT_FALSE(game->m_bFinished);
    // Well past both the ending and the 75 s: finished, but not lost, because the countdown
    // stopped at the win.
    rig.Step(80000);
    EXPECT_TRUE(game->m_bFinished);
    EXPECT_FALSE(game->m_bLost) << "the countdown no longer runs";
    EXPECT_EQ(CountdownText(), frozen);
    // The end timer keeps counting past kEndingMs once the game is finished.
    EXPECT_GT(game->GetEndTimer(), KUnderseaGame::kEndingMs);
}

// --- The keyboard ---------------------------------------------------------------------

TEST_F(UnderseaTest, TheKeyboardShowsTheHandsForTheNextCharacter)
{
    WriteSong(kPlaySong);
    // The layer owns the keyboard; the game only gets its address.
    RecordingKeyboard* keyboard = rig.layer->AttachChild(std::make_unique<RecordingKeyboard>(), false);
    game = Build("xyz", keyboard);
    // Building already shows the hands for the first character of the text.
    EXPECT_EQ(keyboard->shown, "x");
    game->PressRightArrow();
    // Two presses choose the shark's five names, which take five right keys.
    game->PressRightArrow();  // five names: four notes
    game->OnCorrectKey("x");
    game->OnWrongKey("q");
    game->OnCorrectKey("y");
    game->OnCorrectKey("z");
    // After x, y and z the hands are shown for y, z and then a zero byte past the end of "xyz";
    // the wrong key showed nothing.
    EXPECT_EQ(keyboard->shown, std::string("xyz\0", 4)) << "0 past the end of the text";
    game->OnCorrectKey("q");
    EXPECT_EQ(keyboard->shown.size(), 5u);
    game->OnCorrectKey("q");  // the completing key shows nothing new
    EXPECT_EQ(keyboard->shown.size(), 5u);
    EXPECT_TRUE(game->m_bWon);

    // A keyboard that a script deleted reads as missing.
    rig.layer->DeleteChildren();
    rig.screen.rig.ui.manager->FlushDeletions();
    keyboard = rig.layer->AttachChild(std::make_unique<RecordingKeyboard>(), false);
    game = Build("xyz", keyboard);
    EXPECT_EQ(game->GetKeyboard(), keyboard);
    // Removing the keyboard and deleting it through the manager is how a script's deletion reaches
    // it.
    rig.layer->RemoveChild(keyboard);
    rig.screen.rig.ui.manager->DeleteLater(keyboard);
    rig.screen.rig.ui.manager->FlushDeletions();
    EXPECT_EQ(game->GetKeyboard(), nullptr);
    // The key is handled even though the keyboard has been deleted.
    game->OnCorrectKey("x");
    EXPECT_EQ(game->GetScore(), 0) << "tug: the first key completes";

    // Without a keyboard the game plays on.
    game = Build("xyz");
    game->PressRightArrow();
    game->OnCorrectKey("x");
    EXPECT_EQ(game->GetScore(), 1);
}

// --- On the staged art ----------------------------------------------------------------

std::vector<std::string> OpenedNames()
{
    // The list kept beside the undersea tests. Blank lines and lines starting with # are skipped,
    // and each remaining row is a kind, a blank and a name.
    std::ifstream in(std::string(TOLVA_TEST_DATA) + "/../games/undersea/opened_names.txt");
    std::vector<std::string> rows;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            rows.push_back(line);
    return rows;
}

TEST(UnderseaStagedTest, ItOpensTheListedNamesAndNoOther)
{
    GameRig rig;
    const std::vector<std::string> names = OpenedNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& row : names) {
        // The name is everything after the row's first blank.
        const std::string name = row.substr(row.find(' ') + 1);
        if (row.rfind("picture ", 0) == 0) {
            // Pictures are listed without an extension, so the .png is added for staging.
            rig.screen.Stage({(name + ".png").c_str()});
        } else if (row.rfind("animation ", 0) == 0) {
            rig.screen.Stage({name.c_str()});
            // An animation also needs its atlas: the last four characters are replaced, so
            // "a/b.xml" stages "a/b_frames.png".
            rig.screen.Stage({(name.substr(0, name.size() - 4) + "_frames.png").c_str()});
        } else {
            rig.screen.Stage({name.c_str()});
        }
    }
    rig.screen.Stage({"fonts/arial.mvec"});
    SoundLog sounds;
    auto* game = rig.AddGame<KUnderseaGame>(TSharedString("row row row"), 25, nullptr);
    game->Start(rig.layer);
    // Four right presses bring the choice back round to the tug, slot 0.
    for (int i = 0; i < 4; ++i)
        game->PressRightArrow();
    // Forty right keys, more than enough to sing the tug's melody to the end.
    for (int i = 0; i < 40; ++i)
        game->OnCorrectKey("r");
    for (const std::string& row : names) {
        SCOPED_TRACE(row);
        const std::string name = row.substr(row.find(' ') + 1);
        // Held by the game: the cache gives the live asset back.
        if (row.rfind("picture ", 0) == 0) {
            // Above 1: the test's own copy plus the one the game still holds.
            EXPECT_GT(TTexture::Get(name.c_str(), 0).use_count(), 1);
        } else if (row.rfind("animation ", 0) == 0) {
            EXPECT_GT(TAnimatedTexture::Get(name.c_str(), "", "").use_count(), 1);
        } else if (row.rfind("sound ", 0) == 0) {
            // Completion sounds are loaded in group 1001 and notes in group 1000, so the lookup
            // must use the same group to find the cached sound.
            const int group = name.ends_with("_done.ogg") ? 1001 : 1000;
            EXPECT_GT(TSound::Get(name.c_str(), true, group).use_count(), 1);
        }
    }
    // The tug's song was sung through: every note of its melody sounded.
    int notes = 0;
    for (const std::string& line : sounds.lines) {
        // No sound was reported missing.
        EXPECT_NE(line.rfind("missing", 0), 0u) << line;
        // Counts the tug's note plays, the ones in group 1000; its completions are in group 1001
        // and are not counted.
        notes += line.rfind("play games/undersea/sfx/tug_", 0) == 0 && line.find(" 1000") != std::string::npos;
    }
    EXPECT_EQ(notes, 27);
    EXPECT_TRUE(game->m_bWon);
    EXPECT_FALSE(rig.screen.rig.log.Has("cannot load")) << rig.screen.rig.log.Text();
}

}  // namespace
