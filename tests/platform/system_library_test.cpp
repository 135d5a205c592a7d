// System libraries opened by name on first use: a library is opened once and
// its functions bound; a missing library or function is reported, not fatal.
#include "platform/system_library.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace {

using platform::SystemLibrary;

TEST(SystemLibraryTest, OpensOnceAndBindsItsFunctions)
{
    std::string error;
    SystemLibrary* library = SystemLibrary::Open("libz.so.1", &error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(SystemLibrary::Open("libz.so.1"), library);
    EXPECT_EQ(library->Name(), "libz.so.1");

    decltype(&zlibVersion) version = nullptr;
    ASSERT_TRUE(library->Bind("zlibVersion", version, &error)) << error;
    EXPECT_STREQ(version(), zlibVersion());

    decltype(&zlibVersion) missing = nullptr;
    EXPECT_FALSE(library->Bind("noSuchFunction", missing, &error));
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(error.find("noSuchFunction"), std::string::npos) << error;
}

TEST(SystemLibraryTest, WhatCannotBeOpenedIsReported)
{
    for (const char* name : {"libtolva-no-such-library.so.7", ""}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_EQ(SystemLibrary::Open(name, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(SystemLibrary::Open(nullptr), nullptr);
}

}  // namespace
