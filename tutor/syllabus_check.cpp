#include "tutor/syllabus_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "framework/string_table.h"
#include "tutor/content_set.h"
#include "tutor/key_groups.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_info.h"
#include "tutor/safe_format.h"
#include "tutor/teach.h"
#include "tutor/typing_mode.h"

namespace {

constexpr char kSeparator = 7;
constexpr char kLeadByte = 0x1F;
constexpr const char* kModeNames[2] = {"standard", "ten-key"};
constexpr const char* kFolders[2] = {"contents", "contents_sp"};
constexpr const char* kStringFolders[2] = {"strings/en", "strings/sp"};

// The coach's sentence patterns (set 9008) and the values each is given.
struct PatternUse {
    int entry;
    const char* declared;
};
constexpr PatternUse kCoachPatterns[] = {{1, "d"}, {2, "sds"}, {3, "d"}, {4, "d"}, {5, "ds"}};
constexpr const char* kTranscriptionLabel = "lesson_transcription";

// The keys that the placement levels 0 to 7 add, per mode.
constexpr char kPlacementKeys[2][8] = {{'f', 'i', 'p', ',', 'Y', '!', '3', '/'},
                                       {'6', '9', '3', '.', '.', '.', '.', '.'}};

// A key as the messages show it: in quotes, Latin-1 written as UTF-8.
std::string Key(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    std::string text = "\"";
    if (byte < 0x20 || byte == 0x7F) {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", byte);
        text += code;
    } else if (byte < 0x80) {
        text += c;
    } else {
        text += static_cast<char>(0xC0 | (byte >> 6));
        text += static_cast<char>(0x80 | (byte & 0x3F));
    }
    return text + "\"";
}

std::string Text(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// The key group of a character in a mode (tutor/key_groups.h).
int GroupOf(int mode, char c)
{
    return GetModeKeyGroup(mode, c);
}

// The last position whose keys form a group (the positions after it practise
// every key).
int LastGroup(int mode)
{
    return LastPosition(mode) - 1;
}

// Where a file number stands in the syllabus.
struct Slot {
    int mode = 0;
    int position = 0;
    int item = 0;
    bool review = false;
};

// The characters of the key groups from `low` to `high` of a mode.
std::string KeysOfGroups(int mode, int low, int high)
{
    std::string keys;
    for (int c = 1; c < 256; ++c) {
        const int group = GroupOf(mode, static_cast<char>(c));
        if (group >= low && group <= high)
            keys += static_cast<char>(c);
    }
    return keys;
}

// A text written for both languages: the line of each language, named by
// its folder; a text with one line serves both and is named by nothing.
std::vector<std::pair<std::string, std::string>> LanguageLines(const TSharedString& text)
{
    if (Text(text).find('\n') == std::string::npos)
        return {{"", Text(text)}};
    return {{kFolders[0], Text(LanguageLine(text, false))}, {kFolders[1], Text(LanguageLine(text, true))}};
}

// A piece of text as a message quotes it: UTF-8, cut after 40 characters.
std::string Quote(const std::string& latin1)
{
    std::string text;
    size_t count = 0;
    for (char c : latin1) {
        if (++count > 40) {
            text += "...";
            break;
        }
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            text += ' ';
        } else if (byte < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return "\"" + text + "\"";
}

bool IsLetter(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (byte >= 0xC0 && byte != 0xD7 && byte != 0xF7);
}

std::string Lower(std::string word)
{
    for (char& c : word) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
            c = static_cast<char>(byte + 0x20);
    }
    return word;
}

// The words of a token: runs of letters, an apostrophe between two letters
// inside a word ("it's").
std::vector<std::string> WordsOf(std::string_view token)
{
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (IsLetter(c)) {
            word += c;
        } else if (c == '\'' && !word.empty() && i + 1 < token.size() && IsLetter(token[i + 1])) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The tokens of a lesson text: its codes (a lead byte and the byte after it)
// and line ends part them as spaces do.
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string token;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == kLeadByte || c == ' ' || c == '\n' || c == '\r') {
            if (c == kLeadByte)
                ++i;
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
            continue;
        }
        token += c;
    }
    if (!token.empty())
        tokens.push_back(token);
    return tokens;
}

// How a content set is read.
enum class SetKind { Whole, RandomPassages, EntryTable, PassageTable };

struct SetUse {
    int set;
    SetKind kind;
};

// The content sets a code word's text is made from, for a lesson of a mode
// at a syllabus position (ten-key lessons make digits for most words).
std::vector<SetUse> SetsOf(const std::string& word, int mode, int position)
{
    std::vector<SetUse> sets;
    const auto range = [&](int first, int last, SetKind kind) {
        for (int n = first; n <= last; ++n)
            sets.push_back({n, kind});
    };
    const bool tenKey = ModeIndex(mode) == 1;
    if (word == "500_WORDS")
        range(9019, 9019, SetKind::Whole);
    else if (word == "CLASSIC_LIT")
        range(CContentSet::kFirstRandomSet, CContentSet::kLastRandomSet, SetKind::Whole);
    else if (word == "FAMOUS_QUOTES")
        range(9026, 9026, SetKind::RandomPassages);
    else if (word == "HURDLE_WORDS")
        range(9022, 9022, SetKind::Whole);
    else if (word == "NUMBER_PRACTICE")
        range(9024, 9024, SetKind::RandomPassages);
    else if (word == "SYMBOL_TEXT")
        range(9028, 9028, SetKind::RandomPassages);
    else if (word == "FUN_FACTS")
        range(9021, 9021, SetKind::RandomPassages);
    else if (word == "PATTERN_WORDS")
        range(9063, 9063, SetKind::Whole);
    else if (word == "TRANSCRIPTION")
        range(9050, 9061, SetKind::Whole);
    else if (word == "DICTATION")
        range(9064, 9073, SetKind::Whole);
    else if (tenKey)
        return sets;  // ten-key digits
    else if (word == "COMMON_WORDS")
        range(9074, 9079, SetKind::Whole);
    else if (word == "PARAGRAPHS")
        range(9080, 9082, SetKind::RandomPassages);
    else if (word == "BASIC")
        range(9100 + position, 9100 + position, SetKind::EntryTable);
    else if (word == "PROFICIENCY_EVAL")
        range(9125 + position / 3, 9125 + position / 3, SetKind::PassageTable);
    else if (word == "SENTENCES") {
        // Positions outside 11 to 24 draw one from 12 to 24.
        const int low = position < 11 || position > 24 ? 12 : position;
        const int high = position < 11 || position > 24 ? 24 : position;
        for (int p = low; p <= high; ++p) {
            for (int base : {9165, 9150, 9134})
                sets.push_back({base + p - 10, SetKind::RandomPassages});
        }
    }
    return sets;
}

