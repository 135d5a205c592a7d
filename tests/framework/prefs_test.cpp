/*
 * Exercises the TPrefs store: the chunked file it saves, how it reads partial or damaged files,
 * how it keeps an unreadable file aside before replacing it, how it handles failed and interrupted
 * saves, how it picks the install key, and how it reads the older enciphered XML form. Each chunk
 * is a 4-byte tag and a little-endian 32-bit length, followed by the payload. IKEY chunks hold
 * install keys, USER chunks hold slots, and KVPR chunks hold enciphered key/value pairs. The
 * helpers at the top build expected bytes without using TPrefs, so tests compare files against
 * hand-built chunks. The fixture gives each test a fresh temporary folder and fresh key globals,
 * and TearDown resets every global it or a test touched. Single file operations are made to fail
 * through platform::ReplaceFileOperations and are restored within the same test.
 */
#include "framework/prefs.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cipher.h"
#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "platform/atomic_write.h"

namespace {

namespace fs = std::filesystem;

// Key text that the fixture sets as the "encryptionkey" global. Encipher uses it by default, so
// hand-built payloads match what the store writes.
const char* const kKeyText = "qwmtzvkrLPDN";

// Copies by Length rather than up to the first zero, so values with embedded zero bytes compare
// whole.
std::string Str(const TSharedString& s)
{
    return std::string(s.CStr(), static_cast<size_t>(s.Length()));
}

// Little-endian 32-bit form used for every chunk length: Le32(24) is "\x18\0\0\0".
std::string Le32(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// Two-byte little-endian form used for slot numbers and key lengths; bits above 16 are dropped.
std::string Le16(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// The first Encrypt call, with no output buffer, gives the size to allocate. The second call fills
// that buffer and must return 0.
std::string Encipher(const std::string& plain, const char* keyText = kKeyText)
{
    TCipher cipher(keyText);
    int size = cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), nullptr, 0, false);
    std::string out(static_cast<size_t>(size), '\0');
    EXPECT_EQ(cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), out.data(), size, false), 0);
    return out;
}

// One chunk with its payload as given.
std::string RawChunk(const char* tag, const std::string& payload)
{
    // The tag must have at least four characters, since exactly four are copied.
    return std::string(tag, 4) + Le32(static_cast<uint32_t>(payload.size())) + payload;
}

// The install key is enciphered together with its terminating zero.
std::string Install(const std::string& key)
{
    return RawChunk("IKEY", Encipher(key + '\0'));
}

// The slot in the file is the user index plus one: User(0) opens the global (-1) values and
// User(1) opens user 0, as ChunkLayoutByteForByte shows.
std::string User(int slot)
{
    return RawChunk("USER", Le16(static_cast<uint32_t>(slot)));
}

// Layout is Le16 of the key length counting its zero, then the key, the zero and the raw value.
// For example, "curuser" with "0\0" is 2 + 8 + 2 = 12 bytes.
std::string KeyValuePlain(const std::string& key, const std::string& value)
{
    return Le16(static_cast<uint32_t>(key.size() + 1)) + key + '\0' + value;
}

std::string Value(const std::string& key, const std::string& value)
{
    return RawChunk("KVPR", Encipher(KeyValuePlain(key, value)));
}

// Text values carry their zero, as SetString and SetInt store them, so Value("a", Text("1"))
// matches a stored string "1".
std::string Text(const std::string& text)
{
    return text + '\0';
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The checksum of the older form, written out independently: XOR of the
// sign-extended bytes shifted by 0, 8, 16, 24, 0, ... bits.
int32_t OlderChecksum(const std::string& text)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte such as 0xe9 at index 1 is taken as -23, i.e. 0xffffffe9. Shifted by 8 it gives
        // 0xffffe900, so high bytes also flip upper bits. Index 4 shifts by 0 again.
        int32_t b = static_cast<signed char>(text[i]);
        sum ^= static_cast<uint32_t>(b) << (8 * (i % 4));
    }
    return static_cast<int32_t>(sum);
}

class PrefsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, hence the writable string buffer.
        std::string dir = (fs::temp_directory_path() / "tolva-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        m_dir = dir;
        fs::create_directories(m_dir / "user");
        // All three roots are the same folder, so "user:" paths such as "user:prefs.dat" resolve
        // to m_dir/user.
        SetRootDirectories((m_dir / "user").string(), (m_dir / "user").string(), (m_dir / "user").string());
        SetGlobal("encryptionkey", kKeyText);
        // The default install key is mixed case; ChunkLayoutByteForByte checks that the store
        // lower-cases it.
        SetGlobal("installkey", "C:/Program Files/Tolva");
    }

    void TearDown() override
    {
        // The memory file points into m_installTxt, which dies with the fixture, so it is
        // unregistered first. Then the log, the file system and the globals are reset so the next
        // test starts bare, and only then is the folder removed.
        SetInstallTxt(nullptr);
        OpenLogFile(nullptr);
        ResetFileSystem();
        ClearFrameworkGlobals();
        fs::remove_all(m_dir);
    }

    fs::path PrefsPath() const { return m_dir / "user" / "prefs.dat"; }
    std::string PrefsFile() const { return ReadFile(PrefsPath()); }
    void WritePrefs(const std::string& bytes) const { WriteFile(PrefsPath(), bytes); }

    // "install.txt" with the given content; null removes it.
    void SetInstallTxt(const char* content)
    {
        // The member holds the bytes, so the pointer given to RegisterMemoryFile stays valid until
        // the next call. A null pointer with size 0 unregisters the file.
        m_installTxt = content != nullptr ? content : "";
        RegisterMemoryFile("install.txt", content != nullptr ? m_installTxt.data() : nullptr,
                           static_cast<int>(m_installTxt.size()));
    }

    fs::path m_dir;
    std::string m_installTxt;
};

