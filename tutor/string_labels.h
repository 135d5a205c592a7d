// The string-table labels that the tutor core looks up, with what it does
// with each text: whether it goes to the text engine as it stands (UTF-8) or
// becomes single-byte tutor text (Latin-1, escaped on its way to the
// engine), and, for a text used as a printf format, the conversions it must
// hold after the string table has filled its place holders. The string
// tables of both languages give every one of them (tests/assets).
#pragma once

#include "tutor/string_source.h"

struct TutorStringLabel {
    const char* label;
    StringEncoding encoding;
    // For a text used as a printf format, its conversions in order ("d": one
    // integer); null for a plain text.
    const char* format;
};

inline constexpr TutorStringLabel kTutorStringLabels[] = {
    // The main window's title (single-byte: the platform converts it).
    {"windowtitle", StringEncoding::SingleByte, nullptr},
    // The question asked when the window is closed (scripts/yesno.lua).
    {"exittitle", StringEncoding::Markup, nullptr},
    {"exitconfirm", StringEncoding::Markup, nullptr},
    // The players' file: read in part, or not written (scripts/error.lua,
    // scripts/savefailed.lua); the quit question when it is not written.
    {"prefs_damaged_title", StringEncoding::Markup, nullptr},
    {"prefs_damaged_kept", StringEncoding::Markup, nullptr},
    {"prefs_damaged_not_kept", StringEncoding::Markup, nullptr},
    {"save_failed_title", StringEncoding::Markup, nullptr},
    {"save_failed", StringEncoding::Markup, nullptr},
    {"save_cause_full", StringEncoding::Markup, nullptr},
    {"save_cause_denied", StringEncoding::Markup, nullptr},
    {"save_cause_readonly", StringEncoding::Markup, nullptr},
    {"save_cause_missing", StringEncoding::Markup, nullptr},
    {"save_cause_other", StringEncoding::Markup, nullptr},
    {"save_todo_full", StringEncoding::Markup, nullptr},
    {"save_todo_denied", StringEncoding::Markup, nullptr},
    {"save_todo_other", StringEncoding::Markup, nullptr},
    {"exitconfirm_unsaved", StringEncoding::Markup, nullptr},
    {"exit_save_retry", StringEncoding::Markup, nullptr},
    {"exit_without_saving", StringEncoding::Markup, nullptr},
    {"exit_stay", StringEncoding::Markup, nullptr},
    // Units of speed shown with the results and in the reports.
    {"reports_wpm", StringEncoding::Markup, nullptr},
    {"reports_kpm", StringEncoding::Markup, nullptr},
    {"reports_awpm", StringEncoding::Markup, nullptr},
    {"reports_akpm", StringEncoding::Markup, nullptr},
    // The key hint of Tab and Backspace, joined with the key hints of
    // content set 9005.
    {"keys_tab", StringEncoding::SingleByte, nullptr},
    {"keys_tab_howto", StringEncoding::SingleByte, nullptr},
    {"keys_backspace", StringEncoding::SingleByte, nullptr},
    {"keys_backspace_howto", StringEncoding::SingleByte, nullptr},
    // File names of the guide page, below the asset folder.
    {"user_homepage", StringEncoding::SingleByte, nullptr},
    {"user_userguide", StringEncoding::SingleByte, nullptr},
    // The certificate dialog's body, put into a Lua string.
    {"selectcertificate_body_first", StringEncoding::Markup, nullptr},
    {"selectcertificate_body_map", StringEncoding::Markup, nullptr},
    // The introductions of dictation and transcription lessons; the
    // transcription's takes the text's number.
    {"lesson_dictation_intro", StringEncoding::SingleByte, nullptr},
    {"lesson_transcription", StringEncoding::SingleByte, "d"},
    // The entry that leads out of a category of the lesson lists.
    {"lesson_back_menu", StringEncoding::SingleByte, nullptr},
    // What a text label without a "label" of its own looks up.
    {"##", StringEncoding::Markup, nullptr},
};
