// The string-table labels of the space game: its host's end text, the
// control panel's captions (escaped by the game's billboards: single-byte),
// and the title, description and how-to-play that the games hall and the
// pause and end dialogs show. The string tables of both languages give every
// one of them (tests/assets).
#pragma once

#include "tutor/string_labels.h"

inline constexpr TutorStringLabel kSpaceStringLabels[] = {
    {"games_space_title", StringEncoding::Markup, nullptr},
    {"games_space_body", StringEncoding::Markup, nullptr},
    {"games_space_howto", StringEncoding::Markup, nullptr},
    {"games_space_text_destroyed", StringEncoding::Markup, nullptr},
    {"words_per_minute_abbreviation", StringEncoding::SingleByte, nullptr},
    {"games_health", StringEncoding::SingleByte, nullptr},
};