// ---------------------------------------------------------------------------

TEST_F(PrefsTest, ChunkLayoutByteForByte)
{
    // true lets this store write. TPrefs(false) reads, but it never writes and its Save returns
    // false (see OnlyFlushOrSave).
    TPrefs prefs(true);
    EXPECT_EQ(Str(prefs.GetInstallKey()), "c:/program files/tolva");
    ASSERT_TRUE(prefs.Save());
    const std::string install = Install("c:/program files/tolva");
    EXPECT_EQ(PrefsFile(), install + install) << "an empty store: the current install key twice";

    // User 0 is the first user and -1 is the global slot. Only the last call's true flag flushes,
    // and that writes all four values.
    prefs.SetString("name", "Ann", 0, false);
    prefs.SetData("k", "\x01\x02\x03\x04", 4, 0, false);
    prefs.SetInt("curuser", 0, -1, false);
    prefs.SetInt("fullscreen", -12, -1, true);

    // Global values come under USER 0 and user 0 under USER 1. Within a slot, keys are written
    // sorted by name, and ints are stored as text.
    const std::string expected = install + install +                                    //
                                 User(0) + Value("curuser", Text("0")) + Value("fullscreen", Text("-12")) +  //
                                 User(1) + Value("k", "\x01\x02\x03\x04") + Value("name", Text("Ann"));
    const std::string file = PrefsFile();
    EXPECT_EQ(file, expected);

    // The frame of each chunk, read without the cipher.
    const struct {
        const char* tag;
        uint32_t length;
    } frames[] = {{"IKEY", 24}, {"IKEY", 24}, {"USER", 2}, {"KVPR", 16}, {"KVPR", 24},
                  {"USER", 2},  {"KVPR", 16}, {"KVPR", 16}};
    size_t position = 0;
    for (const auto& frame : frames) {
        ASSERT_LE(position + 8, file.size());
        EXPECT_EQ(file.substr(position, 4), frame.tag);
        EXPECT_EQ(file.substr(position + 4, 4), Le32(frame.length)) << frame.tag << " at " << position;
        position += 8 + frame.length;
    }
    EXPECT_EQ(position, file.size());
    // The two IKEY chunks take 2 × (8 + 24) = 64 bytes, so the first USER payload starts at 64 + 8
    // = 72 and reads slot 0.
    EXPECT_EQ(file.substr(2 * 32 + 8, 2), std::string("\0\0", 2));
    // Next come USER (8 + 2), curuser (8 + 16) and fullscreen (8 + 24). That puts the second USER
    // payload at 64 + 10 + 24 + 32 + 8 = 138, and it reads slot 1.
    EXPECT_EQ(file.substr(2 * 32 + 10 + 24 + 32 + 8, 2), std::string("\x01\0", 2));
}

TEST_F(PrefsTest, ValuesAndSlots)
{
    TPrefs prefs(true);
    // Writing user 3 also creates users 0 to 2, empty, so the count is 4.
    prefs.SetInt("k", 5, 3, false);
    EXPECT_EQ(prefs.GetUserCount(), 4);
    EXPECT_EQ(Str(prefs.GetString("k", "dflt", 3)), "5");
    EXPECT_EQ(Str(prefs.GetString("k", "dflt", 4)), "dflt");
    EXPECT_EQ(Str(prefs.GetString("k", "dflt", 2)), "dflt");
    EXPECT_EQ(Str(prefs.GetString("k", "dflt", -1)), "dflt");

    prefs.SetString("word", "abc", 0, false);
    // A non-numeric value parses as 0 rather than the default; only an absent key gives the
    // default.
    EXPECT_EQ(prefs.GetInt("word", 7, 0), 0);
    EXPECT_EQ(prefs.GetInt("absent", 7, 0), 7);
    EXPECT_EQ(prefs.GetInt("k", 7, 3), 5);
    prefs.SetString("k", " -42xyz", 3, false);
    // Leading spaces and a sign are read, and trailing letters are ignored.
    EXPECT_EQ(prefs.GetInt("k", 7, 3), -42);

    const char bytes[] = {'x', 0, 'y', '\xff'};
    prefs.SetData("bin", bytes, 4, 1, false);
    // With a null or too small buffer, GetData returns the size needed and leaves the buffer
    // untouched. It returns 0 when it copies and -1 when the key is absent.
    EXPECT_EQ(prefs.GetData("bin", nullptr, 0, 1), 4);
    char small[3] = {'-', '-', '-'};
    EXPECT_EQ(prefs.GetData("bin", small, 3, 1), 4);
    EXPECT_EQ(std::string(small, 3), "---");
    char buffer[4] = {};
    EXPECT_EQ(prefs.GetData("bin", buffer, 4, 1), 0);
    EXPECT_EQ(std::string(buffer, 4), std::string(bytes, 4));
    EXPECT_EQ(prefs.GetData("absent", buffer, 4, 1), -1);
    // A user index with no slot yields 0 here, not -1.
    EXPECT_EQ(prefs.GetData("bin", buffer, 4, 9), 0) << "no such user";
    // GetString on binary data stops at the first zero byte.
    EXPECT_EQ(Str(prefs.GetString("bin", "", 1)), "x");

    // A value without a zero reads as text by its size and never past it.
    prefs.SetData("nozero", "abc", 3, 1, false);
    EXPECT_EQ(Str(prefs.GetString("nozero", "", 1)), "abc");
    prefs.SetData("empty", nullptr, 0, 1, false);
    EXPECT_EQ(prefs.GetData("empty", nullptr, 0, 1), 0);
    EXPECT_EQ(Str(prefs.GetString("empty", "dflt", 1)), "");

    // Users beyond what a file can hold are refused instead of growing the store.
    prefs.SetInt("k", 1, TPrefs::kMaxSlot, false);
    prefs.SetInt("k", 1, -2, false);
    prefs.SetInt("k", 1, 2000000000, false);
    EXPECT_EQ(prefs.GetUserCount(), 4);
    prefs.SetInt("k", 1, TPrefs::kMaxSlot - 1, false);
    EXPECT_EQ(prefs.GetUserCount(), TPrefs::kMaxSlot);
}