// What a generated text is made of, from the sets of one language for one
// age value: the pieces the rule draws and how it draws them.
struct RuleText {
    enum class Draw {
        Repeats,  // pieces again and again up to the length (basic drills)
        Once,     // each piece at most once (words, random passages)
        Chosen,   // `wanted` pieces, whatever the length (proficiency)
        Whole,    // one whole text, its length not asked for
    };
    Draw draw = Draw::Once;
    std::vector<std::string> pieces;
    int wanted = 0;
    int joint = 1;   // characters between two pieces
    int target = 0;  // the characters asked for
};

// Splits at a byte, the pieces between two of them (none before the first).
std::vector<std::string> Between(const std::string& bytes, char separator)
{
    std::vector<std::string> pieces;
    size_t start = bytes.find(separator);
    while (start != std::string::npos) {
        const size_t end = bytes.find(separator, start + 1);
        if (end == std::string::npos)
            break;
        pieces.push_back(bytes.substr(start + 1, end - start - 1));
        start = end;
    }
    return pieces;
}

// A random passage as the lesson gets it: a lead byte and "@" a line feed, a
// lead byte and "A" or ")" a space, other codes gone; no blanks at its end.
std::string PassageText(const std::string& passage)
{
    std::string text;
    for (size_t i = 0; i < passage.size(); ++i) {
        if (passage[i] != kLeadByte) {
            text += passage[i];
            continue;
        }
        const char next = i + 1 < passage.size() ? passage[i + 1] : '\0';
        if (next == '@')
            text += '\n';
        else if (next == 'A' || next == ')')
            text += ' ';
        ++i;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// The passages of a passage table: each ends at a lead byte right after a
// byte 7, the next starts two bytes later. The bytes 7 between its sentences
// stay (the lesson spaces them by the learner's setting); those at its end
// go.
std::vector<std::string> TablePassages(const std::string& bytes)
{
    std::vector<std::string> passages;
    size_t start = 0;
    for (size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] != kLeadByte || bytes[i - 1] != kSeparator)
            continue;
        std::string passage = bytes.substr(start, i - start);
        while (!passage.empty() && (passage.back() == ' ' || passage.back() == kSeparator))
            passage.pop_back();
        passages.push_back(passage);
        start = std::min(i + 2, bytes.size());
    }
    return passages;
}

