// The song tool on small sources: the song file it writes holds each
// melody's notes once under names the XML reader accepts, a sequence of
// single blanks with one name after the last played note, and every
// breach of the source's rules stops it naming the file and line.
#include "tools/game_art/song.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/xml_node.h"
#include "tests/framework/file_test_support.h"

namespace {

// A folder holding the endings' scores the sources name.
class SongFolder {
public:
    // The scores are named "<melody>_done.txt" under sfx/, which is where each "complete" line
    // must point. "tempo 120" is all each one holds.
    SongFolder()
    {
        std::filesystem::create_directories(m_folder / "sfx");
        for (const char* name : {"tug_done", "sealion_done", "shark_done", "starfish_done"})
            file_test::WriteBytes(m_folder / (std::string("sfx/") + name + ".txt"), "tempo 120\n");
    }
    const std::string& Path() const { return m_folder.Path(); }

private:
    file_test::TempFolder m_folder;
};

// A melody block: `count` notes cycling through `notes`.
std::string MelodyBlock(const std::string& name, int count, const std::vector<std::string>& notes)
{
    // The title holds "&", so reading the XML back shows it was escaped. The voice line carries
    // "%{pitch}".
    std::string block = "melody " + name + "\ntitle A tune & more\ncomplete " + name +
                        "_done\nvoice synth 0.3 sine %{pitch}\nnotes";
    for (int i = 0; i < count; ++i)
        block += " " + notes[static_cast<size_t>(i) % notes.size()] + ":4";
    return block + "\n";
}

// Four melodies, tug, sealion, shark and starfish, in that order, with 24, 30, 40 and 48 notes.
// tugNotes lets a case step outside the 24-48 range.
std::string Source(int tugNotes = 24)
{
    return "tempo 100\n" + MelodyBlock("tug", tugNotes, {"C4", "F#4", "Bb3"}) + MelodyBlock("sealion", 30, {"D5"}) +
           MelodyBlock("shark", 40, {"E4", "G4"}) + MelodyBlock("starfish", 48, {"A4", "C5", "A4"});
}

TEST(GameSong, NoteNamesAndPitches)
{
    const struct {
        const char* text;
        const char* name;
        int semitones;
    } cases[] = {
        {"A4", "A4", 0},     {"C4", "C4", -9},  {"F#4", "Fs4", -3}, {"Fs4", "Fs4", -3},
        {"Bb3", "Bb3", -11}, {"C0", "C0", -57}, {"B8", "B8", 50},   {"Cb4", "Cb4", -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string name;
        ASSERT_TRUE(game_art::NoteName(c.text, name));
        EXPECT_EQ(name, c.name);
        int semitones = 99;
        ASSERT_TRUE(game_art::NoteSemitones(name, semitones));
        EXPECT_EQ(semitones, c.semitones);
    }
    // NoteName accepts "F#4" and NoteSemitones rejects it, so it is checked against NoteSemitones
    // only. "C9" is rejected by both, one past B8.
    for (const char* bad : {"", "H4", "C", "C9", "c4", "C#", "Cx4", "C44", "F#4"}) {
        std::string name;
        int semitones = 0;
        EXPECT_FALSE(game_art::NoteSemitones(bad, semitones)) << bad;  // song-file names only
        if (std::string(bad) != "F#4") {
            EXPECT_FALSE(game_art::NoteName(bad, name)) << bad;
        }
    }
}

TEST(GameSong, SongFileHoldsEachMelodyInSingerOrder)
{
    SongFolder folder;
    game_art::Song song;
    std::string error;
    ASSERT_TRUE(game_art::ParseSong(Source(), "song.txt", folder.Path(), song, error)) << error;
    const std::string xml = game_art::SongXml(song);

    TXmlNode root;
    root.ParseString(xml.c_str());
    TXmlNode* music = root.FindChild("music");
    ASSERT_NE(music, nullptr);
    // There must be four melody children.
    ASSERT_EQ(music->GetChildCount(), 4);
    const struct {
        int notes;
        std::vector<std::string> cycle;  // the notes played, repeated
        std::vector<std::string> names;  // the notes element, in order
        std::vector<std::string> clips;
    } expected[] = {
        {24, {"C4", "Fs4", "Bb3"}, {"C4", "Fs4", "Bb3"}, {"tug_c4", "tug_fs4", "tug_bb3"}},
        {30, {"D5"}, {"D5"}, {"sealion_d5"}},
        {40, {"E4", "G4"}, {"E4", "G4"}, {"shark_e4", "shark_g4"}},
        {48, {"A4", "C5", "A4"}, {"A4", "C5"}, {"starfish_a4", "starfish_c5"}},
    };
    music->ResetChildIterator();
    TSharedString name;
    TXmlNode* melody = nullptr;
    for (size_t m = 0; music->NextChild(name, melody); ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(std::string(name.CStr()), "melody");
        EXPECT_EQ(std::string(melody->FindChild("title")->GetText().CStr()), "A tune & more");
        // The "complete" values follow the order of SongSingers().
        EXPECT_EQ(std::string(melody->FindChild("complete")->GetText().CStr()), game_art::SongSingers()[m] + "_done");
        TXmlNode* notes = melody->FindChild("notes");
        ASSERT_NE(notes, nullptr);
        ASSERT_EQ(notes->GetChildCount(), static_cast<int>(expected[m].names.size()));
        notes->ResetChildIterator();
        TXmlNode* note = nullptr;
        for (size_t n = 0; notes->NextChild(name, note); ++n) {
            EXPECT_EQ(std::string(name.CStr()), expected[m].names[n]);
            EXPECT_EQ(std::string(note->GetText().CStr()), expected[m].clips[n]);
        }
        // The sequence: single blanks, the played notes and the last one
        // again for the key that completes the song.
        const std::string sequence = melody->FindChild("sequence")->GetText().CStr();
        // For sealion, the sequence is "D5" 30 times, each followed by one space, then "D5" once
        // more: 31 names with single blanks between them.
        std::string wanted;
        std::string last;
        for (int i = 0; i < expected[m].notes; ++i) {
            last = expected[m].cycle[static_cast<size_t>(i) % expected[m].cycle.size()];
            wanted += last + " ";
        }
        wanted += last;
        EXPECT_EQ(sequence, wanted);
    }
}

TEST(GameSong, BrokenSourcesNameFileAndLine)
{
    SongFolder folder;
    const std::string good = Source();
    // Only the first match is replaced, which lands in the tug block. There the lines run tempo 1,
    // melody 2, title 3, complete 4, voice 5 and notes 6.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        std::string source;
        const char* fault;  // "line: message part"
    } cases[] = {
        {Source(23), "song.txt:2: melody tug has 23 notes, not 24 to 48"},
        {Source(49), "song.txt:2: melody tug has 49 notes"},
        {replace("melody sealion", "melody shark"), "song.txt:7: melody \"shark\": the melodies are tug"},
        {replace("tempo 100\n", ""), "no tempo"},
        {replace("tempo 100", "tempo 10"), "song.txt:1: one tempo"},
        {"tempo 100\n" + MelodyBlock("tug", 24, {"C4"}), "four melodies"},
        {replace("notes C4:4", "notes H4:4"), "song.txt:6: \"H4:4\": a note is NOTE:LENGTH"},
        {replace("notes C4:4", "notes C4:0"), "song.txt:6: \"C4:0\""},
        {replace("notes C4:4", "notes C4:17"), "song.txt:6: \"C4:17\""},
        {replace("notes C4:4", "notes C4"), "song.txt:6: \"C4\""},
        {replace("notes C4:4", "notes C4:4x"), "song.txt:6: \"C4:4x\""},
        {replace("complete tug_done", "complete tug_gone"), "song.txt:4: no score"},
        {replace("complete tug_done", "complete Tug"), "song.txt:4: one complete NAME"},
        {replace("voice synth 0.3 sine %{pitch}", "voice synth 0.3 sine 440"), "song.txt:5: one voice"},
        {replace("title A tune & more", "title Caf\xE9"), "song.txt:3: one title of plain ASCII"},
        {replace("title A tune & more\n", ""), "song.txt:2: melody tug needs a title"},
        {"title Lost\n" + good, "song.txt:1: \"title\" outside a melody"},
        {replace("tempo 100", "tempo 100\nvolume 3"), "song.txt:2: unknown keyword \"volume\""},
    };
    for (const auto& c : cases) {
        game_art::Song song;
        std::string error;
        // Each broken source must fail, and its error must contain the expected text somewhere.
        EXPECT_FALSE(game_art::ParseSong(c.source, "song.txt", folder.Path(), song, error)) << c.fault;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

}  // namespace
