// content_gen: builds the generated word lists, the key-position sets and the
// practice texts from the project's lists and the system's word lists.
//
//   content_gen -o STAGED_FOLDER [--stamp FILE] --dict-en FILE --dict-sp FILE
//               [--accept-en FILE] [--accept-sp FILE] SOURCE_FOLDER
//
// The --dict files are the system's word lists (wamerican, wspanish); the
// --accept files add words that a spelling checker accepted (one a line):
// the Spanish word list holds only the base forms, so the plurals and verb
// forms of the everyday words are those that hunspell's Spanish dictionary
// accepts.
//
// SOURCE_FOLDER is assets/source/contents. Per language (en, sp) it reads
// <language>/lists/:
//   everyday.txt    everyday words, the most common first (blank-separated)
//   blocklist.txt   words never used
//   misspelled.txt  words often misspelled (set 9025)
//   patterns.txt    letter patterns (set 9063), one pattern a line
//   apostrophes.txt words with an apostrophe for the drills of the
//                   apostrophe's key (optional; without it those drills
//                   quote a word between apostrophes)
//   sentences.txt   the pool of phrases and sentences, one a line; a leading
//                   tag "[0]", "[12]", ... names the age values it suits
//                   (untagged: every age)
//   phrases.txt     the phrases of the drills that teach marks, one a line:
//                   the drill lines of the positions 10, 13 and 18 to 24 are
//                   runs of them, and from position 10 on a mark stands in a
//                   drill line only as one of them writes it
// and practice.txt beside the language folders (the practice trees).
//
// A word is used when it is in the system's word list (the dictionary, read
// without its proper nouns, capitalised, and possessives) and not in the
// blocklist; it is ranked by its place in everyday.txt. Word sets and the
// sets of the key positions hold only keys the course teaches (the letters
// a to z and the marks of the key groups), so no accented letter.
//
// Outputs below the staged folder: resources/contents/0<n>.CNT and
// resources/contents_sp/0<n>.CNT for the sets 9019, 9022, 9025, 9063,
// 9074-9079, 9101-9133, 9135-9148, 9151-9164, 9166-9179;
// resources/practice.xml, resources/practicenumbers.xml and the texts under
// resources/practice/. Every choice is drawn from a fixed seed, so the same
// sources give the same bytes. A file is rewritten only when its bytes
// change. A fault is reported as "file:line: message" (exit status 1).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content_tool_files.h"
#include "tutor/content_set.h"
#include "tutor/key_groups.h"
#include "tutor/key_tables.h"
#include "tutor/lesson_file.h"
#include "tutor/syllabus_check.h"

namespace {

constexpr char kSeparator = 7;
constexpr char kLeadByte = 0x1F;
constexpr int kLastGroup = 24;

std::vector<SourceMessage> g_errors;

void Error(const std::string& file, int line, const std::string& text)
{
    g_errors.push_back({file, line, text});
}

// A small generator with a fixed sequence (splitmix64), so that every
// machine draws the same choices.
class Draw {
public:
    explicit Draw(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) { }
    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 to n - 1.
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
    template <typename T> void Shuffle(std::vector<T>& items)
    {
        for (size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[Below(i)]);
    }

private:
    uint64_t m_state;
};

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}
bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsLowerAsciiWord(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), IsLower);
}

// The highest key group of a text's characters (spaces count as 0); -1 when
// a character is no key of the course.
int TextLevel(std::string_view text)
{
    int level = 0;
    for (char c : text) {
        if (c == ' ')
            continue;
        const int group = GetKeyGroup(c);
        if (group < 1)
            return -1;
        level = std::max(level, group);
    }
    return level;
}

bool HasGroup(std::string_view text, int group)
{
    return std::any_of(text.begin(), text.end(), [group](char c) { return c != ' ' && GetKeyGroup(c) == group; });
}

// The positions that teach marks (", ." at 10, "? : \" !" at 13, the symbols
// from 18 on): their drill lines are phrases of the phrase list, where every
// mark stands as it is written.
bool IsPhrasePosition(int position)
{
    return position == 10 || position == 13 || (position >= 18 && position <= kLastGroup);
}

// A phrase of the phrase list: two words or more, one of them with a mark of
// those positions, and an end as a sentence's (". ? ! \"") so that the next
// phrase of a drill line does not run on from it.
bool IsPhrase(std::string_view text)
{
    if (text.empty() || std::string_view(".?!\"").find(text.back()) == std::string_view::npos)
        return false;
    const bool marked = std::any_of(text.begin(), text.end(), [](char c) {
        const int group = GetKeyGroup(c);
        return c != ' ' && (group == 10 || group == 13 || group >= 18);
    });
    return marked && text.find(' ') != std::string_view::npos;
}

std::string Capitalised(std::string word)
{
    if (!word.empty() && IsLower(word[0]))
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// Latin-1 of a piece of UTF-8 source (no escapes are read here: a
// backslash is refused as no key of the lists).
bool ToLatin1(std::string_view text, std::string& out, std::string& message)
{
    if (text.find('\\') != std::string_view::npos) {
        message = "a backslash has no place in the lists";
        return false;
    }
    out.clear();
    return DecodeSourceText(text, out, message);
}

// ---------------------------------------------------------------------------
// Sources of one language

struct Sentence {
    std::string text;  // Latin-1
    std::string ages;  // the age values it suits, "012" when untagged
    int level = 0;     // highest key group
    int line = 0;      // of its source
};

struct Language {
    std::string code;                 // "en", "sp"
    std::string folder;               // the content-set folder below resources/
    std::vector<std::string> ranked;  // usable everyday words, most common first
    std::vector<std::string> misspelled;
    std::vector<std::string> patterns;
    std::vector<std::string> apostrophes;  // words with an apostrophe
    std::vector<Sentence> sentences;
    std::vector<Sentence> phrases;  // the phrases of the drills that teach marks
};

// Blank-separated words of a list file, comment lines skipped, in order, with
// the line of each.
std::vector<std::pair<std::string, int>> ReadWords(const std::string& path, bool required)
{
    std::vector<std::pair<std::string, int>> words;
    std::string text;
    if (!content_tool::ReadWholeFile(path, text)) {
        if (required)
            Error(path, 0, "cannot be read");
        return words;
    }
    const std::vector<std::string_view> lines = SplitSourceLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (!line.empty() && line[0] == '#')
            continue;
        for (std::string_view word : content_tool::BlankSeparated(line))
            words.emplace_back(std::string(word), static_cast<int>(i) + 1);
    }
    return words;
}

