// The string-table labels that the lesson screens look up, with what each
// does with its text (tutor/string_labels.h has the record). The string
// tables of both languages give every one of them (tests/assets).
#pragma once

#include "tutor/string_labels.h"

inline constexpr TutorStringLabel kLessonScreenStringLabels[] = {
    // The finger positioning guide's bubble: the key's name and how to type
    // it, put into the mark-up as arguments 1 and 2; the ten-key pad's keys
    // off the home keys.
    {"key_positioning_howto", StringEncoding::Markup, nullptr},
    {"fingerpos_nonstandardpos", StringEncoding::Markup, nullptr},
};
