/*
 * Tests the global settings map: values are written with SetGlobal or ApplySettings and read with
 * GetConfig or IsEnabled. Some keys act on write: "legacylinewrap" switches on a flag, "vsync"
 * reaches a registered handler, and "encryptionkey", "computerid" and "cheatcode" together decide
 * "cheatmode". The fixture clears the map before and after each test and removes the vsync
 * handler, so every test starts from an empty map with no handler.
 */
#include "framework/settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/cipher.h"
#include "framework/command_line.h"
#include "framework/machine_id.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearFrameworkGlobals(); }
    void TearDown() override
    {
        // The handler goes first, so a later test's "vsync" write cannot reach a lambda that
        // captured this test's locals by reference.
        SetVSyncHandler(nullptr);
        ClearFrameworkGlobals();
    }
};

TEST_F(SettingsTest, GetConfigAndIsEnabled)
{
    // A key never set reads as the default, and reading does not add it.
    EXPECT_EQ(GetConfig("missing", "fallback"), "fallback");
    EXPECT_TRUE(FrameworkGlobals().empty());
    EXPECT_FALSE(IsEnabled("missing"));
    EXPECT_TRUE(FrameworkGlobals().empty());

    // An empty value is a value: not replaced by the default.
    SetGlobal("blank", "");
    // An empty string is returned as stored, not swapped for the fallback.
    EXPECT_EQ(GetConfig("blank", "fallback"), "");

    // Keys are case-sensitive; a later write replaces the value.
    SetGlobal("Key", "upper");
    SetGlobal("key", "lower");
    SetGlobal("key", "again");
    EXPECT_EQ(GetConfig("Key", ""), "upper");
    EXPECT_EQ(GetConfig("key", ""), "again");

    // IsEnabled is atoi of the value, not 0.
    const struct {
        const char* value;
        bool enabled;
    } cases[] = {
        {"1", true},    {"2", true},     {"-1", true},  {"12abc", true}, {" 3", true},
        {"", false},    {"0", false},    {"yes", false}, {"true", false}, {"00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SetGlobal("flag", c.value);
        EXPECT_EQ(IsEnabled("flag"), c.enabled);
    }
}

TEST_F(SettingsTest, ClearEmptiesTheMap)
{
    SetGlobal("a", "1");
    ClearFrameworkGlobals();
    EXPECT_EQ(GetConfig("a", "gone"), "gone");
}

TEST_F(SettingsTest, LegacyLineWrapIsSwitchedOnByAnyValueAndStaysOn)
{
    // The only test in this program that writes "legacylinewrap".
    EXPECT_FALSE(IsLegacyLineWrap());
    // Even "0" switches it on, and clearing the map leaves it on, so the flag is kept outside the
    // map.
    SetGlobal("legacylinewrap", "0");
    EXPECT_TRUE(IsLegacyLineWrap());
    ClearFrameworkGlobals();
    EXPECT_TRUE(IsLegacyLineWrap());
}

TEST_F(SettingsTest, VSyncReachesTheDisplayOnlyOnceItIsThere)
{
    // Before the display registers, "vsync" is only stored.
    SetGlobal("vsync", "1");
    EXPECT_EQ(GetConfig("vsync", ""), "1");

    std::vector<bool> calls;
    SetVSyncHandler([&](bool on) { calls.push_back(on); });
    // Each "vsync" write after registration calls the handler once with whether the value reads as
    // on: "1" gives true, while "0" and "yes" give false; writing "other" makes no call.
    SetGlobal("vsync", "1");
    SetGlobal("vsync", "0");
    SetGlobal("vsync", "yes");
    SetGlobal("other", "1");
    EXPECT_EQ(calls, (std::vector<bool>{true, false, false}));

    SetVSyncHandler(nullptr);
    // Once the handler is removed, writes are only stored again, so the count stays at three.
    SetGlobal("vsync", "1");
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(SettingsTest, SettingsFileValuesApplyInDocumentOrder)
{
    // Duplicate keys are applied in list order, so the later "gamename" wins; an empty list
    // changes nothing and the map keeps its two keys.
    ApplySettings({{"gamename", "First"}, {"volume", "3"}, {"gamename", "Second"}});
    EXPECT_EQ(GetConfig("gamename", ""), "Second");
    EXPECT_EQ(GetConfig("volume", ""), "3");
    ApplySettings({});
    EXPECT_EQ(FrameworkGlobals().size(), 2u);
}

// The cheat code is this machine's identifier enciphered with the program's
// key, in base64.
class CheatModeTest : public SettingsTest {
protected:
    // Each test starts with this machine's id under "computerid" and the code the right key gives,
    // so tests only vary the key and the code.
    void SetUp() override
    {
        SettingsTest::SetUp();
        computerId = GetMachineId();
        SetGlobal("computerid", computerId);
        TCipher cipher(kKey);
        goodCode = cipher.EncryptString(computerId);
    }

    static constexpr const char* kKey = "Zq81mNc0Xy4P";
    TSharedString computerId;
    TSharedString goodCode;
};

TEST_F(CheatModeTest, CodeBeforeKeyWaitsForTheKey)
{
    SetGlobal("cheatcode", goodCode);
    EXPECT_EQ(GetConfig("cheatmode", "unset"), "unset");
    // The test read the absent key and so created it empty.
    EXPECT_EQ(GetConfig("encryptionkey", "default"), "");

    // Writing the key checks the code already stored, so "cheatmode" appears without writing the
    // code again.
    SetGlobal("encryptionkey", kKey);
    EXPECT_EQ(GetConfig("cheatmode", ""), "1");
    EXPECT_TRUE(IsEnabled("cheatmode"));
}

TEST_F(CheatModeTest, FromTheCommandLine)
{
    // Both the space-separated and the = form of --cheat are read; a code made with another key or
    // text that isn't a code gives "0", and a bare flag sets nothing.
    const struct {
        TSharedString line;
        const char* mode;
    } cases[] = {
        {"--cheat " + goodCode + " --multiple", "1"},
        {"--cheat=" + goodCode, "1"},
        {"--cheat " + TCipher("OtherKey0000").EncryptString(computerId), "0"},
        {TSharedString("--cheat garbage!"), "0"},
        {TSharedString("--cheat"), "unset"},  // empty code: the test does not run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.CStr());
        // The map is cleared and refilled for each line, so a mode set by an earlier line cannot
        // carry over.
        ClearFrameworkGlobals();
        SetGlobal("computerid", computerId);
        SetGlobal("encryptionkey", kKey);
        ApplyCommandLineSettings(ParseCommandLine(c.line.CStr()));
        EXPECT_EQ(GetConfig("cheatmode", "unset"), c.mode);
    }
}

TEST_F(CheatModeTest, AnEmptyKeyOrCodeLeavesTheModeAlone)
{
    SetGlobal("encryptionkey", kKey);
    SetGlobal("cheatcode", goodCode);
    ASSERT_EQ(GetConfig("cheatmode", ""), "1");
    // An empty code leaves the earlier "1" in place; a code that doesn't match sets "0", and
    // emptying the key afterwards leaves that "0".
    SetGlobal("cheatcode", "");
    EXPECT_EQ(GetConfig("cheatmode", ""), "1");
    SetGlobal("cheatcode", "AAAAAAAAAAAA");
    EXPECT_EQ(GetConfig("cheatmode", ""), "0");
    SetGlobal("encryptionkey", "");
    EXPECT_EQ(GetConfig("cheatmode", ""), "0");
}

TEST_F(CheatModeTest, AnotherMachineIdIsRejected)
{
    SetGlobal("encryptionkey", kKey);
    SetGlobal("computerid", "@B@C@D@E@F@G@H@I");
    SetGlobal("cheatcode", goodCode);
    // The expected mode depends on whether this machine's own id equals the fake one, so the test
    // holds on any machine.
    EXPECT_EQ(GetConfig("cheatmode", ""), computerId == "@B@C@D@E@F@G@H@I" ? "1" : "0");
}

}  // namespace
