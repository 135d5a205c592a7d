// High scores: the checksum, saved tables in files made with TCipher, broken
// files (none of which gives tables or is changed), hiscore.xml and
// hiscoreserver.txt, and the local server module that the project builds for
// the tests, copied into a temporary program folder.
#include "framework/hiscores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/cipher.h"
#include "framework/settings.h"
#include "tests/framework/hiscore_test_support.h"
#include "tests/framework/platform_test_support.h"

namespace {

using platform_test::Log;

// This key is both set as the global "encryptionkey" and used by default to build score files, so
// files built here are readable once Start has run.
constexpr char kKey[] = "hsKeyForTests";

using hiscore_test::Encrypt;
using hiscore_test::WithTrailer;

// Defaults to the test key; pass another key to build a file that must fail its checksum.
std::string ScoreFile(const std::string& xml, const char* key = kKey)
{
    return hiscore_test::ScoreFile(xml, key);
}

// The cases show each byte folded into the byte of the sum at its index mod 4, combined by XOR.
// For example, {1,0,0,0,2} puts 1 and 2 into the lowest byte, giving 3, and the same four bytes
// twice cancel to 0.
TEST(HiscoreChecksumTest, BytesFoldIntoFourByPosition)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t sum;
    };
    const Case cases[] = {
        {{}, 0},         {{1, 2, 3, 4}, 0x04030201u}, {{1, 2, 3, 4, 1, 2, 3, 4}, 0},
        {{0xFF}, 0xFFu}, {{1, 0, 0, 0, 2}, 3u},       {{0, 0, 0, 0x80, 0, 0, 0, 0x01}, 0x81000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HiscoreChecksum(static_cast<int>(c.bytes.size()), c.bytes.data()), c.sum);
    // Null data with a positive length, and a negative length, both give 0 instead of reading.
    EXPECT_EQ(HiscoreChecksum(4, nullptr), 0u);
    const uint8_t some[] = {9, 9};
    EXPECT_EQ(HiscoreChecksum(-1, some), 0u);
}

class HiscoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module log path is passed through the environment; TakeModuleLog reads the lines
        // found at that path. The "user" folder is where the score file is placed.
        env.SaveAndSet("TOLVA_TEST_MODULE_LOG", ModuleLogPath());
        std::filesystem::create_directories(env.temp / "user");
    }

    void Start()
    {
        running = std::make_unique<platform_test::PlatformUnderTest>(env);
        // The key is set after the platform starts and before any TBkHiscores is constructed;
        // WithoutAKeyTheFileIsNotRead shows what happens when it is missing.
        SetGlobal("encryptionkey", kKey);
    }

    std::string ScorePath() const { return env.temp / "user/hiscore.dat"; }
    std::string ModuleLogPath() const { return env.temp / "module.log"; }
    std::string LogText() const { return logCapture.Text(); }
    Log TakeModuleLog()
    {
        // The file is removed after reading, so the next call returns only lines written since.
        Log lines = file_test::ReadLines(ModuleLogPath());
        std::filesystem::remove(ModuleLogPath());
        return lines;
    }

    platform_test::PlatformEnvironment env;
    file_test::LogCapture logCapture{env.temp / "logs"};
    std::unique_ptr<platform_test::PlatformUnderTest> running;
};

