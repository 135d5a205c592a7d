// The folders of this build that the tests read: the fixtures of tests/data,
// the staged asset folder and the folder of the test modules. Every test
// source sees this header first (the build includes it on the command line).
//
// The folders are compiled into one small library of each build folder
// (tests/build_paths.cpp.in), never into the test sources themselves, so a
// compiled test object holds no path of its checkout or build folder: the
// compiler cache serves it to the normal and the sanitizer build, and to
// other checkouts, alike.
//
// Each macro gives the folder as a std::string that also passes as a C string
// (setenv, fopen) and, as a string literal would, takes a literal written
// after it: TOLVA_ASSET_DIR "/fonts" is the staged fonts folder.
#pragma once

#include <string>

namespace tolva_build {

// A folder of the build, written before the rest of a path.
struct Folder {
    const char* path;
};

// A folder and what was written after it.
class Path : public std::string {
public:
    explicit Path(const char* text) : std::string(text) { }
    operator const char*() const { return c_str(); }
};

inline Path operator+(Folder folder, const char* rest)
{
    Path path(folder.path);
    path += rest;
    return path;
}

Folder TestDataFolder();
Folder StagedAssetFolder();
Folder TestModuleFolder();

}  // namespace tolva_build

#define TOLVA_TEST_DATA ::tolva_build::TestDataFolder() + ""
#define TOLVA_ASSET_DIR ::tolva_build::StagedAssetFolder() + ""
#define TOLVA_TEST_MODULE_DIR ::tolva_build::TestModuleFolder() + ""