TEST_F(PrefsTest, RoundTripThroughTheFile)
{
    // Embedded zeros, high bytes, an empty value and a 100000-byte string check that sizes, not
    // terminators, bound values in the file.
    std::string binary("\0\x01\x80\xff\0", 5);
    {
        TPrefs prefs(true);
        prefs.SetInt("curuser", 1, -1, false);
        prefs.SetString("name", "Ana Mar\xed" "a", 0, false);
        prefs.SetString("name", "Bob", 1, false);
        prefs.SetString("caf\xe9", "", 1, false);
        prefs.SetData("history", binary.data(), static_cast<int>(binary.size()), 1, false);
        prefs.SetData("empty", nullptr, 0, 1, false);
        prefs.SetString("long", std::string(100000, 'q').c_str(), 1, false);
        // This flush writes the file; the destructor at the end of the scope writes nothing.
        prefs.SetInt("m_nGoalSpeed", 35, 5, true);
    }
    const std::string first = PrefsFile();
    ASSERT_FALSE(first.empty());

    TPrefs prefs(true);
    // Writing user 5 made six users.
    EXPECT_EQ(prefs.GetUserCount(), 6);
    EXPECT_EQ(prefs.GetInt("curuser", -1, -1), 1);
    EXPECT_EQ(Str(prefs.GetString("name", "", 0)), "Ana Mar\xed" "a");
    EXPECT_EQ(Str(prefs.GetString("name", "", 1)), "Bob");
    EXPECT_EQ(Str(prefs.GetString("caf\xe9", "dflt", 1)), "");
    std::string read(binary.size(), '?');
    EXPECT_EQ(prefs.GetData("history", read.data(), static_cast<int>(read.size()), 1), 0);
    EXPECT_EQ(read, binary);
    EXPECT_EQ(prefs.GetData("empty", nullptr, 0, 1), 0);
    EXPECT_EQ(prefs.GetString("long", "", 1).Length(), 100000);
    EXPECT_EQ(prefs.GetInt("m_nGoalSpeed", 0, 5), 35);
    // User 3 was never written, yet it exists as an empty slot, so the key is absent there.
    EXPECT_EQ(prefs.GetData("name", nullptr, 0, 3), -1) << "slots in between exist, empty";

    ASSERT_TRUE(prefs.Save());
    // Saving an unchanged store reproduces the file byte for byte, so write order depends only on
    // content.
    EXPECT_EQ(PrefsFile(), first);
}

// ---------------------------------------------------------------------------

TEST_F(PrefsTest, DamageKeepsWhatPrecedesIt)
{
    // head is the current key, a section for "mine", the global a = 1, then the slot for user 0. b
    // and c follow as user 0 values.
    const std::string head = Install("mine") + Install("mine") + User(0) + Value("a", Text("1")) + User(1);
    const std::string b = Value("b", Text("2"));
    const std::string c = Value("c", Text("3"));
    std::string bBadTag = b;
    bBadTag[0] = 'X';
    std::string bZero = b;
    bZero.replace(4, 4, Le32(0));
    std::string bHuge = b;
    // 4194305 is one byte above 4 MiB (4 × 1048576).
    bHuge.replace(4, 4, Le32(4194305));
    std::string bBeyond = b;
    bBeyond.replace(4, 4, Le32(1000));

    // Reading stops at the first bad chunk and keeps everything before it, so c is lost whenever b
    // is. In "slot 1024 is the last", b lands in another user and User(1) returns c to user 0. In
    // the last case nothing is read because the file does not start with an IKEY chunk.
    const struct {
        const char* what;
        std::string file;
        std::vector<const char*> present;  // of a (global), b, c (user 0)
    } cases[] = {
        {"whole", head + b + c, {"a", "b", "c"}},
        {"cut inside a payload", (head + b + c).substr(0, (head + b + c).size() - 5), {"a", "b"}},
        {"cut inside a frame", head + b + c.substr(0, 6), {"a", "b"}},
        {"unknown tag", head + bBadTag + c, {"a"}},
        {"length 0", head + bZero + c, {"a"}},
        {"length above 4 MB", head + bHuge + c, {"a"}},
        {"length beyond the file", head + bBeyond + c, {"a"}},
        {"slot 1025", head + User(1025) + b + c, {"a"}},
        {"slot 1024 is the last", head + User(1024) + b + User(1) + c, {"a", "c"}},
        {"short slot payload", head + RawChunk("USER", "\x01") + b, {"a"}},
        {"key length beyond the payload",
         head + RawChunk("KVPR", Encipher(Le16(40) + "b" + '\0' + "2")) + c, {"a"}},
        {"payload deciphers to nothing", head + RawChunk("KVPR", Encipher("")) + c, {"a"}},
        {"payload of one byte", head + RawChunk("KVPR", "\x07") + c, {"a"}},
        {"first chunk not an install key", User(0) + Value("a", Text("1")) + head + b, {}},
    };
    // This must match the files' "mine" sections, or no values would be visible.
    SetGlobal("installkey", "mine");
    for (const auto& test : cases) {
        WritePrefs(test.file);
        // The store is read-only, so the file under test stays on disk as written for every check.
        TPrefs prefs(false);
        std::vector<const char*> present;
        if (prefs.GetString("a", "", -1).Length() > 0)
            present.push_back("a");
        for (const char* key : {"b", "c"})
            if (prefs.GetString(key, "", 0).Length() > 0)
                present.push_back(key);
        EXPECT_EQ(present, test.present) << test.what;
    }
}

