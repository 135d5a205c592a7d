// The string-table labels of the jet-ski race: the title, description and
// how-to-play that the games hall and the pause and end dialogs show (its
// host's end text is the games' shared "games_fail_text"). The string tables
// of both languages give every one of them (tests/assets).
#pragma once

#include "tutor/string_labels.h"

inline constexpr TutorStringLabel kRideWaveStringLabels[] = {
    {"games_ridewave_title", StringEncoding::Markup, nullptr},
    {"games_ridewave_body", StringEncoding::Markup, nullptr},
    {"games_ridewave_howto", StringEncoding::Markup, nullptr},
};