// The system's word list: its lower-case words without possessives (UTF-8).
std::set<std::string> ReadDictionary(const std::string& path)
{
    std::set<std::string> words;
    std::string text;
    if (!content_tool::ReadWholeFile(path, text)) {
        Error(path, 0, "cannot be read (tools/setup.sh installs the word lists)");
        return words;
    }
    for (std::string_view line : SplitSourceLines(text)) {
        line = TrimBlanks(line);
        if (line.empty() || IsUpper(line[0]) || line.find('\'') != std::string_view::npos)
            continue;
        words.emplace(line);
    }
    return words;
}

// The lines of a pool of sentences or phrases (one a line, "#" comments),
// with the age tags that `tagged` pools allow.
void ReadPool(const std::string& pool, bool tagged, std::vector<Sentence>& out)
{
    std::string text;
    if (!content_tool::ReadWholeFile(pool, text)) {
        Error(pool, 0, "cannot be read");
        return;
    }
    std::set<std::string> seen;
    const std::vector<std::string_view> lines = SplitSourceLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        std::string_view line = TrimBlanks(lines[i]);
        if (line.empty() || line[0] == '#')
            continue;
        Sentence sentence;
        sentence.ages = "012";
        sentence.line = number;
        if (line[0] == '[' && tagged) {
            const size_t close = line.find(']');
            const std::string_view tag = close == std::string_view::npos ? line : line.substr(1, close - 1);
            if (close == std::string_view::npos || tag.empty() ||
                tag.find_first_not_of("012") != std::string_view::npos) {
                Error(pool, number, "an age tag is \"[\", the age values 0, 1 or 2 and \"]\"");
                continue;
            }
            sentence.ages = std::string(tag);
            line = TrimBlanks(line.substr(close + 1));
        }
        std::string message;
        if (!ToLatin1(line, sentence.text, message)) {
            Error(pool, number, message);
            continue;
        }
        if (sentence.text.empty() || sentence.text.find("  ") != std::string::npos) {
            Error(pool, number, "a sentence is words separated by single spaces");
            continue;
        }
        sentence.level = TextLevel(sentence.text);
        if (sentence.level < 0) {
            Error(pool, number, "\"" + std::string(line) + "\" holds a key the course does not teach");
            continue;
        }
        if (!seen.insert(sentence.text).second) {
            Error(pool, number, "the line is in the pool twice");
            continue;
        }
        out.push_back(sentence);
    }
}

bool ReadLanguage(const std::string& sources, const std::string& dictionary, const std::string& accepted,
                  Language& language)
{
    const size_t before = g_errors.size();
    const std::string folder = sources + "/" + language.code + "/lists/";
    std::set<std::string> known = ReadDictionary(dictionary);
    if (!accepted.empty())
        known.merge(ReadDictionary(accepted));
    std::set<std::string> blocked;
    for (const auto& [word, line] : ReadWords(folder + "blocklist.txt", true))
        blocked.insert(word);

    std::set<std::string> seen;
    for (const auto& [word, line] : ReadWords(folder + "everyday.txt", true)) {
        if (blocked.count(word) != 0 || known.count(word) == 0 || !seen.insert(word).second)
            continue;
        std::string latin1;
        std::string message;
        if (!ToLatin1(word, latin1, message)) {
            Error(folder + "everyday.txt", line, message);
            continue;
        }
        language.ranked.push_back(latin1);
    }
    for (const auto& [word, line] : ReadWords(folder + "misspelled.txt", true)) {
        std::string latin1;
        std::string message;
        if (known.count(word) == 0 || blocked.count(word) != 0)
            Error(folder + "misspelled.txt", line, "\"" + word + "\" is not a word of the word list");
        else if (!ToLatin1(word, latin1, message) || !IsLowerAsciiWord(latin1))
            Error(folder + "misspelled.txt", line, "\"" + word + "\" holds a key the course does not teach");
        else
            language.misspelled.push_back(latin1);
    }
    for (const auto& [word, line] : ReadWords(folder + "apostrophes.txt", false)) {
        std::string latin1;
        std::string message;
        if (word.find('\'') == std::string::npos || !ToLatin1(word, latin1, message) || TextLevel(latin1) < 1)
            Error(folder + "apostrophes.txt", line,
                  "\"" + word + "\" is no word with an apostrophe made of the course's keys");
        else if (blocked.count(word) == 0)
            language.apostrophes.push_back(latin1);
    }
    for (const auto& [pattern, line] : ReadWords(folder + "patterns.txt", true)) {
        if (!IsLowerAsciiWord(pattern))
            Error(folder + "patterns.txt", line, "a pattern is made of the letters a to z");
        else
            language.patterns.push_back(pattern);
    }

    ReadPool(folder + "sentences.txt", true, language.sentences);
    ReadPool(folder + "phrases.txt", false, language.phrases);
    for (const Sentence& phrase : language.phrases) {
        if (!IsPhrase(phrase.text))
            Error(folder + "phrases.txt", phrase.line,
                  "\"" + phrase.text + "\" is no phrase: two words or more, a mark of the positions 10, 13 or " +
                      "18 to 24 and an end as a sentence's");
    }
    return g_errors.size() == before;
}

// ---------------------------------------------------------------------------
// Word sets