// A file the store cannot read to its end is copied aside before the first
// save replaces it: damage, a different cipher key, a trailing scrap. Earlier
// copies are never overwritten; a file read whole leaves no copy.
TEST_F(PrefsTest, UnreadableFileIsKeptBeforeItIsReplaced)
{
    SetGlobal("installkey", "mine");
    // whole has a single IKEY chunk and still counts as read to its end, so no copy is made for
    // it.
    const std::string whole = Install("mine") + User(0) + Value("a", Text("1"));
    // The 11 bytes are the 8-byte frame plus 3 payload bytes, so the file ends inside a chunk.
    const std::string damaged = whole + Value("b", Text("2")).substr(0, 11);
    const std::string otherKey = RawChunk("IKEY", Encipher(std::string("mine") + '\0', "another key")) +
                                 User(0) + RawChunk("KVPR", Encipher(KeyValuePlain("a", Text("1")), "another key"));
    const fs::path kept1 = m_dir / "user" / "prefs.dat.damaged";
    const fs::path kept2 = m_dir / "user" / "prefs.dat.damaged2";

    const struct {
        const char* what;
        std::string file;
        bool kept;
    } cases[] = {
        {"read whole", whole, false},
        {"cut inside a chunk", damaged, true},
        {"enciphered with another key", otherKey, true},
        {"a scrap shorter than a frame at the end", whole + "IK", true},
    };
    for (const auto& test : cases) {
        // Each case starts without copies, so the existence checks see only this case's file.
        DeleteFile("user:prefs.dat.damaged");
        DeleteFile("user:prefs.dat.damaged2");
        WritePrefs(test.file);
        {
            TPrefs prefs(true);
            // Two flushing setters give two saves; only the first may copy the old file aside.
            prefs.SetString("new", "value", -1, true);
            prefs.SetString("newer", "value", -1, true);  // a second save keeps no second copy
        }
        EXPECT_EQ(fs::exists(kept1), test.kept) << test.what;
        EXPECT_FALSE(fs::exists(kept2)) << test.what;
        if (test.kept) {
            EXPECT_EQ(ReadFile(kept1), test.file) << test.what;
        }
        // The replaced file must be readable with the new values.
        TPrefs reread(false);
        EXPECT_EQ(Str(reread.GetString("newer", "", -1)), "value") << test.what;
    }

    // A second damaged file goes beside the first copy, not over it.
    DeleteFile("user:prefs.dat.damaged");
    WritePrefs(damaged);
    { TPrefs prefs(true); prefs.Save(); }
    ASSERT_TRUE(fs::exists(kept1));
    WritePrefs(otherKey);
    { TPrefs prefs(true); prefs.Save(); }
    EXPECT_EQ(ReadFile(kept1), damaged);
    EXPECT_EQ(ReadFile(kept2), otherKey);
}

