// The string-table labels that the lesson screens look up, with what they do
// with each text (tutor/string_labels.h has the fields). The string tables of
// both languages give every one of them (tests/assets).
#pragma once

#include "tutor/string_labels.h"

inline constexpr TutorStringLabel kLessonStringLabels[] = {
    // The keyboard panel's speed dial: its scale on the ten-key pad.
    {"lesson_kpm_min", StringEncoding::Markup, nullptr},
    {"lesson_kpm_low", StringEncoding::Markup, nullptr},
    {"lesson_kpm_lowmid", StringEncoding::Markup, nullptr},
    {"lesson_kpm_mid", StringEncoding::Markup, nullptr},
    {"lesson_kpm_midhigh", StringEncoding::Markup, nullptr},
    {"lesson_kpm_high", StringEncoding::Markup, nullptr},
    {"lesson_kpm_max", StringEncoding::Markup, nullptr},
    // The finger positioning guide's bubble: the key's name and how to type
    // it, put into the mark-up as arguments 1 and 2; the ten-key pad's keys
    // off the home keys.
    {"key_positioning_howto", StringEncoding::Markup, nullptr},
    {"fingerpos_nonstandardpos", StringEncoding::Markup, nullptr},
    // The lesson window: the clock's and the speed's captions, the title by
    // where the lesson came from, the next-key guide (joined with the key's
    // name and how-to without separators) and the ready prompt.
    {"lesson_count_down", StringEncoding::Markup, nullptr},
    {"lesson_count_up", StringEncoding::Markup, nullptr},
    {"lesson_wpm", StringEncoding::Markup, nullptr},
    {"lesson_kpm", StringEncoding::Markup, nullptr},
    {"lesson_header", StringEncoding::Markup, nullptr},
    {"lesson_header_practice", StringEncoding::Markup, nullptr},
    {"lesson_header_history", StringEncoding::Markup, nullptr},
    {"lesson_header_custom", StringEncoding::Markup, nullptr},
    {"lesson_header_speed", StringEncoding::Markup, nullptr},
    {"lesson_press", StringEncoding::Markup, nullptr},
    {"lesson_key", StringEncoding::Markup, nullptr},
    {"lesson_use", StringEncoding::Markup, nullptr},
    {"lesson_enterFirst", StringEncoding::Markup, nullptr},
    {"lesson_enter", StringEncoding::Markup, nullptr},
    // The lesson screen's captions: the panel before typing, the first
    // lesson's note, the results, the buttons, and the keyboard panel's
    // buttons and bars.
    {"lesson_first_time", StringEncoding::Markup, nullptr},
    {"lesson_skip_first", StringEncoding::Markup, nullptr},
    {"lesson_result_accuracy", StringEncoding::Markup, nullptr},
    {"lesson_result_speed", StringEncoding::Markup, nullptr},
    {"lesson_result_errors", StringEncoding::Markup, nullptr},
    {"lesson_result_adjusted", StringEncoding::Markup, nullptr},
    {"lesson_back", StringEncoding::Markup, nullptr},
    {"lesson_print", StringEncoding::Markup, nullptr},
    {"lesson_start_over", StringEncoding::Markup, nullptr},
    {"lesson_end", StringEncoding::Markup, nullptr},
    {"lesson_start", StringEncoding::Markup, nullptr},
    {"lesson_pause", StringEncoding::Markup, nullptr},
    {"lesson_skill", StringEncoding::Markup, nullptr},
    {"lesson_progress", StringEncoding::Markup, nullptr},
    // The lesson choosers: the classroom's button to free practice, their
    // title, the practice chooser's button for a text of the player's own,
    // and the buttons to the designer and to the shipped speed test.
    {"classroom_practice", StringEncoding::Markup, nullptr},
    {"lessons_chooser_title", StringEncoding::Markup, nullptr},
    {"practice_import", StringEncoding::Markup, nullptr},
    {"custom_open_designer", StringEncoding::Markup, nullptr},
    {"speed_builtin", StringEncoding::Markup, nullptr},
    // The finger guide's title and instruction, and the button to it.
    {"fingerguide_title", StringEncoding::Markup, nullptr},
    {"fingerguide_press", StringEncoding::Markup, nullptr},
    {"fingerguide_open", StringEncoding::Markup, nullptr},
    // The key proficiency keyboard: the header, the names and descriptions
    // of the kinds of problem a key can have, and the text of a kind the
    // table does not know; the key report shows them as they stand.
    {"reports_keys_header", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_MIRROR", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_MIRROR", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_DOUB", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_DOUB", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_DROP", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_DROP", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_FING", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_FING", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_HAND", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_HAND", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_NUMB", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_NUMB", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_SYMB", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_SYMB", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_OVERL", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_OVERL", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_RECOV", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_RECOV", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_SHIFT", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_SHIFT", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_SUBST", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_SUBST", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_TRANS", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_TRANS", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_ROW", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_ROW", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_COL", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_COL", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_DATA", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_DATA", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_NONE", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_NONE", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ERR_ROW2", StringEncoding::Markup, nullptr},
    {"IDS_PROG_ESTR_ROW2", StringEncoding::Markup, nullptr},
    {"#", StringEncoding::Markup, nullptr},
    // The practice chooser's detail (the word count, as a text) and the
    // number patterns that write the count in groups of three digits.
    {"practice_num_words", StringEncoding::Markup, "s"},
    {"localizer_number_tens_format", StringEncoding::Markup, "d"},
    {"localizer_number_thousands_format", StringEncoding::Markup, "dd"},
    {"localizer_number_millions_format", StringEncoding::Markup, "ddd"},
    {"localizer_number_billions_format", StringEncoding::Markup, "dddd"},
    // The custom lesson list's description of the lesson selected: where a
    // lesson is typed (by lesson type), transcription and dictation, the two
    // line patterns (a text; then texts: what the text is made of, the
    // length, the time, the speed goal and the errors allowed), the units of
    // the length and the time texts, and what the text is made of (by content
    // source).
    {"custom_lsn_desc_locStr_lt_standard", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_locStr_lt_chamgame", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_locStr_lt_flygame", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_locStr_lt_racegame", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_locStr_lt_subgame", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_locStr_lt_grocgame", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_locStr_lt_spacegame", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_locStr_lt_labgame", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_locStr_lt_speedtest", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_locStr_lt_penguingame", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_locStr_lt_gumballgame", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_locStr_lt_waterracegame", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_frmStr_trans", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_frmStr_dictate", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_format1_standard", StringEncoding::Markup, "s"},
    {"custom_lsn_desc_format1_tenkey", StringEncoding::Markup, "s"},
    {"custom_lsn_desc_format2_standard", StringEncoding::Markup, "sssss"},
    {"custom_lsn_desc_format2_tenkey", StringEncoding::Markup, "sssss"},
    {"custom_lsn_desc_words", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_word", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_keystrokes", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_keystroke", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_strMsg", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_strMsg_one", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_timeStr", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_own_goal", StringEncoding::Markup, nullptr},
    {"custom_lsn_desc_no_error_limit", StringEncoding::Markup, nullptr},
    {"text_top500words", StringEncoding::Markup, nullptr},
    {"text_fiction", StringEncoding::Markup, nullptr},
    {"text_famousquotes", StringEncoding::Markup, nullptr},
    {"text_hurdlewords", StringEncoding::Markup, nullptr},
    {"text_number", StringEncoding::Markup, nullptr},
    {"text_symbol", StringEncoding::Markup, nullptr},
    {"text_businessquizzes", StringEncoding::Markup, nullptr},
    {"text_funfacts", StringEncoding::Markup, nullptr},
    {"text_10key", StringEncoding::Markup, nullptr},
    {"text_commonwords", StringEncoding::Markup, nullptr},
    {"text_misspelledword", StringEncoding::Markup, nullptr},
    {"text_singlekey", StringEncoding::Markup, nullptr},
    {"text_drillkey", StringEncoding::Markup, nullptr},
    {"text_knownkeys", StringEncoding::Markup, nullptr},
    {"text_pattern", StringEncoding::Markup, nullptr},
    {"text_sentences", StringEncoding::Markup, nullptr},
    {"text_paragraphs", StringEncoding::Markup, nullptr},
    {"lesson_content_default_description", StringEncoding::Markup, nullptr},
};