std::string JoinWords(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

// One entry of words separated by spaces.
std::string WordSet(const std::vector<std::string>& words)
{
    return JoinWords(words) + kSeparator;
}

std::vector<std::string> LowerWords(const Language& language, size_t maxLength)
{
    std::vector<std::string> words;
    for (const std::string& word : language.ranked) {
        if (IsLowerAsciiWord(word) && word.size() <= maxLength)
            words.push_back(word);
    }
    return words;
}

// How awkward a word is to type: each pair of neighbouring letters typed by
// the same finger on different keys, or by one hand jumping over the home
// row, counts one.
int Hurdles(const std::string& word)
{
    const CKeyTable& table = GetOtherStylesKeyTable();
    int hurdles = 0;
    for (size_t i = 1; i < word.size(); ++i) {
        const CKeyEntry& a = LookupKey(table, static_cast<unsigned char>(word[i - 1]));
        const CKeyEntry& b = LookupKey(table, static_cast<unsigned char>(word[i]));
        if (word[i] == word[i - 1])
            continue;
        if (a.Finger() == b.Finger())
            ++hurdles;
        else if (a.Hand() == b.Hand() && std::abs(a.Row() - b.Row()) >= 2)
            ++hurdles;
    }
    return hurdles;
}

// The common words of an age value and stage: the most common words of at
// most maxLength letters, all small. The program keeps one pool of common
// words for every learner of a run, whatever list filled it, and a word's
// keys are counted in small letters: a capital in a later stage's list would
// reach a learner who does not know capitals yet.
std::vector<std::string> CommonWords(const Language& language, size_t count, size_t maxLength)
{
    std::vector<std::string> words = LowerWords(language, maxLength);
    if (words.size() > count)
        words.resize(count);
    return words;
}

void MakeWordSets(const Language& language, std::map<int, std::string>& sets)
{
    const std::string where = language.code + "/lists/everyday.txt";
    const std::vector<std::string> common = LowerWords(language, 99);
    if (common.size() < 500)
        Error(where, 0, "only " + std::to_string(common.size()) + " usable words; set 9019 needs 500");
    sets[9019] = WordSet({common.begin(), common.begin() + std::min<size_t>(500, common.size())});

    // Hurdle words: the most common words of four letters or more with two
    // hurdles or more.
    std::vector<std::string> hurdle;
    for (const std::string& word : common) {
        if (word.size() >= 4 && Hurdles(word) >= 2 && hurdle.size() < 400)
            hurdle.push_back(word);
    }
    if (hurdle.size() < 100)
        Error(where, 0, "only " + std::to_string(hurdle.size()) + " hurdle words (set 9022 needs 100)");
    sets[9022] = WordSet(hurdle);

    if (language.misspelled.size() < 50)
        Error(language.code + "/lists/misspelled.txt", 0, "set 9025 needs 50 words");
    sets[9025] = WordSet(language.misspelled);

    // Pattern words: for each pattern, the twelve most common words that
    // hold it, each word once.
    std::vector<std::string> pattern;
    std::set<std::string> taken;
    for (const std::string& letters : language.patterns) {
        size_t found = 0;
        for (const std::string& word : common) {
            if (found == 12)
                break;
            if (word.size() > letters.size() && word.find(letters) != std::string::npos && taken.insert(word).second) {
                pattern.push_back(word);
                ++found;
            }
        }
        if (found < 4)
            Error(language.code + "/lists/patterns.txt", 0, "pattern \"" + letters + "\" has fewer than 4 words");
    }
    sets[9063] = WordSet(pattern);

    // Common words by age value (0, 1, 2) and stage (before position 11, from
    // it on); the text generator skips words longer than 8, 10 or 12 letters
    // (12, 12, 15 from position 11).
    struct CommonSet {
        int set;
        size_t count;
        size_t maxLength;
    };
    const CommonSet commonSets[] = {
        {9074, 1200, 8}, {9075, 1200, 12}, {9076, 1600, 10}, {9077, 1600, 12}, {9078, 100000, 12}, {9079, 100000, 15},
    };
    for (const CommonSet& c : commonSets) {
        const std::vector<std::string> words = CommonWords(language, c.count, c.maxLength);
        if (words.size() < 1000)
            Error(where, 0,
                  "set " + std::to_string(c.set) + " has only " + std::to_string(words.size()) +
                      " words; it needs 1000");
        sets[c.set] = WordSet(words);
    }
}

// ---------------------------------------------------------------------------
// Sets of the key positions: basic drills, proficiency passages, sentences

// The characters of a key group that can stand in a drill token.
std::string GroupKeys(int group)
{
    std::string keys;
    for (int c = 33; c < 127; ++c) {
        if (GetKeyGroup(static_cast<char>(c)) == group)
            keys += static_cast<char>(c);
    }
    return keys;
}

// A number of two or three digits, all of groups up to `position`, holding a
// digit of `mustGroup` when that is above 0. It never opens with a zero.
std::string Number(Draw& draw, int position, int mustGroup)
{
    std::string digits;
    for (char c = '0'; c <= '9'; ++c) {
        if (GetKeyGroup(c) <= position)
            digits += c;
    }
    std::string first = digits;
    first.erase(std::remove(first.begin(), first.end(), '0'), first.end());
    const std::string must = mustGroup > 0 ? GroupKeys(mustGroup) : std::string();
    std::string number(1, first[draw.Below(first.size())]);
    const size_t length = 2 + draw.Below(2);
    while (number.size() < length)
        number += digits[draw.Below(digits.size())];
    if (!must.empty() && !HasGroup(number, mustGroup)) {
        const char digit = must[draw.Below(must.size())];
        // A zero takes any place but the first.
        const size_t at = digit == '0' ? 1 + draw.Below(number.size() - 1) : draw.Below(number.size());
        number[at] = digit;
    }
    return number;
}

template <typename T> const T& Pick(Draw& draw, const std::vector<T>& items)
{
    return items[draw.Below(items.size())];
}

// A drill token that uses the keys of `group`: a word with ";", a word with
// an apostrophe, a capitalised word, a number (the marks from group 10 on
// stand in phrases of the phrase list).
std::string MarkToken(Draw& draw, int group, int position, const std::vector<std::string>& words,
                      const Language& language)
{
    const std::string word = words[draw.Below(words.size())];
    switch (group) {
    case 2:
        return word + ";";
    case 4: {
        // Words with an apostrophe whose keys are known; without any, a word
        // quoted between apostrophes.
        std::vector<std::string> typeable;
        for (const std::string& w : language.apostrophes) {
            if (TextLevel(w) >= 1 && TextLevel(w) <= position)
                typeable.push_back(w);
        }
        return typeable.empty() ? "'" + word + "'" : typeable[draw.Below(typeable.size())];
    }
    case 11:
    case 12: {
        std::vector<std::string> starts;
        for (const std::string& w : words) {
            if (GetKeyGroup(Capitalised(w)[0]) == group)
                starts.push_back(w);
        }
        return starts.empty() ? word : Capitalised(starts[draw.Below(starts.size())]);
    }
    case 14:
    case 15:
    case 16:
    case 17:
        return Number(draw, position, group);
    default:
        return word;
    }
}

// A position that teaches marks has at least this many phrases of its own
// keys, and its drill lines are phrases up to this many characters at least.
constexpr size_t kMinPhrases = 10;
constexpr size_t kPhraseLine = 40;

// How many characters of a text, as a lesson spaces it at the most (a
// separator between sentences as two spaces) and with `joint` spaces after
// it, are keys of a group.
struct Share {
    size_t keys = 0;
    size_t length = 0;
    bool Reaches(int percent) const { return keys * 100 >= length * static_cast<size_t>(percent); }
    Share& operator+=(const Share& other)
    {
        keys += other.keys;
        length += other.length;
        return *this;
    }
};

Share ShareOf(std::string_view text, int group, int joint)
{
    Share share;
    share.length = static_cast<size_t>(joint);
    for (char c : text) {
        share.length += c == kSeparator ? 2 : 1;
        share.keys += c != ' ' && GetKeyGroup(c) == group ? 1 : 0;
    }
    return share;
}

// The phrases of the phrase list made of the keys up to a position: those
// of its own keys (the position's last one) or those of the keys before.
std::vector<const Sentence*> PhrasesOf(const Language& language, int position, bool own)
{
    std::vector<const Sentence*> found;
    for (const Sentence& phrase : language.phrases) {
        if (own ? phrase.level == position : phrase.level < position)
            found.push_back(&phrase);
    }
    return found;
}

// A phrase as a drill line of a position writes it: one of the first
// positions (no capitals yet) opens with a small letter, and once its
// capital is known it opens with the capital, as a sentence does.
std::string PhraseText(const Sentence& phrase, int position)
{
    const std::string capitalised = Capitalised(phrase.text);
    return GetKeyGroup(capitalised[0]) <= position ? capitalised : phrase.text;
}

// A token of the keys before a position. From position 10 on a mark stands
// only as a phrase of the phrase list writes it: a mark of a word list (";"
// after a word, an apostrophe round it) becomes such a phrase.
std::string OlderToken(Draw& draw, int group, int position, const std::vector<std::string>& words,
                       const Language& language)
{
    const int top = std::min(position, kLastGroup);
    const bool marks = group == 10 || group == 13 || group >= 18;
    const std::string token = marks ? std::string() : MarkToken(draw, group, top, words, language);
    if (position < 10 || (!marks && !HoldsMark(token)))
        return token;
    const std::vector<const Sentence*> older = PhrasesOf(language, top + 1, false);
    return older.empty() ? Pick(draw, words) : PhraseText(*Pick(draw, older), top);
}

// The drill entries of a position that teaches marks: runs of phrases of the
// phrase list, about half of them with a key of the position (and more where
// those are too few for the share the quizzes need), the others phrases of
// the keys before.
std::string PhraseSet(const Language& language, int position, Draw& draw)
{
    const std::string where = language.code + "/lists/phrases.txt";
    const std::vector<const Sentence*> fresh = PhrasesOf(language, position, true);
    const std::vector<const Sentence*> older = PhrasesOf(language, position, false);
    if (fresh.size() < kMinPhrases) {
        Error(where, 0,
              "position " + std::to_string(position) + " has " + std::to_string(fresh.size()) +
                  " phrases of its keys; its drills need " + std::to_string(kMinPhrases));
        return std::string(1, kSeparator);
    }
    std::string text;
    constexpr int kEntries = 60;
    for (int entry = 0; entry < kEntries; ++entry) {
        std::vector<const Sentence*> pieces;
        size_t length = 0;
        while (length < kPhraseLine) {
            const bool isNew = pieces.size() % 2 == 0 || older.empty();
            // A phrase once a line, while there are others.
            const Sentence* piece = nullptr;
            for (int tries = 0;
                 tries < 8 && (piece == nullptr || std::find(pieces.begin(), pieces.end(), piece) != pieces.end());
                 ++tries)
                piece = isNew ? Pick(draw, fresh) : Pick(draw, older);
            pieces.push_back(piece);
            length += piece->text.size() + 1;
        }
        const auto line = [&]() {
            std::vector<std::string> texts;
            for (const Sentence* piece : pieces)
                texts.push_back(PhraseText(*piece, position));
            return JoinWords(texts);
        };
        // Phrases of the keys before and the sparsest new ones give way to
        // the densest new ones, from the line's end, while the share is short.
        std::vector<size_t> old;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (!ShareOf(pieces[i]->text, position, 1).Reaches(kMinNewKeyPercent + 2))
                old.push_back(i);
        }
        while (!ShareOf(line(), position, 1).Reaches(kMinNewKeyPercent + 1) && !old.empty()) {
            // The densest of a few new phrases not in the line yet.
            const Sentence* densest = nullptr;
            for (int k = 0; k < 8; ++k) {
                const Sentence* drawn = Pick(draw, fresh);
                if (std::find(pieces.begin(), pieces.end(), drawn) != pieces.end())
                    continue;
                if (densest == nullptr || ShareOf(drawn->text, position, 1).keys * densest->text.size() >
                                              ShareOf(densest->text, position, 1).keys * drawn->text.size())
                    densest = drawn;
            }
            if (densest == nullptr)
                break;
            pieces[old.back()] = densest;
            old.pop_back();
        }
        if (!ShareOf(line(), position, 1).Reaches(kMinNewKeyPercent))
            Error(where, 0,
                  "position " + std::to_string(position) + ": a drill line \"" + line() +
                      "\" holds too few of its new keys");
        text += line();
        text += kSeparator;
    }
    return text;
}

