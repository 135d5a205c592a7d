// The string-table labels of the grocery checkout: the title, description and
// how-to-play that the games hall and the pause and end dialogs show. The
// string tables of both languages give every one of them (tests/assets).
#pragma once

#include "tutor/string_labels.h"

inline constexpr TutorStringLabel kCheckoutStringLabels[] = {
    {"games_checkout_title", StringEncoding::Markup, nullptr},
    {"games_checkout_body", StringEncoding::Markup, nullptr},
    {"games_checkout_howto", StringEncoding::Markup, nullptr},
};
