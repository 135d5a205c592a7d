// The built-in vector font: a ".mvec" file carried inside the program (made at
// build time by tools/font_converter from the default font), behind the face
// "__DEFAULT" and every face that cannot be loaded.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint8_t kBuiltInFont[];
extern const size_t kBuiltInFontSize;
