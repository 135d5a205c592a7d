// The built-in window and dialog library (ui/window_library.lua) as a compiled
// chunk carried inside the program, made at build time. The window script
// host runs it under the chunk name "gScreenInit" when it is constructed.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint8_t kWindowLibrary[];
extern const size_t kWindowLibrarySize;

constexpr const char* kWindowLibraryChunkName = "gScreenInit";