TEST_F(HiscoresTest, ReadsTheSavedTablesAndUsers)
{
    // Besides valid rows, the file contains a repeated user, an element that is not a row, a table
    // with no rows, a table name used twice, and an unknown top-level element.
    file_test::WriteBytes(
        ScorePath(),
        ScoreFile("<user player=\"p1\" name=\"Ana\" pass=\"x\"/>"
                  "<user player=\"p2\" name=\"Ben\" pass=\"y\"/>"
                  "<user player=\"p1\" name=\"Ana Maria\" pass=\"z\"/>"
                  "<score name=\"fernhollow_gamemode1\">"
                  "<row rank=\"1\" score=\"900\" submit=\"2\" guid=\"g1\" name=\"Ana\" gameData=\"d1\" "
                  "serverData=\"s1\" version=\"1.0\"/>"
                  "<note text=\"skipped\"/>"
                  "<row rank=\"2\" score=\"-5\" submit=\"0\" name=\"Ben\"/>"
                  "</score>"
                  "<score name=\"empty\"><note/></score>"
                  "<score name=\"twice\"><row rank=\"1\" score=\"1\"/></score>"
                  "<score name=\"twice\"><row rank=\"1\" score=\"2\"/><row rank=\"2\" score=\"3\"/></score>"
                  "<other/>"));
    Start();
    TBkHiscores hiscores(true);

    EXPECT_EQ(hiscores.GetUserCount(), 2);
    ASSERT_NE(hiscores.GetUser("p1"), nullptr);
    // For a repeated player id, the later user entry replaces the earlier one.
    EXPECT_STREQ(hiscores.GetUser("p1")->name.CStr(), "Ana Maria");  // the later one
    EXPECT_STREQ(hiscores.GetUser("p1")->pass.CStr(), "z");
    EXPECT_STREQ(hiscores.GetUser("p2")->name.CStr(), "Ben");

    // The table without rows is not kept, leaving two tables; the non-row element in the first
    // table is skipped, so it has two rows.
    EXPECT_EQ(hiscores.GetTableCount(), 2);
    EXPECT_EQ(hiscores.GetTable("empty"), nullptr);
    const HiscoreTable* table = hiscores.GetTable("fernhollow_gamemode1");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount, 2);
    ASSERT_EQ(table->rows.size(), 2u);
    const HiscoreRow& first = table->rows[0];
    EXPECT_EQ(first.rank, 1);
    EXPECT_EQ(first.score, 900);
    // submit="2" counts as submitted, and submit="0" does not.
    EXPECT_TRUE(first.submitted);
    EXPECT_TRUE(first.valid);
    EXPECT_STREQ(first.guid.CStr(), "g1");
    EXPECT_STREQ(first.name.CStr(), "Ana");
    EXPECT_STREQ(first.gameData.CStr(), "d1");
    EXPECT_STREQ(first.serverData.CStr(), "s1");
    EXPECT_STREQ(first.version.CStr(), "1.0");
    EXPECT_EQ(table->rows[1].score, -5);
    EXPECT_FALSE(table->rows[1].submitted);
    EXPECT_TRUE(table->rows[1].valid);
    const HiscoreTable* twice = hiscores.GetTable("twice");
    ASSERT_NE(twice, nullptr);
    ASSERT_EQ(twice->rowCount, 2);
    // For a repeated table name, the later table replaces the earlier one, rows included.
    EXPECT_EQ(twice->rows[0].score, 2);
}

