// The string-table labels that the games' framework and its dialog scripts
// look up (tutor/string_labels.h has the fields). The string tables of both
// languages give every one of them (tests/assets).
#pragma once

#include "tutor/string_labels.h"

inline constexpr TutorStringLabel kGameStringLabels[] = {
    // The pause and end dialogs (scripts/pausegame.lua, scripts/endtypinggame.lua):
    // the titles of a game that names none, and the buttons.
    {"games_pause_title", StringEncoding::Markup, nullptr},
    {"games_pause_continue", StringEncoding::Markup, nullptr},
    {"games_end_title", StringEncoding::Markup, nullptr},
    {"games_end_ok", StringEncoding::Markup, nullptr},
    // The end text of a game that ended by itself.
    {"games_fail_text", StringEncoding::Markup, nullptr},
    // The shark race: the unit on its radar (a billboard escapes it), its
    // title and how to play it.
    {"words_per_minute_abbreviation", StringEncoding::SingleByte, nullptr},
    {"games_shark_title", StringEncoding::Markup, nullptr},
    {"games_shark_howto", StringEncoding::Markup, nullptr},
    // The catering game: its title and how to play it (pause and end
    // dialogs) and the courses of its menu (billboards escape them).
    {"games_catering_title", StringEncoding::Markup, nullptr},
    {"games_catering_howto", StringEncoding::Markup, nullptr},
    {"games_catering_drinks", StringEncoding::Markup, nullptr},
    {"games_catering_horsdovres", StringEncoding::Markup, nullptr},
    {"games_catering_salade", StringEncoding::Markup, nullptr},
    {"games_catering_entree", StringEncoding::Markup, nullptr},
    {"games_catering_dessert", StringEncoding::Markup, nullptr},
};