// The drill entries of the position after the last group, which knows every
// key: a line of whole phrases of the phrase list in every fourth entry, and
// otherwise a line of words, capitalised words and numbers that opens with a
// capital or a digit. A phrase ends as a sentence ends, so no word in small
// letters follows one, in a line or where the lesson runs from one line into
// the next.
std::string EveryKeySet(const Language& language, const std::vector<std::string>& known, Draw& draw)
{
    const std::vector<const Sentence*> phrases = PhrasesOf(language, kLastGroup + 1, false);
    // The groups whose tokens hold no mark: the capitals and the digits.
    const std::vector<int> plain = {11, 12, 14, 15, 16, 17};
    std::string text;
    constexpr int kEntries = 60;
    for (int entry = 0; entry < kEntries; ++entry) {
        std::vector<std::string> tokens;
        if (entry % 4 == 3 && !phrases.empty()) {
            std::vector<const Sentence*> pieces;
            size_t length = 0;
            while (length < kPhraseLine) {
                // A phrase once a line, while there are others.
                const Sentence* piece = Pick(draw, phrases);
                for (int tries = 0; tries < 8 && std::find(pieces.begin(), pieces.end(), piece) != pieces.end();
                     ++tries)
                    piece = Pick(draw, phrases);
                pieces.push_back(piece);
                tokens.push_back(PhraseText(*piece, kLastGroup));
                length += piece->text.size() + 1;
            }
        } else {
            for (size_t i = 0; i < 8; ++i) {
                if (i == 0 || draw.Below(4) == 0)
                    tokens.push_back(MarkToken(draw, Pick(draw, plain), kLastGroup, known, language));
                else
                    tokens.push_back(Pick(draw, known));
            }
        }
        text += JoinWords(tokens);
        text += kSeparator;
    }
    return text;
}

