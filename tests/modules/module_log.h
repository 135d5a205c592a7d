// What a test module does goes to the file named by TOLVA_TEST_MODULE_LOG,
// one line each, its loading and unloading included.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Record(const std::string& line)
{
    const char* path = std::getenv("TOLVA_TEST_MODULE_LOG");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

__attribute__((constructor)) void Loaded()
{
    Record("loaded");
}

__attribute__((destructor)) void Unloaded()
{
    Record("unloaded");
}

}  // namespace