// When the copy cannot be made, saving goes on; the copy is owed and made from
// the bytes held in memory at the first save that can make it.
TEST_F(PrefsTest, ACopyThatCannotBeMadeIsOwedAndMadeLater)
{
    SetGlobal("installkey", "mine");
    // The trailing "IK" is shorter than a frame, which makes the file unreadable.
    const std::string damaged = Install("mine") + User(0) + Value("a", Text("1")) + "IK";
    const fs::path kept = m_dir / "user" / "prefs.dat.damaged";
    WritePrefs(damaged);
    fs::create_directory(kept);  // a folder in the way: neither a link nor a copy can be made there
    OpenLogFile(m_dir.c_str());
    // Counts the log lines saying the copy is still owed; one is expected per save until the copy
    // is made.
    auto owedLines = [&] {
        const std::string log = ReadFile(m_dir / "logfile.txt");
        int count = 0;
        for (size_t at = log.find("could not be kept yet"); at != std::string::npos;
             at = log.find("could not be kept yet", at + 1))
            ++count;
        return count;
    };

    // The store reads the damaged bytes here and holds them; the later copy is made from them.
    TPrefs prefs(true);
    for (int save = 1; save <= 2; ++save) {
        prefs.SetInt("save", save, -1, false);
        EXPECT_TRUE(prefs.Save()) << "save " << save;
        EXPECT_EQ(owedLines(), save);
        TPrefs reread(false);
        EXPECT_EQ(reread.GetInt("save", 0, -1), save) << "save " << save << " reached the disk";
        // The value read before the scrap survives each rewrite.
        EXPECT_EQ(reread.GetInt("a", 0, -1), 1);
    }
    EXPECT_TRUE(fs::is_directory(kept));
    // A folder in the way does not move the copy to the next name.
    EXPECT_FALSE(fs::exists(m_dir / "user" / "prefs.dat.damaged2"));

    fs::remove(kept);
    EXPECT_TRUE(prefs.Save());
    // By now prefs.dat holds the new saves, so this match shows the bytes came from memory.
    EXPECT_EQ(ReadFile(kept), damaged) << "the copy is made from memory: the file on disk is new";
    EXPECT_NE(ReadFile(m_dir / "logfile.txt").find("the unreadable prefs file was kept as"), std::string::npos);
    EXPECT_TRUE(prefs.Save());
    // The count stays at 2: once the copy exists, no save reports it as owed again.
    EXPECT_EQ(owedLines(), 2);
    EXPECT_FALSE(fs::exists(m_dir / "user" / "prefs.dat.damaged2")) << "kept once";
}

// While the unreadable file is still on disk, it is kept by a second name,
// which needs no space; where the file system has no hard links, by a copy.
TEST_F(PrefsTest, TheUnreadableFileIsKeptByALinkElseByACopy)
{
    // "USE" is a scrap shorter than a frame, so the file cannot be read to its end.
    const std::string damaged = Install("mine") + User(0) + "USE";
    for (bool linksWork : {true, false}) {
        SCOPED_TRACE(linksWork ? "links work" : "no hard links");
        DeleteFile("user:prefs.dat.damaged");
        WritePrefs(damaged);
        struct stat before;
        // The inode before the save, compared below with the kept file's.
        ASSERT_EQ(stat(PrefsPath().c_str(), &before), 0);
        platform::FileOperations ops = platform::SystemFileOperations();
        if (!linksWork)
            ops.link = [](const char*, const char*) { return errno = EPERM, -1; };
        // ReplaceFileOperations returns the set in force, and it is restored right after the save.
        platform::FileOperations previous = platform::ReplaceFileOperations(ops);
        TPrefs prefs(true);
        EXPECT_TRUE(prefs.Save());
        platform::ReplaceFileOperations(previous);

        struct stat kept;
        ASSERT_EQ(stat((m_dir / "user" / "prefs.dat.damaged").c_str(), &kept), 0);
        // A hard link shares the old prefs.dat inode; a copy has its own.
        EXPECT_EQ(kept.st_ino == before.st_ino, linksWork);
        EXPECT_EQ(ReadFile(m_dir / "user" / "prefs.dat.damaged"), damaged);
        EXPECT_NE(PrefsFile(), damaged);
    }
}

// A save whose flush or rename fails is reported and leaves the old file
// whole; the values stay in memory and the next save writes them.
TEST_F(PrefsTest, AFailedSaveIsReportedAndTheNextOneWrites)
{
    // Each case breaks one step of writing the temporary file and renaming it over prefs.dat.
    const struct {
        const char* what;
        void (*breakStep)(platform::FileOperations&);
    } cases[] = {
        {"the flush fails", [](platform::FileOperations& ops) { ops.fsync = [](int) { return errno = EIO, -1; }; }},
        {"the rename is refused",
         [](platform::FileOperations& ops) {
             ops.rename = [](const char*, const char*) { return errno = EACCES, -1; };
         }},
    };
    OpenLogFile(m_dir.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // prefs.dat is removed first, so there is no unreadable file to keep and the listing below
        // can only hold prefs.dat.
        fs::remove(PrefsPath());
        TPrefs prefs(true);
        // The flush leaves a readable file as the "before" state.
        prefs.SetString("name", "old", 0, true);
        const std::string before = PrefsFile();
        ASSERT_FALSE(before.empty());

        platform::FileOperations ops = platform::SystemFileOperations();
        c.breakStep(ops);
        platform::FileOperations previous = platform::ReplaceFileOperations(ops);
        prefs.SetString("name", "new", 0, false);
        const bool saved = prefs.Save();
        // This flushing setter runs while the step is still broken, so its value can only wait in
        // memory.
        prefs.SetString("goal", "30", 0, true);  // a setter's flush fails as well
        platform::ReplaceFileOperations(previous);

        EXPECT_FALSE(saved);
        EXPECT_EQ(PrefsFile(), before) << "the old file is whole";
        EXPECT_NE(ReadFile(m_dir / "logfile.txt").find("TPrefs::Save: user:prefs.dat could not be written"),
                  std::string::npos);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(m_dir / "user"))
            left.push_back(entry.path().filename().string());
        // A failed save removes its temporary file.
        EXPECT_EQ(left, std::vector<std::string>{"prefs.dat"}) << "no temporary file is left";

        // With real operations restored, the same store writes both pending changes.
        EXPECT_TRUE(prefs.Save());
        TPrefs reread(false);
        EXPECT_EQ(Str(reread.GetString("name", "", 0)), "new");
        EXPECT_EQ(reread.GetInt("goal", 0, 0), 30);
    }
}