// The drill entries of a position: lines of eight tokens, common words made
// only of known keys, about half of them using a key of the position's group
// and more where those are too few for the share the quizzes need.
std::string BasicSet(const Language& language, int position, Draw& draw)
{
    if (IsPhrasePosition(position))
        return PhraseSet(language, position, draw);
    const int top = std::min(position, kLastGroup);
    std::vector<std::string> known;
    std::vector<std::string> fresh;
    for (const std::string& word : language.ranked) {
        if (!IsLowerAsciiWord(word) || word.size() > 10)
            continue;
        const int level = TextLevel(word);
        if (level < 1 || level > top)
            continue;
        if (known.size() < 800)
            known.push_back(word);
        if (level == position && fresh.size() < 400)
            fresh.push_back(word);
    }
    if (known.size() < 6) {
        Error(language.code + "/lists/everyday.txt", 0,
              "position " + std::to_string(position) + " has only " + std::to_string(known.size()) +
                  " words made of its keys");
        return std::string(1, kSeparator);
    }
    if (position > kLastGroup)
        return EveryKeySet(language, known, draw);
    // Marks and digits that a token may use at this position, the new ones
    // (or, at the last position, all) with their own share.
    std::vector<int> markGroups;
    for (int group : {2, 4, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}) {
        if (group <= top)
            markGroups.push_back(group);
    }
    const bool newMark = position == 2 || position == 4 || position >= 10;
    // A token that uses a key of the position.
    const auto newToken = [&](size_t i) {
        if (position <= kLastGroup && newMark && (position > 4 || i == 0))
            return MarkToken(draw, position, position, known, language);
        if (!fresh.empty() && position <= 9)
            return fresh[draw.Below(fresh.size())];
        return std::string();
    };
    // The lesson reads the entries one after another from any of them.
    const auto entryShare = [&](const std::vector<std::string>& tokens) {
        return ShareOf(JoinWords(tokens), position, 1);
    };
    std::string text;
    constexpr int kEntries = 60;
    for (int entry = 0; entry < kEntries; ++entry) {
        std::vector<std::string> tokens;
        std::vector<size_t> old;
        for (size_t i = 0; i < 8; ++i) {
            std::string token = i % 2 == 0 ? newToken(i) : std::string();
            if (!token.empty()) {
                tokens.push_back(token);
                continue;
            }
            if (!markGroups.empty() && draw.Below(4) == 0)
                token = OlderToken(draw, markGroups[draw.Below(markGroups.size())], position, known, language);
            else
                token = known[draw.Below(known.size())];
            if (!HasGroup(token, position))
                old.push_back(i);
            tokens.push_back(token);
        }
        // Tokens of the keys before give way to new ones, from the line's
        // end, while the share is short.
        if (position <= kLastGroup) {
            while (!entryShare(tokens).Reaches(kMinNewKeyPercent + 1) && !old.empty()) {
                // The densest of a few new tokens.
                std::string token;
                for (int k = 0; k < 4; ++k) {
                    const std::string drawn = newToken(0);
                    const Share a = ShareOf(drawn, position, 0);
                    const Share b = ShareOf(token, position, 0);
                    if (token.empty() || a.keys * b.length > b.keys * a.length)
                        token = drawn;
                }
                if (token.empty())
                    break;
                tokens[old.back()] = token;
                old.pop_back();
            }
            if (!entryShare(tokens).Reaches(kMinNewKeyPercent))
                Error(language.code + "/lists/everyday.txt", 0,
                      "position " + std::to_string(position) + ": a drill line \"" + JoinWords(tokens) +
                          "\" holds too few of its new keys");
        }
        text += JoinWords(tokens);
        text += kSeparator;
    }
    return text;
}

// Sentences of the pool for an age value ('0' to '2', or 0 for any), made of
// keys up to a position. From position 10 on (full stop known) only whole sentences are taken, not
// the lower-case phrases of the first positions.
std::vector<const Sentence*> Eligible(const Language& language, char age, int position)
{
    const int lowest = position >= 10 ? 10 : 0;
    std::vector<const Sentence*> found;
    for (const Sentence& sentence : language.sentences) {
        if (sentence.level <= position && sentence.level >= lowest &&
            (age == 0 || sentence.ages.find(age) != std::string::npos))
            found.push_back(&sentence);
    }
    return found;
}

// The sentences for a position: every one using a key taught there, and
// older ones drawn at random until there are `wanted` in all. Where
// `keepShare`, a sentence joins only while all of them keep
// kMinNewKeyPercent of the position's keys (each with the two spaces a
// learner may put after a sentence): the densest of the new ones first,
// then the others and the older ones.
std::vector<const Sentence*> Favoured(const std::vector<const Sentence*>& eligible, int position, size_t wanted,
                                      bool keepShare, Draw& draw)
{
    std::vector<const Sentence*> fresh;
    std::vector<const Sentence*> older;
    for (const Sentence* sentence : eligible)
        (HasGroup(sentence->text, position) ? fresh : older).push_back(sentence);
    draw.Shuffle(older);
    if (keepShare) {
        std::stable_sort(fresh.begin(), fresh.end(), [position](const Sentence* a, const Sentence* b) {
            const Share x = ShareOf(a->text, position, 2);
            const Share y = ShareOf(b->text, position, 2);
            return x.keys * y.length > y.keys * x.length;
        });
    }
    std::vector<const Sentence*> chosen;
    Share share;
    for (const std::vector<const Sentence*>* group : {&fresh, &older}) {
        for (const Sentence* sentence : *group) {
            if (group == &older && chosen.size() >= wanted)
                break;
            Share joined = share;
            joined += ShareOf(sentence->text, position, 2);
            if (keepShare && !joined.Reaches(kMinNewKeyPercent))
                continue;
            chosen.push_back(sentence);
            share = joined;
        }
    }
    draw.Shuffle(chosen);
    return chosen;
}

