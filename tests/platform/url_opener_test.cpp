/*
 * Tests which addresses the platform will open and how they are handed on. IsOpenableUrl takes web
 * and mail addresses and file URLs that name an existing web page. FileUrlFromPath builds those
 * file URLs from absolute paths. OpenUrl runs a given program, here a script that records its
 * arguments into a file that the fixture polls for.
 */
#include "platform/url_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "tests/framework/file_test_support.h"

namespace {

TEST(UrlOpenerTest, OnlyWebAndMailAddresses)
{
    struct Case {
        std::string url;
        bool openable;
    };
    // The scheme check ignores case. Control characters, an embedded NUL, a 5020-character address
    // and anything starting with a dash are refused.
    const Case cases[] = {
        {"http://example.org/", true},
        {"https://example.org/a?b=c&d=e", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"-e http://x", false},
        {"", false},
        {"http", false},
        {"https://example.org/\nsecond line", false},
        {std::string("https://example.org/\0x", 21), false},
        {"https://example.org/" + std::string(5000, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsOpenableUrl(c.url), c.openable) << c.url;
}

// Local pages: only existing web pages, by an absolute path, percent-encoded
// as FileUrlFromPath writes it.
TEST(UrlOpenerTest, LocalPagesThatExist)
{
    file_test::TempFolder temp;
    file_test::WriteBytes(temp / "guide/index.html", "<p>guide</p>");
    file_test::WriteBytes(temp / "guide/UPPER.HTM", "<p>guide</p>");
    // The folder name holds a space, %, # and ? plus non-ASCII bytes, so FileUrlFromPath has
    // characters to escape.
    file_test::WriteBytes(temp / "a b%#?\xC3\xB1/p\xC3\xA1gina.html", "<p>guide</p>");
    file_test::WriteBytes(temp / "guide/run.sh", "#!/bin/sh\n");
    file_test::WriteBytes(temp / "guide/launcher.desktop", "[Desktop Entry]\n");
    // Writing a file inside makes folder.html a directory: its name ends in .html, but it is not a
    // regular file.
    file_test::WriteBytes(temp / "folder.html/inside.txt", "x");
    mkfifo((temp / "pipe.html").c_str(), 0600);
    const std::string page = platform::FileUrlFromPath(temp / "guide/index.html");
    ASSERT_EQ(page, "file://" + (temp / "guide/index.html"));

    struct Case {
        std::string url;
        bool openable;
    };
    // Accepted: an upper-case scheme or extension, any byte percent-escaped, and .. segments.
    // Refused: a fragment, a query, a host, a missing //, malformed escapes or an escaped NUL,
    // non-page files, directories, pipes, missing files and a trailing newline.
    const Case cases[] = {
        {page, true},
        {"FILE://" + page.substr(7), true},
        {platform::FileUrlFromPath(temp / "guide/UPPER.HTM"), true},
        {platform::FileUrlFromPath(temp / "a b%#?\xC3\xB1/p\xC3\xA1gina.html"), true},
        {"file://" + temp.Path() + "/guide/%69ndex.html", true},  // any byte may be escaped
        {"file://" + (temp / "guide/../guide/index.html"), true},
        {page + "#top", false},
        {page + "?x=1", false},
        {"file://localhost" + temp.Path() + "/guide/index.html", false},
        {"file:" + (temp / "guide/index.html"), false},
        {"file://" + temp.Path() + "/guide/index%2", false},
        {"file://" + temp.Path() + "/guide/index.html%00", false},
        {"file://" + temp.Path() + "/guide/%zzindex.html", false},
        {platform::FileUrlFromPath(temp / "guide/missing.html"), false},
        {platform::FileUrlFromPath(temp / "guide/run.sh"), false},
        {platform::FileUrlFromPath(temp / "guide/launcher.desktop"), false},
        {platform::FileUrlFromPath(temp / "folder.html"), false},
        {platform::FileUrlFromPath(temp / "pipe.html"), false},
        {"file:///etc/passwd", false},
        {"file://" + temp.Path() + "/guide/index.html\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsOpenableUrl(c.url), c.openable) << c.url;

    // Spaces, non-ASCII bytes and % become upper-case hex escapes, and slashes stay as they are; a
    // relative or empty path yields an empty string.
    EXPECT_EQ(platform::FileUrlFromPath("/a b/\xC3\xB1%.html"), "file:///a%20b/%C3%B1%25.html");
    EXPECT_EQ(platform::FileUrlFromPath("guide/index.html"), "") << "not absolute";
    EXPECT_EQ(platform::FileUrlFromPath(""), "");
}

class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writes its argument count and each argument on a line of its own.
        program = temp / "opener";
        // The script writes args.tmp and then renames it to args, so WaitForArguments never reads
        // a file that is only half written.
        file_test::WriteBytes(program, "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" +
                                           (temp / "args.tmp") + "\"\nmv \"" + (temp / "args.tmp") + "\" \"" +
                                           (temp / "args") + "\"\n");
        // The script must be executable for OpenUrl to run it.
        chmod(program.c_str(), 0755);
    }

    std::string WaitForArguments()
    {
        // Returning from OpenUrl does not mean the program has finished writing, so this polls for
        // about 3 seconds, 300 times at 10 ms.
        for (int i = 0; i < 300; ++i) {
            if (file_test::Exists(temp / "args"))
                return file_test::ReadBytes(temp / "args");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // This text never equals an expected argument list, so the comparison fails with a
        // readable message.
        return "(the program did not run)";
    }

    file_test::TempFolder temp;
    std::string program;
};

TEST_F(FakeOpener, TheAddressIsOneArgumentAndNoShellSeesIt)
{
    // The address holds spaces, quotes and command substitutions. Any shell parsing it would split
    // it or create pwned; the expected output is one argument, exactly as given.
    const std::string url = "https://example.org/a b?x=$(touch " + (temp / "pwned") + ")&y=`id`;z='q\"";
    ASSERT_EQ(platform::OpenUrl(url, program), 0);
    EXPECT_EQ(WaitForArguments(), "1\n" + url + "\n");
    EXPECT_FALSE(file_test::Exists(temp / "pwned"));
}

TEST_F(FakeOpener, ALocalPageIsHandedOnByItsAddress)
{
    file_test::WriteBytes(temp / "page one.html", "<p>one</p>");
    const std::string url = platform::FileUrlFromPath(temp / "page one.html");
    ASSERT_EQ(platform::OpenUrl(url, program), 0);
    EXPECT_EQ(WaitForArguments(), "1\n" + url + "\n");
}

TEST_F(FakeOpener, RefusedAddressesAndMissingPrograms)
{
    EXPECT_EQ(platform::OpenUrl("file:///etc/passwd", program), EINVAL);
    EXPECT_EQ(platform::OpenUrl("-x", program), EINVAL);
    // Gives a program that was wrongly launched time to write its file before the check that it
    // never ran.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(file_test::Exists(temp / "args"));
    EXPECT_NE(platform::OpenUrl("https://example.org/", temp / "no-such-program"), 0);
}

}  // namespace
