#include "framework/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/settings.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct CommandLineCase {
    std::string line;
    Pairs options = {};                 // "options=" pairs in order
    const char* cheat = nullptr;        // "--cheat" code; null: no switch
    const char* folder = nullptr;       // "-wd=" folder; null: no switch
    const char* host = nullptr;         // "-host=" program; null: no switch
    long long parentWindow = -1;        // "-wnd=" handle; -1: no switch
    bool multiple = false;
    bool msn = false;
    bool zylom = false;
    bool portalPage = false;
    bool axTest = false;
};

const CommandLineCase kCases[] = {
    {.line = ""},
    {.line = "some unknown -words here"},
    // Switches are found anywhere, inside other words too.
    {.line = "--multiple", .multiple = true},
    {.line = "x--multipleyz", .multiple = true},
    {.line = "-msn -zylom --axtest -pq=1", .msn = true, .zylom = true, .portalPage = true, .axTest = true},
    {.line = "-pq=", .portalPage = true},
    // "-wnd=" and its hexadecimal handle.
    {.line = "-wnd=1A2b", .parentWindow = 0x1A2B},
    {.line = "-wnd=0x00ff -msn", .parentWindow = 0xFF, .msn = true},
    {.line = "-wnd=0", .parentWindow = 0},
    {.line = "-wnd=zz", .parentWindow = 0},
    {.line = "-wnd=", .parentWindow = 0},
    {.line = "-wnd=123456789ABC", .parentWindow = 0xFFFFFFFF},
    // "--cheat": one separator of any kind, then up to the next blank.
    {.line = "--cheat ABC123 --multiple", .cheat = "ABC123", .multiple = true},
    {.line = "--cheat=Q+/x==", .cheat = "Q+/x=="},
    {.line = "--cheatXCODE", .cheat = "CODE"},
    {.line = "--cheat=", .cheat = ""},
    {.line = "-x --cheat", .cheat = ""},  // at the very end: nothing read past the text
    // "-wd=": quoted, or up to the next blank.
    {.line = "-wd=\"C:\\My Folder\" -x", .folder = "C:\\My Folder"},
    {.line = "-wd=C:\\Data -x", .folder = "C:\\Data"},
    {.line = "-wd=\"/srv/open ended", .folder = "/srv/open ended"},
    {.line = "-wd=/tmp", .folder = "/tmp"},
    {.line = "-wd=", .folder = ""},
    // "-host=": the first word without blanks, at most 259 characters.
    {.line = "-host=  opener --x", .host = "opener"},
    // "options=".
    {.line = "options=a=1&b=2", .options = {{"a", "1"}, {"b", "2"}}},
    {.line = "options=a=1 b=2", .options = {{"a", "1"}, {"b", "2"}}},
    {.line = "options=a=1&b", .options = {{"a", "1"}}},
    {.line = "options= a=1"},
    {.line = "options="},
    {.line = "options=a=1&&b=2", .options = {{"a", "1"}, {"&b", "2"}}},
    {.line = "options=a=1 b=2&c=3", .options = {{"a", "1 b=2"}, {"c", "3"}}},
    {.line = "options=x=&y=5", .options = {{"x", ""}, {"y", "5"}}},
    {.line = "options==5", .options = {{"", "5"}}},
    {.line = "options=a=1&a=2", .options = {{"a", "1"}, {"a", "2"}}},
    {.line = "options=a=1  b=2", .options = {{"a", "1"}}},  // the piece after the blank begins with a blank
    // Everything together; pairs after a blank are read too, switches included.
    {.line = "--multiple --cheat=Q0d options=k=v -wd=/srv/app",
     .options = {{"k", "v"}, {"-wd", "/srv/app"}},
     .cheat = "Q0d",
     .folder = "/srv/app",
     .multiple = true},
};

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { ClearFrameworkGlobals(); }
    void TearDown() override { ClearFrameworkGlobals(); }
};

TEST_F(CommandLineTest, TableOfLines)
{
    for (const CommandLineCase& c : kCases) {
        SCOPED_TRACE("command line: " + c.line);
        ClearFrameworkGlobals();
        const TCommandLineSwitches s = ParseCommandLine(c.line.c_str());

        EXPECT_EQ(s.hasParentWindow, c.parentWindow >= 0);
        if (c.parentWindow >= 0) {
            EXPECT_EQ(s.parentWindow, static_cast<uint32_t>(c.parentWindow));
        }
        EXPECT_EQ(s.multiple, c.multiple);
        EXPECT_EQ(s.skipSingleInstance, c.multiple || c.parentWindow >= 0);
        EXPECT_EQ(s.msn, c.msn);
        EXPECT_EQ(s.zylom, c.zylom);
        EXPECT_EQ(s.portalPage, c.portalPage);
        EXPECT_EQ(s.axTest, c.axTest);

        EXPECT_EQ(s.hasCheat, c.cheat != nullptr);
        EXPECT_EQ(s.cheatCode, c.cheat ? c.cheat : "");
        EXPECT_EQ(s.hasWorkingFolder, c.folder != nullptr);
        EXPECT_EQ(s.workingFolder, c.folder ? c.folder : "");
        if (c.host) {
            EXPECT_TRUE(s.hasHostProgram);
            EXPECT_EQ(s.hostProgram, c.host);
        }

        Pairs options;
        for (const TSettingPair& pair : s.options) {
            options.emplace_back(pair.first.CStr(), pair.second.CStr());
        }
        EXPECT_EQ(options, c.options);

        // Applied, the pairs become framework settings (the last of a key
        // wins) and the cheat code becomes "cheatcode".
        ApplyCommandLineSettings(s);
        std::map<std::string, std::string> expected;
        for (const auto& [key, value] : c.options) {
            expected[key] = value;
        }
        for (const auto& [key, value] : expected) {
            EXPECT_EQ(GetConfig(key.c_str(), "<unset>"), value.c_str()) << "key " << key;
        }
        EXPECT_EQ(GetConfig("cheatcode", "<unset>"), c.cheat ? c.cheat : "<unset>");
    }
}

TEST_F(CommandLineTest, HostProgramIsCutAt259Characters)
{
    const std::string line = "-host=" + std::string(300, 'h') + " rest";
    const TSharedString host = ReadHostProgram(line.c_str());
    EXPECT_EQ(host.Length(), 259);
    EXPECT_EQ(ReadHostProgram("nothing here"), "");
}

TEST_F(CommandLineTest, NullCommandLineHasNoSwitches)
{
    const TCommandLineSwitches s = ParseCommandLine(nullptr);
    EXPECT_FALSE(s.hasParentWindow || s.multiple || s.hasCheat || s.hasWorkingFolder || s.hasHostProgram);
    EXPECT_TRUE(s.options.empty());
}

TEST_F(CommandLineTest, OptionsOverrideEarlierSettingsAndReachTheDisplay)
{
    // The settings file was applied before the command line; "options=" wins.
    ApplySettings({{"mode", "file"}, {"vsync", "0"}});
    std::vector<bool> vsync;
    SetVSyncHandler([&](bool on) { vsync.push_back(on); });
    ApplyCommandLineSettings(ParseCommandLine("game.exe options=mode=cmd&vsync=1"));
    SetVSyncHandler(nullptr);

    EXPECT_EQ(GetConfig("mode", ""), "cmd");
    EXPECT_TRUE(IsEnabled("vsync"));
    EXPECT_EQ(vsync, std::vector<bool>{true});
}

}  // namespace