std::vector<std::string> SplitWords(const std::string& bytes)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : bytes) {
        if (c == ' ' || c == kSeparator) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

class SyllabusChecker {
public:
    SyllabusChecker(const std::vector<SyllabusFile>& files, const ContentSetReader& readSet,
                    const StringTableReader& readStrings, const LessonWords* words)
        : m_files(files), m_readSet(readSet), m_readStrings(readStrings), m_words(words)
    {
    }

    std::vector<std::string> Run()
    {
        MakeSlots();
        IndexFiles();
        ReadKeyOrders();
        for (int mode = 0; mode < 2; ++mode)
            CheckRuns(mode);
        for (const auto& [number, file] : m_byNumber) {
            CheckFile(*file, m_slots.at(number));
            CheckWhatIsTyped(*file, m_slots.at(number));
        }
        CheckAdvancedQuizzes();
        for (int mode = 0; mode < 2; ++mode) {
            for (int language = 0; language < 2; ++language)
                CheckKeyOrder(mode, language);
            // Both languages teach the same keyboard.
            if (m_haveOrders[0] && m_haveOrders[1] && m_orders[0][mode] != m_orders[1][mode])
                Say(kFolders[1],
                    std::string("the ") + kModeNames[mode] + " key order differs from the one of " + kFolders[0]);
        }
        CheckSets();
        for (int language = 0; language < 2; ++language) {
            CheckCoachPatterns(language);
            CheckTranscriptionInstructions(language);
        }
        return m_messages;
    }

private:
    void Say(const std::string& where, const std::string& what) { m_messages.push_back(where + ": " + what); }

    void MakeSlots()
    {
        for (int mode = 0; mode < 2; ++mode) {
            for (int p = 0; p <= LastPosition(mode); ++p) {
                for (int item = 0; item < ItemCount(mode, p); ++item)
                    m_slots[FirstLessonNumber(mode, p) + item] = {mode, p, item, false};
            }
            const int first = mode == 1 ? kTenKeyReviewFirst : kStandardReviewFirst;
            for (int k = 0; k < kReviewCount; ++k)
                m_slots[first + k] = {mode, LastPosition(mode), 0, true};
        }
    }

    void IndexFiles()
    {
        for (const SyllabusFile& file : m_files) {
            if (m_slots.count(file.number) == 0) {
                Say(file.where, "lesson file " + Name(file.number) + " is no file of the syllabus");
            } else if (!m_byNumber.emplace(file.number, &file).second) {
                Say(file.where, "lesson file " + Name(file.number) + " is given twice");
            }
        }
    }

    static std::string Name(int number)
    {
        char name[16];
        std::snprintf(name, sizeof name, "0%d", number);
        return name;
    }

    const LessonDefinition* Find(int number) const
    {
        const auto found = m_byNumber.find(number);
        return found != m_byNumber.end() ? &found->second->definition : nullptr;
    }

    const std::string& Where(int number) const { return m_byNumber.at(number)->where; }

    void ReadKeyOrders()
    {
        for (int language = 0; language < 2; ++language) {
            std::string bytes;
            m_haveOrders[language] = m_readSet(CKnownKeys::kKeyOrderSet, language == 1, bytes);
            if (!m_haveOrders[language]) {
                Say(kFolders[language],
                    "content set " + std::to_string(CKnownKeys::kKeyOrderSet) + " (the key orders) is missing");
                continue;
            }
            const size_t zero = bytes.find('\0');
            if (zero != std::string::npos)
                bytes.resize(zero);
            for (int mode = 0; mode < 2; ++mode) {
                int start = 0;
                int length = 0;
                CContentSet::FindEntry(bytes.data(), static_cast<int>(bytes.size()), mode, start, length);
                m_orders[language][mode] = bytes.substr(static_cast<size_t>(start), static_cast<size_t>(length));
            }
        }
    }

    void CheckRuns(int mode)
    {
        const int last = LastPosition(mode);
        for (int p = 0; p <= last; ++p) {
            const int first = FirstLessonNumber(mode, p);
            const int count = ItemCount(mode, p);
            int firstEvaluation = -1;
            for (int item = 0; item < count; ++item) {
                const LessonDefinition* d = Find(first + item);
                if (d == nullptr) {
                    Say("syllabus", "lesson file " + Name(first + item) + " (" + kModeNames[mode] + " position " +
                                        std::to_string(p) + ", item " + std::to_string(item) + ") is missing");
                } else if (d->evaluation && firstEvaluation < 0) {
                    firstEvaluation = item;
                }
            }
            if (p == last)
                continue;
            if (firstEvaluation < 0) {
                Say("syllabus",
                    std::string(kModeNames[mode]) + " position " + std::to_string(p) + " has no evaluation item");
                continue;
            }
            // At every third standard position a proficiency builder follows
            // the evaluation: the next item, judged as an evaluation too.
            if (mode == 0 && p > 0 && p % 3 == 0) {
                const LessonDefinition* next = Find(first + firstEvaluation + 1);
                if (firstEvaluation + 1 >= count || (next != nullptr && !next->evaluation))
                    Say(Where(first + firstEvaluation), "standard position " + std::to_string(p) +
                                                            " needs an evaluation item after its first one (item " +
                                                            std::to_string(firstEvaluation) +
                                                            ") for the proficiency builder");
            }
        }
        const int reviews = mode == 1 ? kTenKeyReviewFirst : kStandardReviewFirst;
        for (int k = 0; k < kReviewCount; ++k) {
            if (Find(reviews + k) == nullptr)
                Say("syllabus", "review lesson file " + Name(reviews + k) + " (" + kModeNames[mode] + ") is missing");
        }
    }

    void CheckFile(const SyllabusFile& file, const Slot& slot)
    {
        const LessonDefinition& d = file.definition;
        const std::string& where = file.where;
        const std::string chars = Text(d.characters);

        if (!slot.review && (d.position != slot.position || d.item != slot.item))
            Say(where, "the fields say position " + std::to_string(d.position) + ", item " + std::to_string(d.item) +
                           "; the file number " + Name(file.number) + " says position " +
                           std::to_string(slot.position) + ", item " + std::to_string(slot.item));

        const int level = slot.review ? 2 : PositionLevel(slot.mode, slot.position);
        if (d.level != level)
            Say(where, "level " + std::to_string(d.level) + "; " +
                           (slot.review ? std::string("review lessons are level 2")
                                        : std::string("lessons of ") + kModeNames[slot.mode] + " position " +
                                              std::to_string(slot.position) + " are level " + std::to_string(level)));

        if (d.evaluation && (slot.review || slot.position == LastPosition(slot.mode)))
            Say(where,
                slot.review ? "a review lesson is no evaluation item" : "the last position has no evaluation items");

        // Each language's file stores one line of each text.
        const std::pair<const char*, TSharedString> texts[] = {
            {"title", d.title},
            {"description", d.description},
            {"text", d.contentFromCode ? TSharedString() : d.content}};
        for (const auto& [name, text] : texts) {
            const std::string bytes = Text(text);
            const auto feeds = std::count(bytes.begin(), bytes.end(), '\n');
            if (feeds > 1)
                Say(where, std::string("the ") + name + " holds " + std::to_string(feeds) +
                               " line feeds; one parts its English line from its Spanish one");
        }

        if (!slot.review && slot.position == 0) {
            if (chars != "diagnostic")
                Say(where, "the placement test at position 0 has the characters text \"diagnostic\"");
            for (const auto& [language, content] : LanguageLines(d.contentFromCode ? TSharedString() : d.content)) {
                int marks = 0;
                for (size_t at = content.find("\x1F~"); at != std::string::npos; at = content.find("\x1F~", at + 2))
                    ++marks;
                if (marks < 1 || marks > CLessonInfo::kMaxCheckpoints)
                    Say(where, "the placement text" + (language.empty() ? std::string() : " of " + language) +
                                   " holds " + std::to_string(marks) + " checkpoints (\\~); it needs 1 to " +
                                   std::to_string(CLessonInfo::kMaxCheckpoints));
            }
        } else if (chars == "diagnostic") {
            Say(where, "\"diagnostic\" marks only the placement test at position 0");
        } else if (chars != "advanced") {
            CheckCharacters(where, chars, slot);
            if (d.evaluation && !slot.review && slot.position <= LastGroup(slot.mode) && !chars.empty())
                CheckEvaluationKey(where, chars.back(), slot);
        }

        if (!d.contentFromCode && !slot.review && slot.position >= 1 && slot.position <= LastGroup(slot.mode))
            CheckFixedText(where, Text(d.content), slot);

        // Every lesson after the placement test counts as a syllabus lesson,
        // but the proficiency builders: with the problem-keys flag a number
        // above 0 would make them the advanced quiz.
        if ((slot.review || slot.position > 0) && d.syllabusLessonNumber <= 0 && !d.problemKeys)
            Say(where, "syllabus lesson number " + std::to_string(d.syllabusLessonNumber) +
                           ": a lesson after the placement test counts as a syllabus lesson (above 0)");

        if (d.problemKeys && d.syllabusLessonNumber > 0 && chars != "advanced")
            Say(where, "the problem-keys flag with syllabus lesson number " + std::to_string(d.syllabusLessonNumber) +
                           " makes the advanced quiz: its characters text is \"advanced\"");

        if (LocationCodeType(d.locationCode) < 0)
            Say(where, "location code \"" + Text(d.locationCode) + "\" is unknown");

        if (d.contentFromCode) {
            const ContentCodeWord* word = FindContentCodeWord(d.content);
            if (word == nullptr) {
                Say(where, "content code \"" + Text(d.content) + "\" is unknown");
            } else {
                CheckCodeWordPosition(where, word->word, slot);
                m_transcriptions = m_transcriptions || std::string_view(word->word) == "TRANSCRIPTION";
                for (const SetUse& use : SetsOf(word->word, slot.mode, slot.position))
                    m_setUses.emplace(std::make_pair(use.set, use.kind), SetUser{word->word, where});
            }
            if (d.textLength < 1 || d.textLength > 32767)
                Say(where,
                    "text length " + std::to_string(d.textLength) + " of a generated text is outside 1 to 32767");
        }
    }

    // What a learner types, as each learner gets it: the words of a written
    // text, the share of the new keys in every quiz and drill, the length of
    // a generated text.
    void CheckWhatIsTyped(const SyllabusFile& file, const Slot& slot)
    {
        const LessonDefinition& d = file.definition;
        const std::string& where = file.where;
        const bool groupPosition = !slot.review && slot.position >= 1 && slot.position <= LastGroup(slot.mode);
        const bool quiz = d.evaluation && groupPosition && !d.problemKeys;
        const bool drill = groupPosition && LocationCodeType(d.locationCode) == 1;
        const std::string kind = quiz ? "evaluation text" : "drill";
        if (!d.contentFromCode) {
            for (const auto& [language, text] : LanguageLines(d.content)) {
                if (m_words != nullptr)
                    CheckWords(where, text, language);
                if ((quiz || drill) && !HasNewKeyShare(text, 0, slot))
                    Say(where, "the " + kind + " holds " + Percent(text, 0, slot) + " of the new keys " +
                                   Quote(NewKeys(slot)) + " of position " + std::to_string(slot.position) +
                                   "; it holds at least " + std::to_string(kMinNewKeyPercent) + "%" +
                                   (language.empty() ? std::string() : " (" + language + ")"));
            }
            return;
        }
        const ContentCodeWord* word = FindContentCodeWord(d.content);
        if (word == nullptr)
            return;
        const bool standard = groupPosition && ModeIndex(slot.mode) == 0;
        const bool sentences = standard && slot.position >= kFirstSentenceFloor &&
                               word->word == std::string("SENTENCES");
        // The drill lines from position 10 on, the last position's (which
        // knows every key) too.
        const bool phrases = ModeIndex(slot.mode) == 0 && !slot.review && slot.position >= 10 &&
                             word->word == std::string("BASIC");
        for (int language = 0; language < 2; ++language) {
            bool shortReported = false;
            bool keysReported = false;
            for (int age = 0; age < 3; ++age) {
                for (const RuleText& rule : RuleTexts(word->word, d, slot, language, age)) {
                    if (!shortReported)
                        shortReported = CheckLength(where, word->word, rule, language, age);
                    if ((quiz || drill) && !keysReported)
                        keysReported = CheckNewKeys(where, kind, word->word, rule, slot, language, age);
                    if (sentences)
                        CheckSentenceShare(where, rule, slot, language, age);
                    if (phrases && age == 0)
                        CheckPhrases(where, rule, slot, language);
                }
            }
        }
    }

    // The sentences of a position that teaches marks, digits or symbols hold its
    // keys as its quizzes do: at least kMinNewKeyPercent of all their text,
    // each sentence with the two spaces a learner may put after it.
    void CheckSentenceShare(const std::string& where, const RuleText& rule, const Slot& slot, int language, int age)
    {
        std::string all;
        for (const std::string& piece : rule.pieces)
            all += piece + std::string(static_cast<size_t>(rule.joint), ' ');
        if (all.empty() || HasNewKeyShare(all, 0, slot) || !m_reported.insert(where + AgeName(language, age)).second)
            return;
        Say(where, "the sentences hold " + Percent(all, 0, slot) + " of the new keys " + Quote(NewKeys(slot)) +
                       " of position " + std::to_string(slot.position) + "; they hold at least " +
                       std::to_string(kMinNewKeyPercent) + "%" + AgeName(language, age));
    }

    // The drill lines of a position from 10 on put marks only where a
    // phrase of the phrase list puts them, and follow a phrase with no word
    // in small letters (one report of each per set and language).
    void CheckPhrases(const std::string& where, const RuleText& rule, const Slot& slot, int language)
    {
        if (m_words == nullptr || m_words->phrases[language].empty())
            return;
        const std::set<std::string>& phrases = m_words->phrases[language];
        const std::string position = std::to_string(slot.position);
        const auto report = [&](const std::string& fault, const std::string& piece,
                                const std::vector<std::string>& tokens) {
            if (tokens.empty() || !m_reported.insert(fault + " " + position + kFolders[language]).second)
                return;
            std::string quoted;
            for (const std::string& token : tokens)
                quoted += (quoted.empty() ? "" : ", ") + Quote(token);
            Say(where, "the drill lines of position " + position + " " + fault + ": BASIC draws " + Quote(piece) +
                           " (" + quoted + ") (" + kFolders[language] + ")");
        };
        for (const std::string& piece : rule.pieces) {
            report("put marks outside the phrases of the phrase list", piece, MarksOutsidePhrases(piece, phrases));
            report("follow a phrase with a word in small letters", piece, SmallWordsAfterPhrases(piece, phrases));
        }
    }

    static std::string AgeName(int language, int age)
    {
        return std::string(" (") + kFolders[language] + ", age value " + std::to_string(age) + ")";
    }

    std::string NewKeys(const Slot& slot) const { return KeysOfGroups(slot.mode, slot.position, slot.position); }

    // The characters a piece of text takes up in a lesson: its own, with a
    // separator (byte 7) taking `joint` spaces, and the `joint` spaces after
    // it; and how many of them are keys of the position.
    std::pair<size_t, size_t> NewKeyCount(const std::string& text, int joint, const Slot& slot) const
    {
        size_t length = static_cast<size_t>(joint);
        size_t keys = 0;
        for (char c : text) {
            length += c == kSeparator ? static_cast<size_t>(std::max(joint, 1)) : 1;
            keys += GroupOf(slot.mode, c) == slot.position ? 1 : 0;
        }
        return {keys, length};
    }

    bool HasNewKeyShare(const std::string& text, int joint, const Slot& slot) const
    {
        const auto [keys, length] = NewKeyCount(text, joint, slot);
        return keys * 100 >= length * static_cast<size_t>(kMinNewKeyPercent);
    }

    std::string Percent(const std::string& text, int joint, const Slot& slot) const
    {
        const auto [keys, length] = NewKeyCount(text, joint, slot);
        char percent[16];
        std::snprintf(percent, sizeof percent, "%.1f%%", length == 0 ? 0.0 : 100.0 * double(keys) / double(length));
        return percent;
    }

    // Every word of a written text is in its language's word list, or its
    // token is a drill group. A text that serves both languages is read in
    // both.
    void CheckWords(const std::string& where, const std::string& text, const std::string& language)
    {
        std::set<std::string> reported;
        for (int l = 0; l < 2; ++l) {
            if (!language.empty() && language != kFolders[l])
                continue;
            const std::set<std::string>& known = m_words->words[l];
            if (known.empty())
                continue;  // no word list of this language
            for (const std::string& token : Tokens(text)) {
                if (IsDrillGroup(token))
                    continue;
                for (const std::string& w : WordsOf(token)) {
                    // A word as written, in small letters (a capital opens a
                    // sentence), or capitalised (a name in an address).
                    std::string name = Lower(w);
                    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
                    if (known.count(w) != 0 || known.count(Lower(w)) != 0 || known.count(name) != 0)
                        continue;
                    if (reported.insert(w + kFolders[l]).second)
                        Say(where, Quote(w) + " of the lesson text is neither a word of the word list of " +
                                       kFolders[l] + " nor in a drill group");
                }
            }
        }
    }

    // A generated text that may come out shorter than half its length.
    bool CheckLength(const std::string& where, const std::string& word, const RuleText& rule, int language, int age)
    {
        if (rule.draw == RuleText::Draw::Whole)
            return false;
        std::vector<size_t> lengths;
        for (const std::string& piece : rule.pieces) {
            if (piece.find_first_not_of(' ') != std::string::npos)
                lengths.push_back(piece.size());
        }
        size_t made = 0;
        std::string how = "at most";
        if (rule.draw == RuleText::Draw::Repeats) {
            if (!lengths.empty())
                return false;
        } else if (rule.draw == RuleText::Draw::Once) {
            for (size_t length : lengths)
                made += length + static_cast<size_t>(rule.joint);
        } else {
            std::sort(lengths.begin(), lengths.end());
            how = "as few as";
            for (size_t k = 0; k < lengths.size() && k < static_cast<size_t>(rule.wanted); ++k)
                made += lengths[k] + static_cast<size_t>(rule.joint);
        }
        made -= std::min(made, static_cast<size_t>(rule.joint));
        if (2 * made >= static_cast<size_t>(rule.target))
            return false;
        Say(where, word + " makes " + how + " " + std::to_string(made) + " of the " + std::to_string(rule.target) +
                       " characters asked" + AgeName(language, age));
        return true;
    }

    // A quiz or drill whose rule may draw a piece with too few new keys: its
    // text, made of such pieces, could fall short of the share.
    bool CheckNewKeys(const std::string& where, const std::string& kind, const std::string& word, const RuleText& rule,
                      const Slot& slot, int language, int age)
    {
        for (const std::string& piece : rule.pieces) {
            if (piece.find_first_not_of(' ') == std::string::npos || HasNewKeyShare(piece, rule.joint, slot))
                continue;
            Say(where, "the " + kind + " may hold less than " + std::to_string(kMinNewKeyPercent) +
                           "% of the new keys " + Quote(NewKeys(slot)) + " of position " +
                           std::to_string(slot.position) + ": " + word + " draws " + Quote(piece) + " (" +
                           Percent(piece, rule.joint, slot) + ")" + AgeName(language, age));
            return true;
        }
        return false;
    }

    // The bytes of a set (up to a zero byte), read once; null when missing.
    const std::string* SetBytes(int set, int language)
    {
        const auto key = std::make_pair(set, language);
        auto found = m_setCache.find(key);
        if (found == m_setCache.end()) {
            std::string bytes;
            std::optional<std::string> value;
            if (m_readSet(set, language == 1, bytes)) {
                const size_t zero = bytes.find('\0');
                if (zero != std::string::npos)
                    bytes.resize(zero);
                value = bytes;
            }
            found = m_setCache.emplace(key, value).first;
        }
        return found->second ? &*found->second : nullptr;
    }

    // The texts a code word's rule can make for a learner of a language and
    // age value at the lesson's place: one for each set it may read (the
    // generated digits of the ten-key pad are none).
    std::vector<RuleText> RuleTexts(const std::string& word, const LessonDefinition& d, const Slot& slot, int language,
                                    int age)
    {
        const int level = slot.review ? 2 : PositionLevel(slot.mode, slot.position);
        const int length = AgeTextLength(d.textLength, age);
        std::vector<RuleText> texts;
        if (word == "COMMON_WORDS" && ModeIndex(slot.mode) == 0) {
            texts.push_back(CommonWords(d, slot, language, age, length));
            return texts;
        }
        for (const SetUse& use : SetsOf(word, slot.mode, slot.position)) {
            const std::string* bytes = SetBytes(use.set, language);
            if (bytes == nullptr)
                continue;  // CheckSets reports it
            RuleText text;
            text.target = length;
            if (word == "SENTENCES") {
                // The set of the age value.
                const int base = age == 0 ? 9165 : age == 1 ? 9150 : 9134;
                if (use.set < base || use.set > base + 14)
                    continue;
            }
            if (word == "PARAGRAPHS" && use.set != (age == 2 ? 9080 : age == 1 ? 9081 : 9082))
                continue;
            switch (use.kind) {
            case SetKind::RandomPassages:
                for (const std::string& passage : Between(*bytes, kSeparator))
                    text.pieces.push_back(PassageText(passage));
                text.joint = 2;
                text.target = length * (level == 2 ? 2 : 1);
                break;
            case SetKind::EntryTable:
                text.draw = RuleText::Draw::Repeats;
                text.pieces = Between(std::string(1, kSeparator) + *bytes, kSeparator);
                break;
            case SetKind::PassageTable:
                text.draw = RuleText::Draw::Chosen;
                text.pieces = TablePassages(*bytes);
                text.wanted = age >= 2 ? 3 : 2;
                text.joint = slot.position > 11 ? 2 : 1;
                break;
            case SetKind::Whole:
                if (word == "TRANSCRIPTION" || word == "DICTATION") {
                    text.draw = RuleText::Draw::Whole;
                    text.pieces.push_back(*bytes);
                } else if (word == "CLASSIC_LIT") {
                    text.draw = RuleText::Draw::Repeats;
                    text.pieces.push_back(*bytes);
                } else {
                    text.pieces = SplitWords(*bytes);
                }
                break;
            }
            texts.push_back(text);
        }
        // Classic literature reads one of its sets after another.
        if (word == "CLASSIC_LIT" && texts.size() > 1) {
            for (size_t k = 1; k < texts.size(); ++k)
                texts[0].pieces.push_back(texts[k].pieces.front());
            texts.resize(1);
        }
        return texts;
    }

    // The common words a learner of an age value can be given at a
    // position: the words of the age's word set that are made of known keys,
    // hold a key of the lesson's keys and are not too long. Where the coach's
    // problem keys choose the words, any known key may.
    RuleText CommonWords(const LessonDefinition& d, const Slot& slot, int language, int age, int length)
    {
        RuleText text;
        text.target = length;
        const int stage = slot.review ? LastPosition(slot.mode) : slot.position;
        const bool early = stage < 11;
        const int set = (age == 0 ? 9074 : age == 1 ? 9076 : 9078) + (early ? 0 : 1);
        const size_t longest = age == 0 ? (early ? 8 : 12) : age == 1 ? (early ? 10 : 12) : (early ? 12 : 15);
        const std::string known = KeysOfGroups(slot.mode, 1, std::min(stage, LastGroup(slot.mode)));
        std::string keys = Text(d.characters);
        if (stage < 6 || d.problemKeys || stage == 11 || stage == 12 || keys == "advanced")
            keys = known;
        const std::string* bytes = SetBytes(set, language);
        if (bytes == nullptr)
            return text;
        for (const std::string& w : SplitWords(*bytes)) {
            if (w.size() > longest)
                continue;
            bool hit = false;
            bool unknown = false;
            for (char c : Lower(w)) {
                hit = hit || keys.find(c) != std::string::npos;
                unknown = unknown || (GroupOf(slot.mode, c) > stage);
            }
            if (hit && !unknown)
                text.pieces.push_back(w);
        }
        return text;
    }

    // One advanced quiz per mode, at the last position: the lesson after
    // which the certificate of the whole course is offered.
    void CheckAdvancedQuizzes()
    {
        int count[2] = {0, 0};
        for (const auto& [number, file] : m_byNumber) {
            const Slot& slot = m_slots.at(number);
            if (Text(file->definition.characters) != "advanced")
                continue;
            ++count[slot.mode];
            if (slot.review || slot.position != LastPosition(slot.mode))
                Say(file->where,
                    std::string("the advanced quiz belongs to the last ") + kModeNames[slot.mode] + " position");
        }
        for (int mode = 0; mode < 2; ++mode) {
            if (count[mode] != 1)
                Say("syllabus", std::string("the ") + kModeNames[mode] + " syllabus has " +
                                    std::to_string(count[mode]) + " advanced quizzes; it has one");
        }
    }

    // Code words whose sets are read by the user's position: sentences below
    // position 11 come from positions 12 to 24, whose keys are not known
    // yet; the proficiency evaluation below position 3 reads set 9125, the
    // basic set of position 25.
    void CheckCodeWordPosition(const std::string& where, const std::string& word, const Slot& slot)
    {
        if (ModeIndex(slot.mode) != 0 || slot.review)
            return;
        if (word == "SENTENCES" && slot.position < 11)
            Say(where,
                "SENTENCES at position " + std::to_string(slot.position) +
                    " draws sentences of positions 12 to 24, whose keys are not known yet (from position 11 on)");
        if (word == "PROFICIENCY_EVAL" && slot.position < 3)
            Say(where, "PROFICIENCY_EVAL at position " + std::to_string(slot.position) +
                           " reads set 9125, the basic set of position 25 (from position 3 on)");
        else if (word == "PROFICIENCY_EVAL" && slot.position % 3 != 0 && slot.position <= LastGroup(slot.mode))
            Say(where, "PROFICIENCY_EVAL at position " + std::to_string(slot.position) +
                           " reads the passages of position " + std::to_string(slot.position / 3 * 3) +
                           ", without the keys taught since (only at positions 3, 6 ... 24)");
    }

    // An evaluation item makes every key of its position known: its
    // characters text ends with the position's last key in the key order.
    void CheckEvaluationKey(const std::string& where, char last, const Slot& slot)
    {
        for (int language = 0; language < 2; ++language) {
            if (!m_haveOrders[language])
                continue;
            const std::string& order = m_orders[language][slot.mode];
            char expected = 0;
            for (char c : order) {
                if (GroupOf(slot.mode, c) == slot.position)
                    expected = c;
            }
            if (expected != 0 && last != expected)
                Say(where, "the evaluation item's characters text ends with " + Key(last) + ", not with " +
                               Key(expected) + ", the last key of position " + std::to_string(slot.position) +
                               " in the " + kModeNames[slot.mode] + " key order (" + kFolders[language] + ")");
        }
    }

    // A text written into a lesson uses only the keys known at its position:
    // those of its group and the groups before it (and spaces, line ends and
    // the codes of lesson texts).
    void CheckFixedText(const std::string& where, const std::string& text, const Slot& slot)
    {
        std::set<char> reported;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == kLeadByte) {
                ++i;
                continue;
            }
            if (c == ' ' || c == '\n')
                continue;
            const int group = GroupOf(slot.mode, c);
            if ((group < 1 || group > slot.position) && reported.insert(c).second)
                Say(where, "key " + Key(c) + " of the lesson text is not known at " + kModeNames[slot.mode] +
                               " position " + std::to_string(slot.position) +
                               (group > 0 ? " (it is taught at position " + std::to_string(group) + ")"
                                          : " (no position teaches it)"));
        }
    }

    void CheckCharacters(const std::string& where, const std::string& chars, const Slot& slot)
    {
        for (char c : chars) {
            for (int language = 0; language < 2; ++language) {
                if (m_haveOrders[language] && m_orders[language][slot.mode].find(c) == std::string::npos)
                    Say(where, "key " + Key(c) + " of the characters text is not in the " + kModeNames[slot.mode] +
                                   " key order (" + kFolders[language] + ")");
            }
            if (!slot.review && slot.position >= 1 && slot.position <= LastGroup(slot.mode) &&
                GroupOf(slot.mode, c) != slot.position)
                Say(where, "key " + Key(c) + " of the characters text is in group " +
                               std::to_string(GroupOf(slot.mode, c)) + ", not in group " +
                               std::to_string(slot.position) + " that position " + std::to_string(slot.position) +
                               " teaches");
        }
    }

    void CheckKeyOrder(int mode, int language)
    {
        if (!m_haveOrders[language])
            return;
        const std::string& order = m_orders[language][mode];
        const std::string where = kFolders[language];
        const std::string name = std::string(kModeNames[mode]) + " key order";
        for (size_t i = 0; i < order.size(); ++i) {
            if (order.find(order[i]) != i)
                Say(where, "key " + Key(order[i]) + " is twice in the " + name);
        }
        // The order teaches the groups one after the other: the key group of
        // every key, and no key of a group missing.
        int previousGroup = 0;
        for (char c : order) {
            const int group = GroupOf(mode, c);
            if (group == 0) {
                Say(where, "key " + Key(c) + " of the " + name + " is in no key group");
                continue;
            }
            if (group < previousGroup)
                Say(where, "key " + Key(c) + " of group " + std::to_string(group) + " comes after a key of group " +
                               std::to_string(previousGroup) + " in the " + name);
            previousGroup = std::max(previousGroup, group);
        }
        for (int c = 1; c < 256; ++c) {
            const int group = GroupOf(mode, static_cast<char>(c));
            if (group > 0 && order.find(static_cast<char>(c)) == std::string::npos)
                Say(where, "key " + Key(static_cast<char>(c)) + " of group " + std::to_string(group) +
                               " is missing from the " + name);
        }
        // The keys known from the start of level 1.
        const size_t count = static_cast<size_t>(CKnownKeys::StartCount(mode, 1));
        const std::string head = order.substr(0, count);
        std::string expected;
        if (mode == 0) {
            for (int c = 1; c < 256; ++c) {
                const int group = GetKeyGroup(static_cast<char>(c));
                if (group >= 1 && group <= 10)
                    expected += static_cast<char>(c);
            }
        } else {
            expected = "0123456789.";
        }
        const std::string what = mode == 0 ? "the keys of groups 1 to 10" : "the digits and \".\"";
        for (char c : expected) {
            if (head.find(c) == std::string::npos)
                Say(where, "key " + Key(c) + " is not among the first " + std::to_string(count) + " keys of the " +
                               name + " (" + what + ")");
        }
        for (char c : head) {
            if (expected.find(c) == std::string::npos)
                Say(where, "key " + Key(c) + " is among the first " + std::to_string(count) + " keys of the " + name +
                               ", which are " + what);
        }
        // The placement test adds these keys level by level: each is in the
        // order, none before the one of the level below.
        size_t previous = 0;
        char previousKey = 0;
        for (char key : kPlacementKeys[mode]) {
            const size_t at = order.find(key);
            if (at == std::string::npos) {
                Say(where, "placement key " + Key(key) + " is not in the " + name);
                continue;
            }
            if (previousKey != 0 && at < previous)
                Say(where, "placement key " + Key(key) + " comes before " + Key(previousKey) + " in the " + name);
            previous = at;
            previousKey = key;
        }
    }

    void CheckSets()
    {
        std::set<std::pair<int, int>> missing;
        for (const auto& [use, user] : m_setUses) {
            const auto [set, kind] = use;
            for (int language = 0; language < 2; ++language) {
                const std::string where = kFolders[language];
                const std::string cause = " (" + user.word + ", at " + user.where + ")";
                std::string bytes;
                if (!m_readSet(set, language == 1, bytes)) {
                    if (missing.emplace(set, language).second)
                        Say(where, "content set " + std::to_string(set) + " is missing" + cause);
                    continue;
                }
                const size_t zero = bytes.find('\0');
                if (zero != std::string::npos)
                    bytes.resize(zero);
                if (kind == SetKind::RandomPassages &&
                    (bytes.empty() || bytes.front() != kSeparator || bytes.back() != kSeparator))
                    Say(where, "content set " + std::to_string(set) +
                                   " opens and closes with a separator (\"#! leading separator\"): its passages are "
                                   "drawn at random" +
                                   cause);
                if (kind == SetKind::EntryTable || kind == SetKind::PassageTable) {
                    size_t entries = 0;
                    for (size_t i = 0; i < bytes.size(); ++i) {
                        if (bytes[i] == kSeparator &&
                            (kind == SetKind::EntryTable || (i + 1 < bytes.size() && bytes[i + 1] == kLeadByte)))
                            ++entries;
                    }
                    if (entries > static_cast<size_t>(CContentSet::kMaxEntries))
                        Say(where, "content set " + std::to_string(set) + " holds " + std::to_string(entries) +
                                       (kind == SetKind::EntryTable ? " entries" : " passages") +
                                       "; a table holds at most " + std::to_string(CContentSet::kMaxEntries) + cause);
                }
            }
        }
    }

    // Every lesson's feedback formats entries 1 to 5 of set 9008.
    void CheckCoachPatterns(int language)
    {
        const std::string where = kFolders[language];
        std::string bytes;
        if (!m_readSet(CTeach::kPhraseSet, language == 1, bytes)) {
            Say(where, "content set " + std::to_string(CTeach::kPhraseSet) + " (the coach's phrases) is missing");
            return;
        }
        const size_t zero = bytes.find('\0');
        if (zero != std::string::npos)
            bytes.resize(zero);
        for (const PatternUse& use : kCoachPatterns) {
            int start = 0;
            int length = 0;
            CContentSet::FindEntry(bytes.data(), static_cast<int>(bytes.size()), use.entry, start, length);
            const std::string fault = CheckSafePattern(TSharedString(bytes.data() + start, length), use.declared);
            if (!fault.empty())
                Say(where, "entry " + std::to_string(use.entry) + " of content set " +
                               std::to_string(CTeach::kPhraseSet) + " takes \"" + use.declared + "\": " + fault);
        }
    }

    // The instructions of a transcription lesson format the lesson's number.
    // A missing table or label matters only when a lesson is a transcription.
    void CheckTranscriptionInstructions(int language)
    {
        if (!m_readStrings)
            return;
        const std::string where = kStringFolders[language];
        const bool used = m_transcriptions;
        std::string bytes;
        if (!m_readStrings(language == 1, bytes)) {
            if (used)
                Say(where, "the string table is missing; transcription lessons need \"" +
                               std::string(kTranscriptionLabel) + "\"");
            return;
        }
        TStringTable table;
        table.LoadBytes(bytes.data(), bytes.size());
        if (table.Find(kTranscriptionLabel) == nullptr) {
            if (used)
                Say(where, "\"" + std::string(kTranscriptionLabel) + "\" is missing; transcription lessons need it");
            return;
        }
        // As the lesson gets it: through the table's own place holders first.
        const std::string fault = CheckSafePattern(table.GetString(kTranscriptionLabel), "d");
        if (!fault.empty())
            Say(where, "\"" + std::string(kTranscriptionLabel) + "\" takes \"d\" (the lesson's number): " + fault);
    }

    struct SetUser {
        std::string word;
        std::string where;
    };

    const std::vector<SyllabusFile>& m_files;
    const ContentSetReader& m_readSet;
    const StringTableReader& m_readStrings;
    const LessonWords* m_words;
    std::map<std::pair<int, int>, std::optional<std::string>> m_setCache;  // [set, language]
    std::map<int, Slot> m_slots;
    std::map<int, const SyllabusFile*> m_byNumber;
    std::string m_orders[2][2];  // [language][mode]
    bool m_haveOrders[2] = {};
    std::map<std::pair<int, SetKind>, SetUser> m_setUses;  // the first use of each set in each way
    bool m_transcriptions = false;                         // a lesson is a transcription
    std::set<std::string> m_reported;                      // faults said once for many lessons
    std::vector<std::string> m_messages;
};

}  // namespace

