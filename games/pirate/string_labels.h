// The string-table labels of the pirate race: its host's end text, and the
// title, description and how-to-play that the games hall and the pause and
// end dialogs show. The string tables of both languages give every one of
// them (tests/assets).
#pragma once

#include "tutor/string_labels.h"

inline constexpr TutorStringLabel kPirateStringLabels[] = {
    {"games_pirate_title", StringEncoding::Markup, nullptr},
    {"games_pirate_body", StringEncoding::Markup, nullptr},
    {"games_pirate_howto", StringEncoding::Markup, nullptr},
    {"games_pirate_text_lose", StringEncoding::Markup, nullptr},
};
