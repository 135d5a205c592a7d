// The string-table labels of the undersea game: its host's end texts, and the
// title, description and how-to-play that the games hall and the pause and
// end dialogs show. The string tables of both languages give every one of
// them (tests/assets).
#pragma once

#include "tutor/string_labels.h"

inline constexpr TutorStringLabel kUnderseaStringLabels[] = {
    {"games_undersea_title", StringEncoding::Markup, nullptr},
    {"games_undersea_body", StringEncoding::Markup, nullptr},
    {"games_undersea_howto", StringEncoding::Markup, nullptr},
    {"games_karaoke_lose", StringEncoding::Markup, nullptr},
    {"games_creature_text_win", StringEncoding::Markup, nullptr},
};