// The lesson text generator tells a passage it has taken by the 25
// characters after its first one. In a shorter passage those run on past its
// separator into the next passage, are never found in the lesson, and the
// passage could come twice: no passage is shorter than this.
constexpr size_t kShortestPassage = 26;

// Random passages: a separator first and after every passage. A passage is a
// sentence, or a short sentence with the ones after it (joined by a space)
// until it is long enough; a short rest joins the last passage.
std::string SentenceSet(const std::vector<const Sentence*>& sentences)
{
    std::string text(1, kSeparator);
    std::string passage;
    for (const Sentence* sentence : sentences) {
        if (!passage.empty())
            passage += ' ';
        passage += sentence->text;
        if (passage.size() >= kShortestPassage) {
            text += passage;
            text += kSeparator;
            passage.clear();
        }
    }
    if (!passage.empty()) {
        if (text.size() > 1)
            text.back() = ' ';
        text += passage;
        text += kSeparator;
    }
    return text;
}

// A sentence set holds this many when the pool has them, and no fewer than
// kMinSentences; from kFirstSentenceFloor on, where the sentences keep the
// share of the position's keys, no fewer than kMinFlooredSentences.
constexpr size_t kWantedSentences = 100;
constexpr size_t kMinSentences = 50;
constexpr size_t kMinFlooredSentences = 30;
// A proficiency set holds this many different sentences at the least, so
// that a quiz taken again meets other ones.
constexpr size_t kMinProficiencySentences = 30;
constexpr size_t kMinProficiencyPassages = 8;
constexpr size_t kMaxProficiencyPassages = 30;
// Characters of a proficiency passage at the least (sentences are added
// until it has them).
constexpr size_t kShortestProficiencyPassage = 90;

void MakePositionSets(const Language& language, std::map<int, std::string>& sets)
{
    const std::string pool = language.code + "/lists/sentences.txt";
    for (int position = 1; position <= 25; ++position) {
        Draw draw(static_cast<uint64_t>(9100 + position) * 2 + (language.code == "sp"));
        sets[9100 + position] = BasicSet(language, position, draw);
    }

    // Proficiency passages of the positions 3k (the quizzes there read them;
    // positions 3k + 1 and 3k + 2 share the set but quiz with basic drills):
    // made of the keys known at 3k, long enough that two passages (the
    // youngest learners' quiz) come near the quiz's length, and each with
    // the share of the keys taught there that a quiz needs. A passage opens
    // with a sentence that has the share itself; another sentence joins it
    // only when the passage keeps the share, so sentences of the keys before
    // come in where the new keys are many. Only sentences for every age: the
    // set serves them all.
    for (int k = 1; k <= 8; ++k) {
        const int position = 3 * k;
        Draw draw(static_cast<uint64_t>(9125 + k) * 2 + (language.code == "sp"));
        std::vector<const Sentence*> leads;
        std::vector<const Sentence*> fill;
        for (const Sentence* sentence : Eligible(language, 0, position)) {
            if (sentence->ages != "012")
                continue;
            if (ShareOf(sentence->text, position, 2).Reaches(kMinNewKeyPercent))
                leads.push_back(sentence);
            fill.push_back(sentence);
        }
        draw.Shuffle(leads);
        draw.Shuffle(fill);
        if (leads.size() < kMinProficiencyPassages) {
            Error(pool, 0,
                  "position " + std::to_string(position) + " has " + std::to_string(leads.size()) +
                      " sentences for every age with " + std::to_string(kMinNewKeyPercent) +
                      "% of its keys; its proficiency passages need " + std::to_string(kMinProficiencyPassages));
            continue;
        }
        const size_t passages = std::min(kMaxProficiencyPassages, leads.size());
        size_t next = 0;
        std::string text;
        std::set<const Sentence*> used;
        for (size_t p = 0; p < passages; ++p) {
            std::vector<const Sentence*> chosen = {leads[p]};
            Share share = ShareOf(leads[p]->text, position, 2);
            size_t length = leads[p]->text.size();
            for (size_t tries = 0; (length < kShortestProficiencyPassage || chosen.size() < 2) && tries < fill.size();
                 ++tries) {
                const Sentence* sentence = fill[next++ % fill.size()];
                Share joined = share;
                joined += ShareOf(sentence->text, position, 2);
                if (std::find(chosen.begin(), chosen.end(), sentence) != chosen.end() ||
                    !joined.Reaches(kMinNewKeyPercent))
                    continue;
                chosen.push_back(sentence);
                share = joined;
                length += 1 + sentence->text.size();
            }
            if (length < kShortestProficiencyPassage || chosen.size() < 2) {
                Error(pool, 0,
                      "position " + std::to_string(position) + ": the passage of \"" + leads[p]->text +
                          "\" finds too few sentences that keep " + std::to_string(kMinNewKeyPercent) +
                          "% of its keys");
                continue;
            }
            draw.Shuffle(chosen);
            for (const Sentence* sentence : chosen) {
                text += sentence->text;
                text += kSeparator;
                used.insert(sentence);
            }
            text += kLeadByte;
            text += ' ';
        }
        if (used.size() < kMinProficiencySentences)
            Error(pool, 0,
                  "the proficiency passages of position " + std::to_string(position) + " hold " +
                      std::to_string(used.size()) + " different sentences; they need " +
                      std::to_string(kMinProficiencySentences) + " (more sentences for every age with " +
                      std::to_string(kMinNewKeyPercent) + "% of its keys)");
        sets[9125 + k] = text;
    }

    // Sentences of the positions 11 to 24 for the age values 2, 1 and 0.
    const struct {
        char age;
        int base;
    } ages[] = {{'2', 9134}, {'1', 9150}, {'0', 9165}};
    for (const auto& [age, base] : ages) {
        for (int position = 11; position <= kLastGroup; ++position) {
            const int set = base + position - 10;
            Draw draw(static_cast<uint64_t>(set) * 2 + (language.code == "sp"));
            const bool keepShare = position >= kFirstSentenceFloor;
            const std::vector<const Sentence*> chosen = Favoured(Eligible(language, age, position), position,
                                                                 kWantedSentences, keepShare, draw);
            const size_t minimum = keepShare ? kMinFlooredSentences : kMinSentences;
            if (chosen.size() < minimum)
                Error(pool, 0,
                      "set " + std::to_string(set) + " (age value " + std::string(1, age) + ", position " +
                          std::to_string(position) + ") has only " + std::to_string(chosen.size()) + " sentences" +
                          (keepShare ? " that keep " + std::to_string(kMinNewKeyPercent) + "% of its keys"
                                     : std::string()) +
                          "; it needs " + std::to_string(minimum));
            sets[set] = SentenceSet(chosen);
        }
    }
}

