// Reads arbitrary bytes as the user's own text file (from a memory file, for
// the standard keyboard and the ten-key pad) and cleans every text it gives
// for a lesson and for a game. A refusal is fine; a text must hold no zero
// byte, and the cleaned texts only what a user can type. The line-end pass
// and sentence-end passes must give what the shared string's own replace-all
// gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/file_system.h"
#include "tutor/text_cleanup.h"
#include "tutor/text_file_lesson.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::string_view View(const TSharedString& text)
{
    return std::string_view(text.CStr(), static_cast<size_t>(text.Length()));
}

// The line ends as a chain of the shared string's replace-all.
TSharedString ReplacedNewlines(TSharedString text, const TextCleanupOptions& options)
{
    text.Replace("\r\n", "\n", TSharedString::kReplaceAll);
    text.Replace("\r", "\n", TSharedString::kReplaceAll);
    text.Replace("\n\n\n\n", "\n\n", TSharedString::kReplaceAll);
    if (options.settingsMode == kModeTenKey)
        text.Replace("\n\n", "\n", TSharedString::kReplaceAll);
    return text;
}

// The sentence ends after the spaces are collapsed, by replace-all.
TSharedString ReplacedSentenceEnds(TSharedString text, const TextCleanupOptions& options)
{
    TextCleanupOptions oneSpace = options;
    oneSpace.oneSpaceAfterSentence = true;
    CollapseSpaces(text, oneSpace);
    if (!options.oneSpaceAfterSentence)
        text.Replace(". ", ".  ", TSharedString::kReplaceAll);
    return text;
}

void CleanAndCheck(const TSharedString& text, const TextCleanupOptions& options)
{
    TSharedString spaces = text;
    CollapseSpaces(spaces, options);
    Check(spaces == ReplacedSentenceEnds(text, options));
    TSharedString newlines = text;
    NormalizeNewlines(newlines, options);
    Check(newlines == ReplacedNewlines(text, options));

    TSharedString lesson = text;
    NormalizeText(lesson, options);
    for (const char c : View(lesson))
        Check(IsDisplayableChar(static_cast<uint8_t>(c)) || c == '\n');

    TSharedString game = text;
    NormalizeTextForGame(game, kGameWordLimit, options);
    Check(!game.IsEmpty());
    size_t word = 0;
    for (const char c : View(game)) {
        Check(IsDisplayableChar(static_cast<uint8_t>(c)));
        word = c == ' ' ? 0 : word + 1;
        Check(word <= static_cast<size_t>(kGameWordLimit));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(kTextFileLimit) + 16)
        return 0;
    static const uint8_t kNothing = 0;
    RegisterMemoryFile("fuzz/practice.txt", data != nullptr ? data : &kNothing, static_cast<int>(size));
    for (const int mode : {kModeStandard, kModeTenKey}) {
        TextCleanupOptions options;
        options.settingsMode = mode;
        options.profileMode = mode;
        options.oneSpaceAfterSentence = size % 2 == 0;
        TSharedString text;
        if (ReadUserTextFile("fuzz/practice.txt", options, text) != TextFileRefusal::None)
            continue;
        Check(!text.IsEmpty());
        Check(View(text).find('\0') == std::string_view::npos);
        CleanAndCheck(text, options);
    }
    RegisterMemoryFile("fuzz/practice.txt", nullptr, 0);
    return 0;
}