TEST_F(PrefsTest, BrokenChunkContentsAreReadByTheirSize)
{
    // A key without its zero, an install key without its zero, and a value
    // before its install key's first "USER" chunk.
    WritePrefs(Install("mine") + RawChunk("IKEY", Encipher("mine")) + Value("early", Text("g")) +
               RawChunk("KVPR", Encipher(Le16(3) + "abc" + "v")) + User(2) + Value("late", Text("u")));
    SetGlobal("installkey", "mine");
    TPrefs prefs(false);
    EXPECT_EQ(Str(prefs.GetString("early", "", -1)), "g");
    EXPECT_EQ(Str(prefs.GetString("abc", "", -1)), "v");
    EXPECT_EQ(Str(prefs.GetString("late", "", 1)), "u");
    // Slot 2 is user 1, so there are two users.
    EXPECT_EQ(prefs.GetUserCount(), 2);
}

TEST_F(PrefsTest, OtherInstallKeysArePreserved)
{
    // Install("mine") heads the file; "Mine" and "Other Install" open sections. The setting
    // "MINE", lower-cased, selects the first section.
    const std::string file = Install("mine") + Install("Mine") + User(0) + Value("y", Text("2")) +
                             Install("Other Install") + User(0) + Value("x", Text("1")) + User(1) +
                             Value("name", Text("Bob"));
    WritePrefs(file);
    SetGlobal("installkey", "MINE");
    {
        TPrefs prefs(true);
        EXPECT_EQ(Str(prefs.GetInstallKey()), "mine");
        EXPECT_EQ(prefs.GetInt("y", 0, -1), 2);
        // Values in other sections are not visible.
        EXPECT_EQ(prefs.GetInt("x", 0, -1), 0);
        // The section holds only its global slot, so it has no users.
        EXPECT_EQ(prefs.GetUserCount(), 0);
        prefs.SetString("name", "Ann", 0, true);
    }
    // On save, the header and every section key are written lower-cased. The current section gains
    // user 0, and the other section is written back with its values intact.
    EXPECT_EQ(PrefsFile(), Install("mine") + Install("mine") + User(0) + Value("y", Text("2")) + User(1) +
                               Value("name", Text("Ann")) + Install("other install") + User(0) +
                               Value("x", Text("1")) + User(1) + Value("name", Text("Bob")));

    SetGlobal("installkey", "Other Install");
    // With the setting naming the other section, its values become the current ones.
    TPrefs other(false);
    EXPECT_EQ(other.GetInt("x", 0, -1), 1);
    EXPECT_EQ(Str(other.GetString("name", "", 0)), "Bob");
    EXPECT_EQ(other.GetUserCount(), 1);
}

TEST_F(PrefsTest, InstallKeyFromSettingAndInstallTxt)
{
    // The file's first IKEY is "stored key"; sections exist for it and for "d:/games/tolva".
    WritePrefs(Install("stored key") + Install("stored key") + User(0) + Value("v", Text("stored")) +
               Install("d:/games/tolva") + User(0) + Value("v", Text("games")));
    // A non-empty install.txt wins over the setting, and an empty install.txt selects the file's
    // first key. Otherwise the setting is used lower-cased, and an empty setting with no
    // install.txt gives "unknown". A key without a section reads no values.
    const struct {
        const char* setting;
        const char* installTxt;  // null: no file
        const char* key;
        const char* value;
    } cases[] = {
        {"C:/Program Files/Tolva", nullptr, "c:/program files/tolva", ""},
        {"", nullptr, "unknown", ""},
        {"Stored Key", nullptr, "stored key", "stored"},
        {"C:/Program Files/Tolva", "D:/Games/Tolva", "d:/games/tolva", "games"},
        {"C:/Program Files/Tolva", "", "stored key", "stored"},
    };
    for (const auto& c : cases) {
        SetGlobal("installkey", c.setting);
        SetInstallTxt(c.installTxt);
        TPrefs prefs(false);
        EXPECT_EQ(Str(prefs.GetInstallKey()), c.key) << c.setting << " / " << (c.installTxt ? c.installTxt : "none");
        EXPECT_EQ(Str(prefs.GetString("v", "", -1)), c.value) << c.key;
    }

    // Without a prefs file the key from "install.txt" is lower-cased as well.
    fs::remove(PrefsPath());
    SetInstallTxt("E:/Other");
    TPrefs fresh(false);
    EXPECT_EQ(Str(fresh.GetInstallKey()), "e:/other");
}

// ---------------------------------------------------------------------------