// ---------------------------------------------------------------------------
// Practice texts

// Words in lines of ten.
std::string WordLines(const std::vector<std::string>& words)
{
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        text += words[i];
        text += (i % 10 == 9 || i + 1 == words.size()) ? '\n' : ' ';
    }
    return text;
}

std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(" \a", at);
        if (start == std::string::npos)
            break;
        size_t end = text.find_first_of(" \a", start);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

// Words typed on one row: all their letters in `row`, at least three letters.
std::vector<std::string> RowWords(const Language& language, const std::string& row, size_t count)
{
    std::vector<std::string> words;
    for (const std::string& word : language.ranked) {
        if (IsLowerAsciiWord(word) && word.size() >= 3 && word.find_first_not_of(row) == std::string::npos)
            words.push_back(word);
        if (words.size() == count)
            break;
    }
    return words;
}

// Words with as many letters of the bottom row as of the others.
std::vector<std::string> BottomRowWords(const Language& language, size_t count)
{
    std::vector<std::string> words;
    for (const std::string& word : language.ranked) {
        if (!IsLowerAsciiWord(word) || word.size() < 3)
            continue;
        const size_t bottom = static_cast<size_t>(
            std::count_if(word.begin(), word.end(), [](char c) { return std::strchr("zxcvbnm", c); }));
        if (2 * bottom >= word.size())
            words.push_back(word);
        if (words.size() == count)
            break;
    }
    return words;
}

std::string SentenceLines(const Language& language, int lowest, int highest)
{
    std::string text;
    for (const Sentence& sentence : language.sentences) {
        if (sentence.level >= lowest && sentence.level <= highest)
            text += sentence.text + "\n";
    }
    return text;
}

// The text of a practice kind in a language; empty for an unknown kind.
std::string PracticeText(const std::string& kind, const Language& language, const std::map<int, std::string>& sets)
{
    const auto words = [&](int set) { return WordLines(SplitWords(sets.at(set))); };
    if (kind == "words_500")
        return words(9019);
    if (kind == "words_hurdle")
        return words(9022);
    if (kind == "words_misspelled")
        return words(9025);
    if (kind == "words_pattern")
        return words(9063);
    if (kind == "drill_home")
        return WordLines(RowWords(language, "asdfghjkl", 200));
    if (kind == "drill_top")
        return WordLines(RowWords(language, "qwertyuiop", 200));
    if (kind == "drill_bottom")
        return WordLines(BottomRowWords(language, 200));
    if (kind == "sentences_lower")
        return SentenceLines(language, 1, 9);
    if (kind == "sentences_everyday")
        return SentenceLines(language, 10, 12);
    if (kind == "sentences_marks")
        return SentenceLines(language, 13, 13);
    if (kind == "sentences_numbers")
        return SentenceLines(language, 14, 17);
    if (kind == "sentences_symbols")
        return SentenceLines(language, 18, kLastGroup);
    return {};
}

// Numbers for the ten-key pad, one a line, made of the given keys.
std::string NumberLines(const std::string& keys, bool point, uint64_t seed)
{
    Draw draw(seed);
    std::string text;
    for (int line = 0; line < 150; ++line) {
        const size_t length = 2 + draw.Below(4);
        // No number opens with a zero.
        std::string first = keys;
        first.erase(std::remove(first.begin(), first.end(), '0'), first.end());
        if (first.empty())
            first = keys;
        std::string number(1, first[draw.Below(first.size())]);
        for (size_t i = 1; i < length; ++i)
            number += keys[draw.Below(keys.size())];
        if (point && length >= 3) {
            const size_t at = 1 + draw.Below(length - 2);
            number.insert(at, 1, '.');
        }
        text += number + "\n";
    }
    return text;
}

std::string NumberText(const std::string& kind)
{
    if (kind == "keys_456")
        return NumberLines("456", false, 1);
    if (kind == "keys_789")
        return NumberLines("456789", false, 2);
    if (kind == "keys_123")
        return NumberLines("123456", false, 3);
    if (kind == "keys_0")
        return NumberLines("0123456789", true, 4);
    if (kind == "keys_all")
        return NumberLines("0123456789", false, 5);
    if (kind == "prices") {
        Draw draw(6);
        std::string text;
        // Amounts as people key them in: 7.05, 12.50, 310.75.
        for (int line = 0; line < 150; ++line) {
            const size_t cents = draw.Below(100);
            text += std::to_string(1 + draw.Below(999)) + "." + (cents < 10 ? "0" : "") + std::to_string(cents) + "\n";
        }
        return text;
    }
    return {};
}

// Bytes of a name or path in XML: every byte from 128 as "&#NNN;".
std::string XmlText(const std::string& latin1)
{
    std::string out;
    for (char c : latin1) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 128 || c == '&' || c == '<' || c == '>' || c == '"')
            out += "&#" + std::to_string(byte) + ";";
        else
            out += c;
    }
    return out;
}

struct PracticeFile {
    std::string xml;
    std::map<std::string, std::string> texts;  // path below resources/practice/ -> bytes
};