std::vector<std::string> CheckSyllabus(const std::vector<SyllabusFile>& files, const ContentSetReader& readSet,
                                       const StringTableReader& readStrings, const LessonWords* words)
{
    return SyllabusChecker(files, readSet, readStrings, words).Run();
}

bool IsDrillGroup(std::string_view token)
{
    if (token.empty())
        return false;
    // One key over and over, or a pair of keys.
    if (token.find_first_not_of(token[0]) == std::string_view::npos || token.size() == 2)
        return true;
    // Neighbours along a row, either way.
    static constexpr std::string_view kRows[] = {"`1234567890-=", "qwertyuiop[]\\", "asdfghjkl;'",  "zxcvbnm,./",
                                                 "~!@#$%^&*()_+", "QWERTYUIOP{}|",  "ASDFGHJKL:\"", "ZXCVBNM<>?"};
    const std::string reversed(token.rbegin(), token.rend());
    return std::any_of(std::begin(kRows), std::end(kRows), [&](std::string_view row) {
        return row.find(token) != std::string_view::npos || row.find(reversed) != std::string_view::npos;
    });
}

bool HoldsMark(std::string_view token)
{
    for (size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (c == '\'') {
            if (i == 0 || i + 1 == token.size() || !IsLetter(token[i - 1]) || !IsLetter(token[i + 1]))
                return true;
        } else if (c > ' ' && !IsLetter(c) && !(c >= '0' && c <= '9')) {
            return true;
        }
    }
    return false;
}