// The older form as the earlier program wrote it: its texts are Latin-1, so
// the checksum covers bytes from 0x80 up ("Jos\xe9", "Mu\xf1oz"), which it
// takes sign-extended.
TEST_F(PrefsTest, OlderFormIsReadAndRewrittenAsChunks)
{
    // In each install element the first child holds the global attributes, and the following
    // children, whatever their tag, are users 0, 1 and so on in order. bkinstallkey names the
    // section.
    const std::string plain =
        "<>\n<install bkinstallkey=\"C:/Program Files/Tolva\">\n"
        "<global curuser=\"1\" fullscreen=\"0\"/>\n<user name=\"Jos\xe9\" last=\"Mu\xf1oz\" m_nGoal=\"25\"/>\n"
        "<x name=\"Bob\"/>\n"
        "</install>\n<install bkinstallkey=\"D:/Elsewhere\"><g v=\"e\"/></install>\n";
    TCipher cipher(kKeyText);
    // data1 holds the enciphered text; data2 holds the checksum of the plain text in decimal.
    const std::string data = Str(cipher.EncryptString(plain.c_str()));
    const std::string good = "<>\n<data1 data=\"" + data + "\"/>\n<data2 data=\"" +
                             std::to_string(OlderChecksum(plain)) + "\"/>\n";
    // Flipping the lowest bit makes the checksum fail while the data still deciphers.
    const std::string bad = "<>\n<data1 data=\"" + data + "\"/>\n<data2 data=\"" +
                            std::to_string(OlderChecksum(plain) ^ 1) + "\"/>\n";

    WritePrefs(good);
    {
        // The destructor does not write and nothing here saves, so the chunk file checked below is
        // written during construction.
        TPrefs prefs(true);
        EXPECT_EQ(prefs.GetInt("curuser", -1, -1), 1);
        EXPECT_EQ(prefs.GetInt("fullscreen", -1, -1), 0);
        EXPECT_EQ(Str(prefs.GetString("name", "", 0)), "Jos\xe9");
        EXPECT_EQ(Str(prefs.GetString("last", "", 0)), "Mu\xf1oz");
        EXPECT_EQ(prefs.GetInt("m_nGoal", 0, 0), 25);
        EXPECT_EQ(Str(prefs.GetString("name", "", 1)), "Bob");
        EXPECT_EQ(prefs.GetUserCount(), 2);
        char buffer[8];
        // The buffer of 8 takes the 5-byte value with its zero.
        EXPECT_EQ(prefs.GetData("name", buffer, sizeof buffer, 0), 0);
        EXPECT_EQ(std::string(buffer, 5), std::string("Jos\xe9\0", 5)) << "values carry their zero";
    }
    const std::string rewritten = PrefsFile();
    ASSERT_GE(rewritten.size(), 4u);
    EXPECT_EQ(rewritten.substr(0, 4), "IKEY");
    {
        TPrefs again(false);
        EXPECT_EQ(Str(again.GetString("name", "", 1)), "Bob");
    }
    // The second install element is its own section, found by its lower-cased key.
    SetGlobal("installkey", "d:/elsewhere");
    {
        TPrefs elsewhere(false);
        EXPECT_EQ(Str(elsewhere.GetString("v", "", -1)), "e");
    }

    // A checksum that does not match gives an empty store, written at once.
    SetGlobal("installkey", "C:/Program Files/Tolva");
    WritePrefs(bad);
    {
        TPrefs prefs(true);
        EXPECT_EQ(prefs.GetUserCount(), 0);
        // With a bad checksum nothing is read, so the default comes back.
        EXPECT_EQ(prefs.GetInt("curuser", -1, -1), -1);
    }
    // The empty store is saved at once: the current key twice.
    EXPECT_EQ(PrefsFile(), Install("c:/program files/tolva") + Install("c:/program files/tolva"));
    EXPECT_EQ(ReadFile(m_dir / "user" / "prefs.dat.damaged"), bad) << "the unreadable file is kept";

    // Without a key text the file itself is the plain XML. "install.txt"
    // empty: the first install key of the file becomes current.
    SetGlobal("encryptionkey", "");
    SetInstallTxt("");
    WritePrefs(plain);
    TPrefs plainPrefs(false);
    // The file's first install key, lower-cased.
    EXPECT_EQ(Str(plainPrefs.GetInstallKey()), "c:/program files/tolva");
    EXPECT_EQ(Str(plainPrefs.GetString("name", "", 1)), "Bob");
}

TEST_F(PrefsTest, MissingKeyIsLogged)
{
    OpenLogFile(m_dir.c_str());
    // An empty key is logged as an error at construction, yet the store still writes and reads
    // with it.
    SetGlobal("encryptionkey", "");
    TPrefs prefs(true);
    prefs.SetString("a", "b", -1, true);
    OpenLogFile(nullptr);
    EXPECT_NE(ReadFile(m_dir / "logfile.txt").find("ERROR: No encryption key set before TPrefs construction!"),
              std::string::npos);
    TPrefs again(false);
    // The reread uses the same empty key and finds the value.
    EXPECT_EQ(Str(again.GetString("a", "", -1)), "b");
}

// ---------------------------------------------------------------------------

