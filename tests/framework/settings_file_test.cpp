/*
 * Tests reading the XML settings file and loading it into the global settings. ReadSettingsFile
 * returns the root's child elements as name/value pairs in document order, and LoadSettingsFile
 * applies them so that GetConfig can read them. SetUp makes a fresh temporary directory with an
 * assets folder and sets it as the working directory, which the "::assets/" path resolves against.
 * TearDown resets the file system, clears the globals and deletes the directory, so no test sees
 * another's file or values.
 */
#include "framework/settings_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "framework/file_system.h"
#include "framework/settings.h"

namespace {

namespace fs = std::filesystem;

std::string Str(const TSharedString& s)
{
    return std::string(s.CStr(), static_cast<size_t>(s.Length()));
}

class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string dir = (fs::temp_directory_path() / "tolva-settings-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is
        // passed and then kept as the directory; a null result fails the setup.
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        m_dir = dir;
        fs::create_directories(m_dir / "assets");
        SetWorkingDirectory(m_dir.string());
    }

    void TearDown() override
    {
        ResetFileSystem();
        ClearFrameworkGlobals();
        fs::remove_all(m_dir);
    }

    void Write(const std::string& text)
    {
        std::ofstream out(m_dir / "assets" / "settings.xml", std::ios::binary | std::ios::trunc);
        out << text;
    }

    fs::path m_dir;
};

TEST_F(SettingsFileTest, ChildrenOfTheSettingsRootInDocumentOrder)
{
    Write("<?xml version=\"1.0\"?>\r\n<!-- defaults -->\r\n<settings>\r\n"
          "  <publisher>Helmstrand</publisher>\r\n  <gamename>  Tolva   Deluxe </gamename>\r\n"
          "  <vsync>1</vsync>\r\n  <empty/>\r\n  <vsync>0</vsync>\r\n</settings>\r\n");
    const auto pairs = ReadSettingsFile("::assets/settings.xml");
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(Str(pairs[0].first), "publisher");
    // Leading and trailing spaces are dropped and the inner run of spaces becomes one, so "  Tolva
    // Deluxe " reads as "Tolva Deluxe".
    EXPECT_EQ(Str(pairs[1].second), "Tolva Deluxe");
    EXPECT_EQ(Str(pairs[3].first), "empty");
    EXPECT_EQ(Str(pairs[3].second), "");

    LoadSettingsFile();
    EXPECT_EQ(Str(GetConfig("publisher")), "Helmstrand");
    EXPECT_EQ(Str(GetConfig("gamename")), "Tolva Deluxe");
    EXPECT_EQ(Str(GetConfig("vsync")), "0") << "the later element wins";
}

TEST_F(SettingsFileTest, MissingFileOrOtherRootSetsNothing)
{
    // Without a file, reading gives no pairs rather than failing; a root other than <settings>
    // then loads nothing either.
    EXPECT_TRUE(ReadSettingsFile("::assets/settings.xml").empty());
    Write("<config><publisher>x</publisher></config>");
    LoadSettingsFile();
    EXPECT_EQ(Str(GetConfig("publisher", "none")), "none");
}

}  // namespace
