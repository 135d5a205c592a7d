/*
 * Tests the rule that a module is loaded only from a plain path inside the program's folder, and
 * the helpers that find that folder. IsPathInsideFolder is checked as a pure string rule over a
 * table of paths. ProgramFilePath and FolderOf are compared with /proc/self/exe and
 * std::filesystem. Module::Load then loads a copy of the zlib this test links, placed in a
 * temporary program folder, and must refuse that same file reached any other way.
 */
#include "platform/modules.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "tests/framework/file_test_support.h"

namespace {

using platform::IsPathInsideFolder;
using platform::Module;

TEST(ModulesTest, OnlyPlainPathsInsideTheProgramFolder)
{
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    };
    // Inside means the folder is absolute and ends in "/", the path starts with it and has more
    // after it, and no "..", "." or empty segment appears; "/opt/tolvax/" fails because the slash
    // is part of the prefix.
    const Case cases[] = {
        {"/opt/tolva/harness.so", "/opt/tolva/", true},
        {"/opt/tolva/assets/game.bkmod", "/opt/tolva/", true},
        {"/opt/tolva/../evil.so", "/opt/tolva/", false},
        {"/opt/tolva/./x.so", "/opt/tolva/", false},
        {"/opt/tolva//x.so", "/opt/tolva/", false},
        {"/opt/tolva/", "/opt/tolva/", false},
        {"/opt/tolvax/x.so", "/opt/tolva/", false},
        {"/home/u/.local/share/x.so", "/opt/tolva/", false},
        {"harness.so", "/opt/tolva/", false},
        {"/opt/tolva/x.so", "/opt/tolva", false},  // the folder must end in "/"
        {"/opt/tolva/x.so", "", false},
        {"/opt/tolva/x.so", "opt/tolva/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

TEST(ModulesTest, TheProgramFileAndItsFolder)
{
    std::string program = platform::ProgramFilePath();
    EXPECT_EQ(program, std::filesystem::read_symlink("/proc/self/exe").string());
    // FolderOf keeps the trailing slash, so "/tolva" gives "/", and a name without any slash gives
    // "".
    EXPECT_EQ(platform::FolderOf(program), std::filesystem::path(program).parent_path().string() + "/");
    EXPECT_EQ(platform::FolderOf("/tolva"), "/");
    EXPECT_EQ(platform::FolderOf("tolva"), "");
}

TEST(ModulesTest, LoadsFromTheProgramFolderOnly)
{
    // A real shared object to load: a copy of the zlib this test links.
    Dl_info info{};
    // dladdr reports the file that supplied zlibVersion, giving a real shared object without a
    // fixture; canonical resolves links such as libz.so.1.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&zlibVersion), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    std::string library = std::filesystem::canonical(info.dli_fname).string();
    ASSERT_NE(library.find(".so"), std::string::npos) << "zlib is linked statically: " << library;

    file_test::TempFolder program;
    const std::string folder = program.Path() + "/";
    std::filesystem::create_directories(program / "assets");
    // The copy has no ".so" name, so loading it shows that placement decides, not the extension.
    std::filesystem::copy_file(library, program / "assets/game.bkmod");

    std::string error;
    std::unique_ptr<Module> module = Module::Load(program / "assets/game.bkmod", folder, &error);
    ASSERT_TRUE(module) << error;
    EXPECT_NE(module->Symbol("zlibVersion"), nullptr);
    // A name the library does not export yields null instead of failing the module.
    EXPECT_EQ(module->Symbol("CreateHandler"), nullptr);

    // The same file elsewhere, by bare name or by a path that climbs out: refused.
    EXPECT_FALSE(Module::Load(library, folder, &error));
    EXPECT_NE(error.find("not inside"), std::string::npos);
    EXPECT_FALSE(Module::Load("libz.so.1", folder));
    // The climbing path reaches the very file loaded above, yet its ".." segment alone refuses it.
    EXPECT_FALSE(Module::Load(folder + "assets/../assets/game.bkmod", folder));
    // Inside the folder but not a shared object.
    file_test::WriteBytes(program / "broken.so", "not an ELF file");
    EXPECT_FALSE(Module::Load(program / "broken.so", folder, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Module::Load(program / "missing.so", folder));
}

}  // namespace
