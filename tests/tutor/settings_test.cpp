// The user settings: construction and reset values, the keys a save writes
// and their flush, reading back (also stores without some keys, short and long
// bit blocks) and the shared default bit settings.
#include "tutor/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tutor/tutor_test_support.h"
#include "tutor/prefs_key.h"

namespace {

using tutor_test::RecordingStore;
using tutor_test::Str;
using tutor_test::TutorEnvironment;

// Reads a stored int32 block back into a full-length vector; every entry starts at -1, so an entry
// the load does not write stands out from the 0, 1 and 5 values these tests store.
std::vector<int32_t> StoredBits(const RecordingStore& store, const char* key, int user = 0)
{
    std::vector<int32_t> bits(CSettings::kBitCount, -1);
    LoadInt32Block(store, key, bits.data(), CSettings::kBitCount, user);
    return bits;
}

// Collects every entry through GetBitSetting, so one comparison covers the whole table of
// kBitCount entries.
std::vector<int32_t> Bits(const CSettings& settings)
{
    std::vector<int32_t> bits;
    for (int i = 0; i < CSettings::kBitCount; ++i)
        bits.push_back(settings.GetBitSetting(i));
    return bits;
}

// The shared default bit table: a fresh CSettings and a user record without "m_BitSettings" both
// end up with it, and entries 12 and 13 are on.
const std::vector<int32_t> kDefaults = {0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0};

TEST(Settings, ConstructionAndResetValues)
{
    TutorEnvironment env;
    CSettings settings;
    RecordingStore built;
    // Saves the freshly built settings so the construction values can be read back by key; here
    // m_Sound is 1 and the font size 1, where a reset gives 2 and 0.
    settings.Save(built, 0, false);
    EXPECT_EQ(settings.GetFontSize(), 1);
    EXPECT_EQ(Str(settings.GetAmbientFile()), "music/05jazz_01.ogg");
    EXPECT_EQ(built.GetInt("m_Sound", -1, 0), 1);
    EXPECT_EQ(built.GetInt("m_bFullScreenMode", -1, 0), 1);
    EXPECT_EQ(Bits(settings), kDefaults);

    // The speed-test file survives a reset; everything else takes the reset values.
    RecordingStore withFile;
    withFile.SetString("m_strSpeedTestFile", "speed.mcq", 0, false);
    withFile.SetInt("m_nWeeklyHours", 9, 0, false);
    withFile.SetInt("m_GamesFreq", 3, 0, false);
    withFile.SetString("m_strAmbFile", "music/other.ogg", 0, false);
    withFile.SetString("m_strExternalMusicFile", "/home/ann/song.mp3", 0, false);
    // Loads values that are not the reset ones and changes two settings directly, so the reset
    // that follows has something to undo.
    settings.Load(withFile, 0);
    settings.SetTimerShown(false);
    settings.SetFontSize(2);
    settings.Reset();

    RecordingStore reset;
    settings.Save(reset, 0, false);
    struct Value {
        const char* key;
        int value;
    };
    // The reset value of each integer key the save writes.
    const Value values[] = {{"m_nWeeklyHours", 1},    {"m_nGoalSpeed", 1}, {"m_bFullScreenMode", 1}, {"m_Mode", 0},
                            {"m_PastLessonsFreq", 1}, {"m_GamesFreq", 1},  {"m_TeachingPace", 0},    {"m_Sound", 2},
                            {"m_lessonLayout", 0},    {"m_fontSize", 0},   {"m_nLessonLimit", 0}};
    for (const Value& v : values)
        EXPECT_EQ(reset.GetInt(v.key, -1, 0), v.value) << v.key;
    EXPECT_EQ(Str(reset.GetString("m_strSpeedTestFile", "?", 0)), "speed.mcq");
    EXPECT_EQ(Str(reset.GetString("m_strAmbFile", "?", 0)), "");
    EXPECT_EQ(Str(reset.GetString("m_strExternalMusicFile", "?", 0)), "");
    EXPECT_EQ(StoredBits(reset, "m_BitSettings"), kDefaults) << "12 and 13 are on in the defaults too";
    // Sound mode 2 counts as on, unlike mode 17 in the round-trip test below.
    EXPECT_TRUE(settings.IsSoundOn());
    EXPECT_TRUE(settings.IsTimerShown());
}

TEST(Settings, GoldenKeyListWithTheFlushLast)
{
    TutorEnvironment env;
    env.AddUsers({"Ann", "Bob"});
    // User 1 is current, so each write's user field is checked against a user other than the
    // default 0.
    env.prefs->SetCurrentUser(1);
    CSettings settings;
    // The same save runs without and then with a flush; the recorded writes and file writes are
    // cleared each time, so each pass sees only its own save.
    for (bool flush : {false, true}) {
        env.store->writes.clear();
        env.store->fileWrites = 0;
        EXPECT_EQ(settings.Save(flush), 0);
        // The order a save writes its keys in; "dummyvalue" comes last and is the only write that
        // may carry the flush.
        const std::vector<std::string> expected = {"m_nWeeklyHours",    "m_nGoalSpeed",
                                                   "m_bFullScreenMode", "m_Mode",
                                                   "m_PastLessonsFreq", "m_GamesFreq",
                                                   "m_TeachingPace",    "m_Sound",
                                                   "m_lessonLayout",    "m_fontSize",
                                                   "m_nLessonLimit",    "m_strSpeedTestFile",
                                                   "m_strAmbFile",      "m_strExternalMusicFile",
                                                   "m_BitSettings",     "m_defaultBitSettings",
                                                   "dummyvalue"};
        EXPECT_EQ(env.store->Keys(), expected);
        for (size_t i = 0; i < env.store->writes.size(); ++i) {
            EXPECT_EQ(env.store->writes[i].user, 1) << env.store->writes[i];
            // With flush on, only the final write (index 16 of 17) has the flush flag; with flush
            // off, none does.
            EXPECT_EQ(env.store->writes[i].flush, flush && i + 1 == expected.size()) << env.store->writes[i];
        }
        EXPECT_EQ(env.store->fileWrites, flush ? 1 : 0) << "the file is written once, and only when asked";
    }
    // A null buffer asks only for the block's size: 16 entries of 4 bytes is 64.
    EXPECT_EQ(env.store->GetData("m_BitSettings", nullptr, 0, 1), 64);
    EXPECT_EQ(env.store->GetData("m_defaultBitSettings", nullptr, 0, 1), 64);
    // -1 is what GetData gives for a key user 0 never had.
    EXPECT_EQ(env.store->GetData("m_nWeeklyHours", nullptr, 0, 0), -1) << "the other user is untouched";

    // The bit block is little-endian.
    char bytes[64];
    ASSERT_EQ(env.store->GetData("m_BitSettings", bytes, sizeof bytes, 1), 0);
    // Entry 3 starts at byte 3 * 4 = 12, so bytes 12 to 19 hold entries 3 and 4; both are 1 in the
    // defaults, written as 01 00 00 00 each.
    EXPECT_EQ(std::string(bytes + 12, 8), std::string("\x01\0\0\0\x01\0\0\0", 8)) << "entries 3 and 4";
}

TEST(Settings, SaveLoadSaveKeepsEveryValue)
{
    TutorEnvironment env;
    // Every key with a value of its own, not the defaults.
    RecordingStore source;
    const char* const ints[] = {"m_nWeeklyHours", "m_nGoalSpeed",   "m_Mode",  "m_PastLessonsFreq",
                                "m_GamesFreq",    "m_TeachingPace", "m_Sound", "m_lessonLayout",
                                "m_fontSize",     "m_nLessonLimit"};
    // The keys get 11, 12, 13 and so on in list order, so m_Mode is 13, m_GamesFreq 15,
    // m_TeachingPace 16, m_Sound 17, m_lessonLayout 18 and m_fontSize 19, as checked below.
    int value = 11;
    for (const char* key : ints)
        source.SetInt(key, value++, 0, false);
    source.SetInt("m_bFullScreenMode", 0, 0, false);
    source.SetString("m_strSpeedTestFile",
                     "sp\xe9"
                     "ed.mcq",
                     0, false);
    source.SetString("m_strAmbFile", "music/02.ogg", 0, false);
    source.SetString("m_strExternalMusicFile", "/home/jos\xe9/m\xfasica.ogg", 0, false);
    const int32_t bits[16] = {1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1};
    StoreInt32Block(source, "m_BitSettings", bits, 16, 0);
    StoreInt32Block(source, "m_defaultBitSettings", bits, 16, 0);
    CommitRecord(source, 0, false);

    CSettings settings;
    // Without arguments, Load reads the environment's own store for its current user and returns 0
    // even though nothing is stored there.
    EXPECT_EQ(settings.Load(), 0);  // the environment's user: nothing stored
    settings.Load(source, 0);
    RecordingStore saved;
    settings.Save(saved, 0, false);
    // Equal write chunks mean every key went through load and save unchanged, including the
    // non-ASCII bytes in the file names.
    EXPECT_EQ(source.Prefs().WriteChunks(), saved.Prefs().WriteChunks());

    EXPECT_EQ(settings.GetMode(), 13);
    EXPECT_EQ(settings.GetGamesFreq(), 15);
    EXPECT_EQ(settings.GetTeachingPace(), 16);
    EXPECT_FALSE(settings.IsSoundOn()) << "sound mode 17";
    EXPECT_EQ(settings.GetLessonLayout(), 18);
    EXPECT_EQ(settings.GetFontSize(), 19);
    EXPECT_EQ(Str(settings.GetExternalMusicFile()), "/home/jos\xe9/m\xfasica.ogg");
    // The named bit accessors read entries of the block stored from bits above: entry 0 is 1, and
    // entry 1 is 0.
    EXPECT_TRUE(settings.GetBit0());
    EXPECT_FALSE(settings.GetBit1());
    EXPECT_TRUE(settings.IsSpeedMeterShown());
    EXPECT_TRUE(settings.GetBit6());
    EXPECT_TRUE(settings.IsBackspaceDisabled());
    EXPECT_TRUE(settings.GetBit11());
    EXPECT_FALSE(settings.IsBuiltInMusic());
}

TEST(Settings, BoolAccessorsStoreOneOrZero)
{
    TutorEnvironment env;
    RecordingStore source;
    // Every entry is 7, not 1, so the test shows what the setters write over a value that is
    // neither 0 nor 1.
    const int32_t bits[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    StoreInt32Block(source, "m_BitSettings", bits, 16, 0);
    CSettings settings;
    settings.Load(source, 0);
    EXPECT_TRUE(settings.IsEndKeyRequired()) << "any non-zero entry is on";
    settings.SetTimerShown(true);
    settings.SetKeyboardGuideShown(false);
    settings.SetOneSpaceAfterSentence(true);
    // The three setters write exactly 1 or 0 into entries 4, 8 and 7, while entry 9, which none of
    // them touched, keeps the stored 7.
    EXPECT_EQ(settings.GetBitSetting(4), 1);
    EXPECT_EQ(settings.GetBitSetting(8), 0);
    EXPECT_EQ(settings.GetBitSetting(7), 1);
    EXPECT_EQ(settings.GetBitSetting(9), 7);
}

TEST(Settings, AbsentKeysAndBitBlocksOfOtherSizes)
{
    TutorEnvironment env;
    struct Case {
        const char* what;
        int storedBytes;  // of m_BitSettings, each stored entry 5; -1 absent
        std::vector<int32_t> bits;
    };
    // Only whole 4-byte entries are read from a block of at most 64 bytes: 40 bytes give entries 0
    // to 9 and the defaults for the rest, 6 bytes give entry 0 alone, and a 68-byte or empty block
    // gives the plain defaults.
    const Case cases[] = {
        {"absent: the shared defaults", -1, kDefaults},
        {"64 bytes: all sixteen", 64, std::vector<int32_t>(16, 5)},
        {"40 bytes: entries 0 to 9 only", 40, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 1, 0, 1, 1, 1, 0}},
        {"6 bytes: the whole entry 0 only", 6, {5, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0}},
        {"68 bytes: too long to be ours", 68, kDefaults},
        {"empty", 0, kDefaults},
    };
    for (const Case& c : cases) {
        CSettings settings;
        // The previous user had every setting on.
        RecordingStore previous;
        // An all-9 block is loaded first, so a case that kept the previous user's values instead
        // of falling back to the defaults would show 9s.
        const int32_t allOn[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
        StoreInt32Block(previous, "m_BitSettings", allOn, 16, 0);
        settings.Load(previous, 0);

        RecordingStore store;
        // Only a name is stored, so the record exists but lacks every settings key.
        store.SetString("name", "Bob", 0, false);
        if (c.storedBytes >= 0) {
            std::string bytes(static_cast<size_t>(c.storedBytes), '\0');
            // The loop puts 5 in the low byte of each whole entry, which is the first byte in
            // little-endian order; the i + 3 test stops it before a partial entry, so with 6 bytes
            // it sets only byte 0.
            for (size_t i = 0; i + 3 < bytes.size(); i += 4)
                bytes[i] = 5;
            if (c.storedBytes == 6)
                bytes[4] = 5;  // the part of entry 1 a short block covers is not taken
            store.SetData("m_BitSettings", bytes.data(), c.storedBytes, 0, false);
        }
        settings.Load(store, 0);
        EXPECT_EQ(Bits(settings), c.bits) << c.what;
        // Absent keys load as 0 or an empty string, not as the construction values, such as font
        // size 1 and the jazz ambient file.
        EXPECT_EQ(settings.GetMode(), 0) << c.what;
        EXPECT_EQ(settings.GetFontSize(), 0) << c.what;
        EXPECT_EQ(Str(settings.GetAmbientFile()), "") << c.what;
        EXPECT_EQ(Str(settings.GetExternalMusicFile()), "") << c.what;
        RecordingStore saved;
        settings.Save(saved, 0, false);
        EXPECT_EQ(saved.GetInt("m_bFullScreenMode", -1, 0), 0) << c.what;
        EXPECT_EQ(saved.GetInt("m_nWeeklyHours", -1, 0), 0) << c.what;
    }
}

TEST(Settings, TheSharedDefaultBitSettings)
{
    TutorEnvironment env;
    CSettings settings;

    // A user without "m_defaultBitSettings" leaves the table as it was.
    RecordingStore without;
    without.SetString("name", "Ann", 0, false);
    settings.Load(without, 0);
    // SharedDefaultBits is a single table that every CSettings shares; a load without the key
    // leaves it equal to kDefaults.
    EXPECT_EQ(std::vector<int32_t>(CSettings::SharedDefaultBits(), CSettings::SharedDefaultBits() + 16), kDefaults);

    // One with it changes the defaults that the next reset (and the next
    // construction) copies, and every save stores them.
    RecordingStore with;
    const int32_t defaults[16] = {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0};
    StoreInt32Block(with, "m_defaultBitSettings", defaults, 16, 0);
    // Loading "m_defaultBitSettings" replaces the shared table, and because this store has no
    // "m_BitSettings", the user's own bits are taken from the new table.
    settings.Load(with, 0);
    EXPECT_EQ(Bits(settings), std::vector<int32_t>(defaults, defaults + 16))
        << "a user without bit settings of their own starts from them";
    settings.Reset();
    std::vector<int32_t> expected(defaults, defaults + 16);
    // Reset copies the shared table but turns entries 12 and 13 on; in the loaded table both were
    // 0.
    expected[12] = expected[13] = 1;
    EXPECT_EQ(Bits(settings), expected);
    // Construction copies the shared table as it is, without forcing entries 12 and 13 on.
    EXPECT_EQ(Bits(CSettings()), std::vector<int32_t>(defaults, defaults + 16));

    RecordingStore other;
    // A new object's save writes the changed shared table under "m_defaultBitSettings", even
    // though that object never loaded it.
    CSettings().Save(other, 0, false);
    EXPECT_EQ(StoredBits(other, "m_defaultBitSettings"), std::vector<int32_t>(defaults, defaults + 16));
}

}  // namespace
