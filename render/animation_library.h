// The animation library (render/animation_library.lua) as a compiled chunk
// carried inside the program, made at build time. Every animated sprite's
// script state runs it under the chunk name "ganimationscript".
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint8_t kAnimationLibrary[];
extern const size_t kAnimationLibrarySize;

constexpr const char* kAnimationLibraryChunkName = "ganimationscript";