TEST_F(HiscoresTest, BrokenFilesGiveNoTablesAndStayAsTheyAre)
{
    TCipher cipher(kKey);
    const std::string xml = "<score name=\"t\"><row rank=\"1\" score=\"5\"/></score>";
    const std::string good = ScoreFile(xml);
    // A body whose last block deciphers to a pad count larger than the block.
    const std::string badPadBody = Encrypt(cipher, std::string("1234567\xFF") + "tail").substr(0, 8);
    // Padding the XML with kMaxScoreFileSize spaces makes the file larger than the limit while
    // keeping a valid checksum.
    std::string oversized = ScoreFile(xml + std::string(TBkHiscores::kMaxScoreFileSize, ' '));

    struct Case {
        const char* name;
        std::string bytes;
        const char* logLine;  // null: nothing about the scores is logged
    };
    // The cases with a null log line (empty, the trailer alone, short, not XML) are rejected
    // without any "HiScores" message.
    const Case cases[] = {
        {"empty", "", nullptr},
        {"the trailer alone", good.substr(good.size() - 8), nullptr},
        {"short", "abc", nullptr},
        {"another body's checksum", Encrypt(cipher, "<x/>" + std::string(1, '\0')) + good.substr(good.size() - 8),
         "HiScores: Checksum did not match! Ignoring saved score data."},
        {"a trailer cut short", good.substr(0, good.size() - 1),
         "HiScores: Checksum did not match! Ignoring saved score data."},
        {"made with another key", ScoreFile(xml, "anotherKey12"),
         "HiScores: Checksum did not match! Ignoring saved score data."},
        {"oversized", oversized, "HiScores: The score file is too large. Ignoring saved score data."},
        {"undecipherable", WithTrailer(cipher, badPadBody),
         "HiScores: The score data cannot be deciphered. Ignoring saved score data."},
        {"without the zero byte", WithTrailer(cipher, Encrypt(cipher, xml)),
         "HiScores: The score data is incomplete. Ignoring saved score data."},
        {"not XML", ScoreFile("\x01\x02 <<<>>> \"unclosed"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file_test::WriteBytes(ScorePath(), c.bytes);
        logCapture.Clear();
        Start();
        {
            TBkHiscores hiscores(true);
            EXPECT_EQ(hiscores.GetTableCount(), 0);
            EXPECT_EQ(hiscores.GetUserCount(), 0);
            // The same bytes fed from memory must not produce tables either: the call either fails
            // or loads nothing.
            EXPECT_FALSE(hiscores.LoadScoreBytes(c.bytes.data(), c.bytes.size()) && hiscores.GetTableCount() > 0);
        }
        const std::string log = LogText();
        if (c.logLine)
            EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("HiScores"), std::string::npos) << log;
        EXPECT_TRUE(file_test::ReadBytes(ScorePath()) == c.bytes);  // never written
        // The platform is torn down so the next case starts from a fresh one.
        running.reset();
    }

    // The good file reads, from the file and from memory.
    file_test::WriteBytes(ScorePath(), good);
    Start();
    TBkHiscores hiscores(true);
    EXPECT_EQ(hiscores.GetTableCount(), 1);
    // Loading the same file again from memory succeeds and still leaves one table, not two.
    EXPECT_TRUE(hiscores.LoadScoreBytes(good.data(), good.size()));
    EXPECT_EQ(hiscores.GetTableCount(), 1);
    EXPECT_EQ(LogText().find("HiScores"), std::string::npos);
}

TEST_F(HiscoresTest, WithoutAKeyTheFileIsNotRead)
{
    file_test::WriteBytes(ScorePath(), ScoreFile("<score name=\"t\"><row rank=\"1\"/></score>"));
    // The platform is created without Start, so "encryptionkey" is never set and the constructor
    // logs an error instead of reading the file.
    running = std::make_unique<platform_test::PlatformUnderTest>(env);
    TBkHiscores hiscores(true);
    EXPECT_EQ(hiscores.GetTableCount(), 0);
    EXPECT_NE(LogText().find("ERROR: No encryption key set before TBkHiscores construction!"), std::string::npos);
}

TEST_F(HiscoresTest, SettingsAndProperties)
{
    Start();
    SetGlobal("gamename", "Tolva");
    SetGlobal("version", "1.2.3.4");
    {
        // Defaults: no hiscore.xml, no hiscoreserver.txt.
        TBkHiscores hiscores(true);
        EXPECT_STREQ(hiscores.GetGameName().CStr(), "Tolva");
        EXPECT_STREQ(hiscores.GetVersion().CStr(), "1.2.3.4");
        EXPECT_STREQ(hiscores.GetLanguage().CStr(), "en");
        EXPECT_FALSE(hiscores.IsLanguageFixed());
        EXPECT_STREQ(hiscores.GetServerAddress().CStr(), TBkHiscores::kDefaultServerAddress);
        // The default address must end in "/go/hiscore", which is 11 characters long.
        EXPECT_EQ(std::string(TBkHiscores::kDefaultServerAddress).find("/go/hiscore"),
                  std::string(TBkHiscores::kDefaultServerAddress).size() - 11);
        EXPECT_STREQ(hiscores.GetDefaultError().CStr(), "");
        EXPECT_EQ(hiscores.GetServerHandle(), 0u);

        hiscores.SetProperty(TBkHiscores::kPropertyLanguage, "es");
        hiscores.SetProperty(TBkHiscores::kPropertyPlayer, "p7");
        hiscores.SetProperty(TBkHiscores::kPropertyGameMode, "fernhollow_gamemode2");
        // Property numbers 3 and -1 are outside the known properties and change nothing.
        hiscores.SetProperty(3, "ignored");
        hiscores.SetProperty(-1, "ignored");
        EXPECT_STREQ(hiscores.GetLanguage().CStr(), "es");
        EXPECT_STREQ(hiscores.GetPlayer().CStr(), "p7");
        EXPECT_STREQ(hiscores.GetGameMode().CStr(), "fernhollow_gamemode2");
    }

    // hiscore.xml beside the program fixes the language; the first line of
    // hiscoreserver.txt in the working folder is the server address.
    SetGlobal("bkgamehandle", "fern");
    // A language given in hiscore.xml makes the language fixed, and its defaulterror text becomes
    // the default error.
    file_test::WriteBytes(env.temp / "prog/hiscore.xml",
                          "<hiscore><language>de</language><defaulterror>No scores</defaulterror></hiscore>");
    file_test::WriteBytes(env.temp / "prog/hiscoreserver.txt", "http://scores.example.invalid/x\r\nsecond\n");
    TBkHiscores hiscores(true);
    // When "bkgamehandle" is set, it is used as the game name instead of "gamename".
    EXPECT_STREQ(hiscores.GetGameName().CStr(), "fern");
    EXPECT_STREQ(hiscores.GetLanguage().CStr(), "de");
    EXPECT_TRUE(hiscores.IsLanguageFixed());
    EXPECT_STREQ(hiscores.GetDefaultError().CStr(), "No scores");
    // Only the first line is used, and its "\r\n" ending comes back as a single "\n".
    EXPECT_STREQ(hiscores.GetServerAddress().CStr(), "http://scores.example.invalid/x\n");
    hiscores.SetProperty(TBkHiscores::kPropertyLanguage, "es");
    // A fixed language ignores later attempts to set it.
    EXPECT_STREQ(hiscores.GetLanguage().CStr(), "de");

    // A first line longer than 511 characters is cut there.
    file_test::WriteBytes(env.temp / "prog/hiscoreserver.txt", std::string(600, 'h'));
    TBkHiscores longLine(true);
    // A 600-character first line is cut to 511 characters.
    EXPECT_EQ(longLine.GetServerAddress().Length(), 511);
}

TEST_F(HiscoresTest, TheLocalServerHearsOfTheGame)
{
    struct Case {
        const char* name;
        const char* module;      // null: none in the program folder
        const char* gameHandle;  // "bkgamehandle"
        int modeNames;           // "bkgamemodename1" .. N set
        // This is the handle the stub modules return; it appears in their log in hex as "5e7".
        uint32_t handle;
        Log started;
        Log stopped;
    };
    // A set game handle with mode names gives "set info"; with no game handle, the server is told
    // to load definitions instead. A minimal stub shows neither call, and a module without the
    // create export is unloaded at once with handle 0.
    const Case cases[] = {
        {"two mode names reach the server",
         "hiscore_server_stub",
         "fern",
         2,
         0x5E7,
         {"loaded", "create", "set info 5e7 game=fern key=hsKeyForTests mode=easy1 mode=easy2"},
         {"free 5e7", "unloaded"}},
        {"no game handle: the server reads its definitions",
         "hiscore_server_stub",
         "",
         2,
         0x5E7,
         {"loaded", "create", "load definitions 5e7"},
         {"free 5e7", "unloaded"}},
        {"a game handle without mode names",
         "hiscore_server_stub",
         "fern",
         0,
         0x5E7,
         {"loaded", "create"},
         {"free 5e7", "unloaded"}},
        {"a server without the optional exports",
         "hiscore_server_stub_minimal",
         "fern",
         1,
         0x5E7,
         {"loaded", "create"},
         {"free 5e7", "unloaded"}},
        {"the optional exports missing, no game handle",
         "hiscore_server_stub_minimal",
         "",
         0,
         0x5E7,
         {"loaded", "create"},
         {"free 5e7", "unloaded"}},
        {"a module without the create export is no server",
         "hiscore_server_stub_without_create",
         "fern",
         1,
         0,
         {"loaded", "unloaded"},
         {}},
        {"no module", nullptr, "fern", 1, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        SetGlobal("bkgamehandle", c.gameHandle);
        for (int i = 1; i <= c.modeNames; ++i)
            SetGlobal(TSharedString::Format("bkgamemodename%d", i), TSharedString::Format("easy%d", i));
        // Mode names are read from 1 up to the first one missing, so number 4 is never read after
        // the gap.
        SetGlobal("bkgamemodename4", "after a gap: not read");
        const std::string installed = env.temp / "prog/bkservlet_stub.so";
        // The installed copy is removed first, so a case without a module leaves none behind from
        // the previous case.
        std::filesystem::remove(installed);
        if (c.module)
            std::filesystem::copy_file(std::string(TOLVA_TEST_MODULE_DIR) + "/" + c.module + ".so", installed);
        {
            TBkHiscores hiscores(true);
            EXPECT_EQ(hiscores.GetServerHandle(), c.handle);
            // Creation logs the load and setup; destroying the object at the end of this scope
            // frees the handle and unloads the module.
            EXPECT_EQ(TakeModuleLog(), c.started);
        }
        EXPECT_EQ(TakeModuleLog(), c.stopped);
        running.reset();
    }
}

TEST_F(HiscoresTest, TheServerModuleComesFromTheProgramFolderOnly)
{
    Start();
    SetGlobal("bkgamehandle", "");
    // Beside the data and in the working folder, but not in the program's folder.
    const std::string stub = std::string(TOLVA_TEST_MODULE_DIR) + "/hiscore_server_stub.so";
    std::filesystem::copy_file(stub, env.temp / "user/bkservlet_stub.so");
    std::filesystem::create_directories(env.temp / "work");
    std::filesystem::copy_file(stub, env.temp / "work/bkservlet_stub.so");
    // The working folder now holds a copy of the stub. Together with the copy in "user", these are
    // the only copies, and neither is in the program folder.
    ASSERT_EQ(chdir((env.temp / "work").c_str()), 0);
    {
        TBkHiscores hiscores(true);
        EXPECT_EQ(hiscores.GetServerHandle(), 0u);
    }
    // An empty module log means neither copy was ever loaded.
    EXPECT_TRUE(TakeModuleLog().empty());
}

}  // namespace
