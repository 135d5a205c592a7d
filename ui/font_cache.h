// The cache of loaded vector fonts by face name, kept for the life of the
// platform. "__DEFAULT" is the built-in font and never touches the file
// system; any other face is the whole file of that name, else
// "fonts/default.mvec", else the built-in font, so text always has a font.
// Every face is loaded once and kept under the name asked for. Layouts hold
// the fonts they use, so a font outlives the cache while a layout needs it.
#pragma once

#include <memory>

#include "framework/shared_string.h"

class TVecFont;

// The face's font; null only when no font could be made at all (logged).
std::shared_ptr<TVecFont> GetFont(const TSharedString& face);

// Forgets every cached font (the platform's shut-down runs it).
void ClearFontCache();