namespace {

// A drill line parted into its tokens (parted by spaces), and for each token
// the number of tokens of the longest whole phrase of the list that starts
// there (0 where none does, or inside one).
struct PhraseWalk {
    std::vector<std::string> tokens;
    std::vector<size_t> phraseAt;
};

PhraseWalk WalkPhrases(std::string_view line, const std::set<std::string>& phrases)
{
    const auto split = [](std::string_view text) {
        std::vector<std::string> tokens;
        size_t at = 0;
        while (at < text.size()) {
            const size_t start = text.find_first_not_of(' ', at);
            if (start == std::string_view::npos)
                break;
            const size_t end = std::min(text.find(' ', start), text.size());
            tokens.emplace_back(text.substr(start, end - start));
            at = end;
        }
        return tokens;
    };
    // The phrases by their first token, as written and opening with a
    // capital.
    std::multimap<std::string, std::vector<std::string>> byFirst;
    for (const std::string& phrase : phrases) {
        std::vector<std::string> tokens = split(phrase);
        if (tokens.empty())
            continue;
        if (tokens[0][0] >= 'a' && tokens[0][0] <= 'z') {
            std::vector<std::string> capitalised = tokens;
            capitalised[0][0] = static_cast<char>(capitalised[0][0] - 'a' + 'A');
            byFirst.emplace(capitalised.front(), std::move(capitalised));
        }
        byFirst.emplace(tokens.front(), std::move(tokens));
    }
    PhraseWalk walk;
    walk.tokens = split(line);
    walk.phraseAt.assign(walk.tokens.size(), 0);
    for (size_t i = 0; i < walk.tokens.size();) {
        // The longest phrase that starts here.
        size_t taken = 0;
        const auto [first, last] = byFirst.equal_range(walk.tokens[i]);
        for (auto it = first; it != last; ++it) {
            const std::vector<std::string>& phrase = it->second;
            if (phrase.size() > taken && i + phrase.size() <= walk.tokens.size() &&
                std::equal(phrase.begin(), phrase.end(), walk.tokens.begin() + static_cast<std::ptrdiff_t>(i)))
                taken = phrase.size();
        }
        walk.phraseAt[i] = taken;
        i += std::max<size_t>(taken, 1);
    }
    return walk;
}

bool IsSmallLetter(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (byte >= 0xDF && byte != 0xF7);
}

}  // namespace

std::vector<std::string> MarksOutsidePhrases(std::string_view line, const std::set<std::string>& phrases)
{
    const PhraseWalk walk = WalkPhrases(line, phrases);
    std::vector<std::string> outside;
    for (size_t i = 0; i < walk.tokens.size();) {
        if (walk.phraseAt[i] > 0) {
            i += walk.phraseAt[i];
            continue;
        }
        if (HoldsMark(walk.tokens[i]))
            outside.push_back(walk.tokens[i]);
        ++i;
    }
    return outside;
}

std::vector<std::string> SmallWordsAfterPhrases(std::string_view line, const std::set<std::string>& phrases)
{
    const PhraseWalk walk = WalkPhrases(line, phrases);
    std::vector<std::string> found;
    for (size_t i = 0; i < walk.tokens.size();) {
        const size_t taken = walk.phraseAt[i];
        if (taken == 0) {
            ++i;
            continue;
        }
        const size_t next = i + taken;
        if (next < walk.tokens.size() && walk.phraseAt[next] == 0 && IsSmallLetter(walk.tokens[next][0]))
            found.push_back(walk.tokens[next - 1] + " " + walk.tokens[next]);
        i = next;
    }
    return found;
}