TEST_F(PrefsTest, DeleteUserMovesLaterUsersDown)
{
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetUserCount(), 0);
    // curuser is a global value; it shows that deleting users never touches the global slot.
    prefs.SetInt("curuser", 2, -1, false);
    for (const char* name : {"A", "B", "C"})
        prefs.SetString("name", name, prefs.GetUserCount(), false);
    EXPECT_EQ(prefs.GetUserCount(), 3);

    prefs.DeleteUser(1);
    EXPECT_EQ(prefs.GetUserCount(), 2);
    EXPECT_EQ(Str(prefs.GetString("name", "", 0)), "A");
    EXPECT_EQ(Str(prefs.GetString("name", "", 1)), "C");
    EXPECT_EQ(Str(prefs.GetString("name", "-", 2)), "-");
    EXPECT_EQ(prefs.GetInt("curuser", -1, -1), 2) << "the global slot stays";

    // Indexes at or past the count are ignored, and so are negative ones, including the global -1.
    for (int user : {2, 5, -1, -7})
        prefs.DeleteUser(user);
    EXPECT_EQ(prefs.GetUserCount(), 2);
    prefs.DeleteUser(1);
    prefs.DeleteUser(0);
    EXPECT_EQ(prefs.GetUserCount(), 0);
    EXPECT_EQ(prefs.GetInt("curuser", -1, -1), 2);

    prefs.SetString("name", "D", 0, true);
    TPrefs reread(false);
    // After every user was deleted, the save writes just the new user 0.
    EXPECT_EQ(reread.GetUserCount(), 1);
    EXPECT_EQ(Str(reread.GetString("name", "", 0)), "D");
}

TEST_F(PrefsTest, OnlyFlushOrSaveWrites)
{
    {
        // A store made with false keeps values in memory but never writes, even with flush true.
        TPrefs disabled(false);
        disabled.SetString("a", "1", 0, true);
        EXPECT_FALSE(disabled.Save());
        EXPECT_EQ(Str(disabled.GetString("a", "", 0)), "1");
    }
    EXPECT_FALSE(fs::exists(PrefsPath()));
    {
        TPrefs prefs(true);
        prefs.SetString("a", "1", 0, false);
    }
    EXPECT_FALSE(fs::exists(PrefsPath())) << "the destructor does not write";
    {
        TPrefs prefs(true);
        prefs.SetString("a", "1", 0, true);
        // Only the flushed "1" reaches the disk; the unflushed "2" is lost with the store.
        prefs.SetString("a", "2", 0, false);
    }
    TPrefs prefs(false);
    EXPECT_EQ(Str(prefs.GetString("a", "", 0)), "1");
}

// A save killed at any moment leaves the previous file or the new one, whole.
TEST_F(PrefsTest, SaveKilledMidwayLeavesAWholeFile)
{
    // 20 users by 1000 keys make the file large, so a single save spans many polls of the parent.
    const int users = 20;
    const int keys = 1000;
    {
        TPrefs prefs(true);
        for (int user = 0; user < users; ++user)
            for (int key = 0; key < keys; ++key)
                prefs.SetString(TSharedString::Format("key%04d", key), TSharedString::Format("old %d %d", user, key),
                                user, false);
        ASSERT_TRUE(prefs.Save());
    }
    const std::string before = PrefsFile();
    auto change = [&](TPrefs& prefs) {
        for (int user = 0; user < users; ++user)
            for (int key = 0; key < keys; ++key)
                prefs.SetString(TSharedString::Format("key%04d", key),
                                TSharedString::Format("a much longer new value %d %d", user, key), user, false);
    };
    std::string after;
    {
        TPrefs prefs(false);
        change(prefs);
        // WriteChunks returns the bytes a save of these changes would produce. It comes from a
        // store that cannot write, so prefs.dat still holds before.
        after = prefs.WriteChunks();
    }
    ASSERT_NE(before, after);

    // The parent watches the folder and kills the child while a save is under
    // way: a file beside prefs.dat is being written, or prefs.dat itself has
    // neither the old nor the new size.
    const fs::path folder = PrefsPath().parent_path();
    auto clearOthers = [&] {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "prefs.dat")
                fs::remove(entry.path());
    };
    auto saving = [&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            uintmax_t size = fs::file_size(entry.path(), error);
            // Files can vanish mid-scan; errors are skipped, and file_size reports failure as -1
            // cast to uintmax_t.
            if (error || size == static_cast<uintmax_t>(-1))
                continue;
            if (entry.path().filename() == "prefs.dat" ? size != before.size() && size != after.size() : size > 0)
                return true;
        }
        return false;
    };

    int caught = 0;
    for (int trial = 0; trial < 6; ++trial) {
        clearOthers();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child saves in an endless loop and ends only by the parent's SIGKILL.
        if (child == 0) {
            TPrefs prefs(true);
            change(prefs);
            for (;;)
                prefs.Save();
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool midway = false;
        // Busy-waits until a save is seen midway or 20 seconds pass; a kill after the deadline
        // still checks the file.
        while (!(midway = saving()) && std::chrono::steady_clock::now() < deadline) {
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        caught += midway ? 1 : 0;
        const std::string now = PrefsFile();
        // Whatever moment the kill hit, prefs.dat must equal one of the two whole files.
        EXPECT_TRUE(now == before || now == after) << "trial " << trial << ": " << now.size() << " bytes";
        // The old bytes are restored so each trial starts from before; leftovers of the killed
        // save are removed by clearOthers.
        WriteFile(PrefsPath(), before);
    }
    // At least one of the six kills must have landed while a save was under way.
    EXPECT_GT(caught, 0) << "no kill landed in the middle of a save";
    clearOthers();
    TPrefs prefs(false);
    // After leftovers are cleared, the restored old file reads whole, down to the last user's last
    // key.
    EXPECT_EQ(prefs.GetUserCount(), users);
    EXPECT_EQ(Str(prefs.GetString("key0999", "", users - 1)), "old 19 999");
}

}  // namespace