// Reads practice.txt and makes the two practice files with their texts.
//
//   [practice] or [numbers]       which file the lines below describe
//   language <code> <name>        a top category (the language folder, its name)
//   category <name>               a category of that language
//   text <kind> <name>            a text of that category
void MakePractice(const std::string& sources, const std::map<std::string, const Language*>& languages,
                  const std::map<std::string, std::map<int, std::string>>& sets, PracticeFile& practice,
                  PracticeFile& numbers)
{
    const std::string path = sources + "/practice.txt";
    std::string source;
    if (!content_tool::ReadWholeFile(path, source)) {
        Error(path, 0, "cannot be read");
        return;
    }
    PracticeFile* file = nullptr;
    std::string languageCode;
    bool inLanguage = false;
    bool inCategory = false;
    const auto close = [&]() {
        if (file == nullptr)
            return;
        if (inCategory)
            file->xml += "    </category>\n";
        if (inLanguage)
            file->xml += "  </category>\n";
        inCategory = inLanguage = false;
    };
    const std::vector<std::string_view> lines = SplitSourceLines(source);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string_view line = TrimBlanks(lines[i]);
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "[practice]" || line == "[numbers]") {
            close();
            file = line == "[practice]" ? &practice : &numbers;
            continue;
        }
        const size_t space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        std::string_view rest = space == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(space));
        std::string argument;
        if (word == "text" || word == "language") {
            const size_t next = rest.find(' ');
            argument = std::string(rest.substr(0, next));
            rest = next == std::string_view::npos ? std::string_view() : TrimBlanks(rest.substr(next));
        }
        std::string name;
        std::string message;
        if (file == nullptr) {
            Error(path, number, "a line before [practice] or [numbers]");
            continue;
        }
        if (rest.empty() || !ToLatin1(rest, name, message)) {
            Error(path, number, message.empty() ? "a name is missing" : message);
            continue;
        }
        if (word == "language") {
            close();
            if (languages.count(argument) == 0) {
                Error(path, number, "unknown language \"" + argument + "\"");
                continue;
            }
            languageCode = argument;
            file->xml += "  <category name=\"" + XmlText(name) + "\">\n";
            inLanguage = true;
        } else if (word == "category") {
            if (!inLanguage) {
                Error(path, number, "a category belongs to a language");
                continue;
            }
            if (inCategory)
                file->xml += "    </category>\n";
            file->xml += "    <category name=\"" + XmlText(name) + "\">\n";
            inCategory = true;
        } else if (word == "text") {
            if (!inCategory) {
                Error(path, number, "a text belongs to a category");
                continue;
            }
            const bool isNumbers = file == &numbers;
            const std::string text = isNumbers
                                         ? NumberText(argument)
                                         : PracticeText(argument, *languages.at(languageCode), sets.at(languageCode));
            if (text.empty()) {
                Error(path, number, "unknown text \"" + argument + "\"");
                continue;
            }
            const std::string relative = (isNumbers ? "numbers/" : languageCode + "/") + argument + ".txt";
            file->texts[relative] = text;
            const int count = CountLessonWords(TSharedString(text.c_str()));
            file->xml += "      <content name=\"" + XmlText(name) + "\" filename=\"" + relative + "\" wordCount=\"" +
                         std::to_string(count) + "\"/>\n";
        } else {
            Error(path, number, "unknown line \"" + std::string(word) + "\" (language, category, text)");
        }
    }
    close();
    practice.xml = "<?xml version=\"1.0\"?>\n<tolvacontent filePrefix=\"resources/practice/\" typingMode=\"0\">\n" +
                   practice.xml + "</tolvacontent>\n";
    numbers.xml = "<?xml version=\"1.0\"?>\n<tolvacontent filePrefix=\"resources/practice/\" typingMode=\"1\">\n" +
                  numbers.xml + "</tolvacontent>\n";
}

// ---------------------------------------------------------------------------

bool Write(const std::string& path, const std::string& bytes)
{
    return content_tool::WriteMadeFile("content_gen", path, bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string output;
    std::string stamp;
    std::string sources;
    std::map<std::string, std::string> dictionaries;
    std::map<std::string, std::string> accepted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--stamp" && i + 1 < argc)
            stamp = argv[++i];
        else if (arg == "--dict-en" && i + 1 < argc)
            dictionaries["en"] = argv[++i];
        else if (arg == "--dict-sp" && i + 1 < argc)
            dictionaries["sp"] = argv[++i];
        else if (arg == "--accept-en" && i + 1 < argc)
            accepted["en"] = argv[++i];
        else if (arg == "--accept-sp" && i + 1 < argc)
            accepted["sp"] = argv[++i];
        else if (sources.empty())
            sources = arg;
        else
            output.clear(), i = argc;
    }
    if (output.empty() || sources.empty() || dictionaries.size() != 2) {
        std::fprintf(stderr,
                     "usage: %s -o STAGED_FOLDER [--stamp FILE] --dict-en FILE --dict-sp FILE [--accept-en FILE] "
                     "[--accept-sp FILE] SOURCES\n",
                     argv[0]);
        return 2;
    }

    Language english;
    english.code = "en";
    english.folder = "contents";
    Language spanish;
    spanish.code = "sp";
    spanish.folder = "contents_sp";
    std::map<std::string, std::map<int, std::string>> sets;
    for (Language* language : {&english, &spanish}) {
        if (ReadLanguage(sources, dictionaries[language->code], accepted[language->code], *language)) {
            MakeWordSets(*language, sets[language->code]);
            MakePositionSets(*language, sets[language->code]);
        }
    }
    PracticeFile practice;
    PracticeFile numbers;
    if (g_errors.empty())
        MakePractice(sources, {{"en", &english}, {"sp", &spanish}}, sets, practice, numbers);
    if (!g_errors.empty()) {
        content_tool::PrintMessages(g_errors);
        return 1;
    }

    bool written = true;
    for (const Language* language : {&english, &spanish}) {
        for (const auto& [n, bytes] : sets[language->code]) {
            if (bytes.size() >= static_cast<size_t>(CContentSet::kBufferSize)) {
                std::fprintf(stderr, "content_gen: set %d (%s) has %zu bytes; a set holds less than %d\n", n,
                             language->code.c_str(), bytes.size(), CContentSet::kBufferSize);
                return 1;
            }
            written &= Write(output + "/resources/" + language->folder + "/0" + std::to_string(n) + ".CNT", bytes);
        }
    }
    for (const PracticeFile* file : {&practice, &numbers}) {
        for (const auto& [relative, bytes] : file->texts)
            written &= Write(output + "/resources/practice/" + relative, bytes);
    }
    written &= Write(output + "/resources/practice.xml", practice.xml);
    written &= Write(output + "/resources/practicenumbers.xml", numbers.xml);
    if (written && !stamp.empty())
        written &= Write(stamp, "content_gen\n");
    return written ? 0 : 1;
}
