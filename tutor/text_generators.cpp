#include "tutor/text_generators.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "tutor/content_set.h"
#include "tutor/key_tables.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/random_int.h"
#include "tutor/safe_format.h"
#include "tutor/special_keys.h"
#include "tutor/tutor_context.h"
#include "tutor/tutor_random.h"
#include "tutor/typing_mode.h"
#include "tutor/user_profile.h"

namespace {

constexpr char kSeparator = 7;
constexpr char kLeadByte = 0x1F;

// The request's flags the rules read.
enum : int {
    kFlagIntroduceKey = 11,
    kFlagTimed = 19,
    kFlagGamesHall = 23,
};

// A larger requested length is taken as this (the requests hold 16-bit
// lengths; this only guards the allocation).
constexpr int kMaxTextLength = 1 << 20;

// The common words and their files.
constexpr int kCommonWordsRefill = 1000;
constexpr int kGameTextLength = 900;
constexpr const char* kCapitalsFilter = "ABCDEFGQRSTVWXZ";
// Known keys below which the known-key drill makes letter groups.
constexpr int kDrillWordsFrom = 14;

// --- What every rule reads ---

std::string Bytes(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// The keys a text keeps to and the keys of the order it leaves out.
struct KeySplit {
    std::string keys;
    std::string rest;
};

// The keys a learner types on the first position of a mode's course: the
// left hand's four home keys, or 4 5 6 on the pad.
constexpr int kFirstPositionKeys[2] = {4, 3};

// The user as the rules see it: the document's shared content set and known
// keys, and the profile's values in the document's mode.
struct User {
    CTutorDocument& document;
    CContentSet& set;
    CKnownKeys& keys;
    CUserProfile& profile;
    int mode;
    int level;
    int age;

    int Position() { return document.GetProgress().GetSyllabusPos(); }

    // The known keys of the mode in use. A game that switches a ten-key
    // learner to the keyboard for a while leaves the document's known keys
    // on the pad's order: the keyboard's are read from the profile then.
    CKnownKeys ModeKeys() const
    {
        if (keys.GetMode() == ModeIndex(mode))
            return keys;
        CKnownKeys own;
        own.Setup(mode, 3);
        // Without the mode's key order (its set unreadable) the document's
        // own keys still give a text.
        return own.GetOrder().IsEmpty() ? keys : own;
    }

    // The keys the texts made for the games keep to: the known keys, or the
    // keys of the course's first position while fewer are known (the keys a
    // learner starts on; a text is never empty for want of keys).
    KeySplit TextKeys() const;
};

// The known keys of a mode's order, or its first position's keys while
// fewer are known, and the rest of the order.
KeySplit SplitFirstKeysOrKnown(const CKnownKeys& keys, int mode)
{
    const std::string order = Bytes(keys.GetOrder());
    const size_t first = static_cast<size_t>(kFirstPositionKeys[ModeIndex(mode)]);
    const size_t count = std::min(order.size(), std::max(static_cast<size_t>(keys.GetKnown().Length()), first));
    return {order.substr(0, count), order.substr(count)};
}

std::string FirstKeysOrKnown(const CKnownKeys& keys, int mode)
{
    return SplitFirstKeysOrKnown(keys, mode).keys;
}

KeySplit User::TextKeys() const
{
    return SplitFirstKeysOrKnown(ModeKeys(), mode);
}

std::optional<User> GetUser()
{
    CTutorDocument* document = GetTutorDocument();
    if (document == nullptr)
        return std::nullopt;
    CUserProfile& profile = document->GetProfile();
    const int mode = document->GetMode();
    return User{*document, document->GetContentSet(), document->GetKnownKeys(), profile,
                mode,      profile.GetLevel(mode),    profile.GetAge()};
}

int TextLength(const CLessonSnapshot& request)
{
    return std::min(request.m_textLength, static_cast<int32_t>(kMaxTextLength));
}

bool Flag(const CLessonSnapshot& request, int flag)
{
    return request.m_flags[static_cast<size_t>(flag)] != 0;
}

// The request's key group: at most seven characters, up to a zero.
std::string KeyGroup(const CLessonSnapshot& request)
{
    const auto& group = request.m_keyGroup;
    const auto end = std::find(group.begin(), group.end(), '\0');
    return std::string(group.begin(), end);
}

// A set of byte values, for the many "is it one of these keys" questions.
class ByteSet {
public:
    ByteSet() = default;
    explicit ByteSet(std::string_view bytes)
    {
        for (char c : bytes)
            m_has[static_cast<unsigned char>(c)] = true;
    }
    bool Has(char c) const { return m_has[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> m_has{};
};

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

char Upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// A random byte of a non-empty text.
char Draw(TRandom& random, std::string_view pool)
{
    return pool[static_cast<size_t>(RandomIntInRange(random, 0, static_cast<int>(pool.size()) - 1))];
}

// Splits at spaces, skipping empty pieces.
template <typename Visit> void ForEachWord(std::string_view text, Visit visit)
{
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const size_t end = std::min(text.find(' ', i), text.size());
        visit(text.substr(i, end - i), i);
        i = end;
    }
}

// The rule's content, worked on as bytes and written back at the end with
// the outcome logged.
class Output {
public:
    Output(CLessonRecord& record, const char* rule) : m_record(record), m_rule(rule), m_text(Bytes(record.m_strContent))
    {
        m_start = m_text.size();
    }

    std::string& Text() { return m_text; }
    size_t Size() const { return m_text.size(); }

    // Writes the text back; `reached` says whether the rule's own stop
    // condition ended it.
    TextOutcome Finish(bool reached, int target)
    {
        m_record.m_strContent = TSharedString(m_text.data(), static_cast<int>(m_text.size()));
        if (m_text.size() == m_start) {
            LogPrintf("CLessonRecord::%s: no text was made", m_rule);
            return TextOutcome::kNothing;
        }
        if (!reached) {
            LogPrintf("CLessonRecord::%s: the text ended short, at %d of %d characters", m_rule,
                      static_cast<int>(m_text.size()), target);
            return TextOutcome::kShort;
        }
        return TextOutcome::kReached;
    }

private:
    CLessonRecord& m_record;
    const char* m_rule;
    std::string m_text;
    size_t m_start = 0;
};

TextOutcome NoUser(CLessonRecord& record, const char* rule)
{
    LogPrintf("CLessonRecord::%s: no user is logged in", rule);
    return Output(record, rule).Finish(false, 0);
}

// --- Passages ---

// A passage as it goes into a lesson: lead byte and "@" a line feed, lead
// byte and "A" or ")" a space; other lead bytes and every byte 7 go.
void AppendPassage(std::string& out, std::string_view passage)
{
    for (size_t i = 0; i < passage.size(); ++i) {
        const char c = passage[i];
        if (c == kSeparator)
            continue;
        if (c != kLeadByte) {
            out += c;
            continue;
        }
        const char next = i + 1 < passage.size() ? passage[i + 1] : '\0';
        if (next == '@') {
            out += '\n';
            ++i;
        } else if (next == 'A' || next == ')') {
            out += ' ';
            ++i;
        }
    }
}

void TrimTrailingBlanks(std::string& text)
{
    while (!text.empty()) {
        const char c = text.back();
        if (c != ' ' && c != '\n' && c != '\t' && c != kSeparator)
            break;
        text.pop_back();
    }
}

// The random-passages rule on a loaded text; true when the target was met.
bool RandomPassages(std::string& out, std::string_view text, int target, TRandom& random)
{
    constexpr int kAttempts = 299;
    constexpr size_t kProbe = 25;
    const int length = static_cast<int>(text.size());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const size_t position = static_cast<size_t>(RandomIntInRange(random, 0, length));
        const size_t separator = text.find(kSeparator, position);
        const size_t start = separator == std::string_view::npos ? position : separator + 1;
        const size_t end = text.find(kSeparator, start);
        if (end == std::string_view::npos)
            continue;
        // A passage whose opening is in the lesson already is not used again.
        // The probe stays inside the passage: one running on into the next
        // passage would never be found, and a short passage would repeat.
        const size_t probeLength = end > start ? std::min(kProbe, end - start - 1) : 0;
        const std::string_view probe = text.substr(start + 1 <= end ? start + 1 : end, probeLength);
        if (!probe.empty() && out.find(probe) != std::string::npos)
            continue;
        AppendPassage(out, text.substr(start, end - start));
        TrimTrailingBlanks(out);
        if (static_cast<int64_t>(out.size()) < target)
            out += "\n\n";
        if (static_cast<int64_t>(out.size()) >= int64_t(target) + 2)
            return true;
    }
    return false;
}

// Every blank line becomes one line feed.
void JoinBlankLines(std::string& text)
{
    std::string joined;
    joined.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        joined += text[i];
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    text = std::move(joined);
}

// --- Letters and digits ---

// The column as a signed 4-bit value (columns 8 to 14 read -8 to -2).
int SignedColumn(const CKeyEntry& entry)
{
    const int column = entry.StoredColumn();
    return column >= 8 ? column - 16 : column;
}

struct LetterGroupRule {
    std::string_view pool;
    const CKeyTable& table;
    int columnLimit;

    // Whether e may follow prev.
    bool MayFollow(char e, char prev) const
    {
        if (e == prev)
            return false;
        const CKeyEntry& next = LookupKey(table, static_cast<unsigned char>(e));
        const CKeyEntry& last = LookupKey(table, static_cast<unsigned char>(prev));
        if (prev != ' ') {
            const bool otherFinger = (next.bits & CKeyEntry::kFingerMask) != (last.bits & CKeyEntry::kFingerMask);
            const bool otherRow = (next.bits & CKeyEntry::kRowMask) != (last.bits & CKeyEntry::kRowMask);
            if (otherFinger && otherRow)
                return false;
        }
        const int distance = SignedColumn(next) - SignedColumn(last);
        return distance <= columnLimit && distance >= -columnLimit;
    }

    // Whether any key of the pool may follow prev: a previous key after
    // which none may is a dead end, found without drawing.
    bool HasSuccessor(char prev, std::array<int8_t, 256>& known) const
    {
        int8_t& answer = known[static_cast<unsigned char>(prev)];
        if (answer < 0) {
            answer = std::any_of(pool.begin(), pool.end(), [&](char e) { return MayFollow(e, prev); }) ? 1 : 0;
        }
        return answer == 1;
    }
};

// Letter groups of a pool of keys, made one key at a time: groups of three
// (four past 17 keys), now and then one shorter, each key on the finger or
// the row of the one before it and within the column limit (9 up to 12
// keys, else 5), a capital one time in seven once the first capital is
// known.
class GroupMaker {
public:
    GroupMaker(std::string_view pool, const CKeyTable& table, bool capitals)
        : m_rule{pool, table, pool.size() < 13 ? 9 : 5}, m_groupLength(pool.size() > 17 ? 4 : 3), m_capitals(capitals)
    {
        m_successors.fill(-1);
    }

    // Appends one key, and the blank that ends its group when it does;
    // false at a dead end (no key of the pool may follow the one before).
    // With `from`, the key is one of those keys when one of them may follow.
    bool Step(std::string& out, TRandom& random, std::string_view from = {})
    {
        if (!m_rule.HasSuccessor(m_previous, m_successors))
            return false;
        std::string_view keys = m_rule.pool;
        std::string allowed;
        for (char c : from) {
            if (m_rule.MayFollow(c, m_previous))
                allowed += c;
        }
        if (!allowed.empty())
            keys = allowed;
        char e = Draw(random, keys);
        while (!m_rule.MayFollow(e, m_previous))
            e = Draw(random, keys);
        const char appended = m_capitals && RandomIntInRange(random, 0, 6) == 0 ? Upper(e) : e;
        out += appended;
        m_previous = appended;
        ++m_count;
        if (m_count == m_groupLength || (m_count == m_groupLength - 1 && RandomIntInRange(random, 0, 4) == 0)) {
            out += ' ';
            m_count = 0;
            m_previous = ' ';
        }
        return true;
    }

    // One whole group, without its blank; empty at a dead end. With a focus,
    // each key is one of the focus until the group holds one (where one may
    // follow), and a few groups are made until one does.
    std::string Group(TRandom& random, const ByteSet& focus = ByteSet())
    {
        constexpr int kTries = 8;
        std::string focusKeys;
        for (char c : m_rule.pool) {
            if (focus.Has(Lower(c)))
                focusKeys += c;
        }
        const auto holdsFocus = [&](const std::string& group) {
            return std::any_of(group.begin(), group.end(), [&](char c) { return focus.Has(Lower(c)); });
        };
        std::string group;
        for (int tries = 0; tries < kTries; ++tries) {
            group.clear();
            while (group.empty() || group.back() != ' ') {
                if (!Step(group, random, holdsFocus(group) ? std::string_view() : std::string_view(focusKeys)))
                    return std::string();
            }
            group.pop_back();
            if (focusKeys.empty() || holdsFocus(group))
                break;
        }
        return group;
    }

private:
    LetterGroupRule m_rule;
    int m_groupLength;
    bool m_capitals;
    char m_previous = ' ';
    int m_count = 0;
    std::array<int8_t, 256> m_successors;
};

// The ten-key digits rule; true when the length was reached.
bool TenKeyDigits(std::string& out, std::string keys, int length, int level, TRandom& random)
{
    const bool point = keys.find('.') != std::string::npos;
    if (point)
        keys += "..";  // a point is drawn three times as often
    // A number opens with a digit from 1 to 9, or with "0." once the point is
    // known; without such a key every draw is refused: a dead end.
    if (keys.find_first_not_of(".0") == std::string::npos && !(point && keys.find('0') != std::string::npos))
        return false;
    const int levelValue = level >= 0 && level <= 2 ? level : 0;
    const int longest = 2 * levelValue + 4;
    const int shortest = longest / 2 + 1;
    int pointState = point ? 0 : -1;  // 1: this number has its point
    char previous = ' ';
    const auto append = [&](char c) {
        out += c;
        previous = c;
    };
    while (static_cast<int>(out.size()) < length) {
        if (pointState == 1)
            pointState = 0;
        int n = RandomIntInRange(random, shortest, longest);
        n = std::min(n, length - static_cast<int>(out.size()));
        while (n > 0) {
            const char c = Draw(random, keys);
            if (c == previous && RandomIntInRange(random, 0, 3) == 0)
                continue;
            if (c == '.') {
                if (previous != ' ' && pointState == 0 && n >= 3) {
                    append('.');
                    pointState = 1;
                    n = 2;
                }
                continue;
            }
            if (c == '0') {
                // No number opens with a zero, but "0." with its point; inside
                // a number a zero is a digit like the others.
                if (previous != ' ') {
                    append('0');
                    --n;
                } else if (pointState == 0) {
                    append('0');
                    append('.');
                    pointState = 1;
                    n = 2;
                }
                continue;
            }
            append(c);
            --n;
        }
        append(' ');
    }
    return true;
}

// --- The common-words pool ---

// Whose pool it is: a learner, one word file, one language. A pool is never
// passed from one learner to the next (an adult's words to a child, one
// learner's leftovers to another).
struct PoolOwner {
    std::string learner;
    int file = 0;
    bool spanish = false;
    bool operator==(const PoolOwner&) const = default;
};

// Words are kept as places in one buffer, so filling the pool is one copy of
// the word file and taking a word out is a swap with the last one. The
// file's whole list stays beside what is left, so the pool is filled again
// without reading the file.
class WordPool {
public:
    size_t Size() const { return m_words.size(); }
    void Clear()
    {
        m_words.clear();
        m_all.clear();
        m_buffer.clear();
        m_owner = PoolOwner();
    }
    const PoolOwner& Owner() const { return m_owner; }
    void Fill(const TSharedString& text, const PoolOwner& owner)
    {
        Clear();
        m_owner = owner;
        m_buffer.assign(text.CStr(), static_cast<size_t>(text.Length()));
        ForEachWord(m_buffer, [this](std::string_view word, size_t at) {
            m_all.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(word.size())});
        });
        m_words = m_all;
    }
    // Every word of the file is offered again.
    void Refill() { m_words = m_all; }
    // Takes a random word out for good.
    std::string_view Take(TRandom& random)
    {
        const size_t index = static_cast<size_t>(RandomIntInRange(random, 0, static_cast<int>(m_words.size()) - 1));
        const Word word = m_words[index];
        m_words[index] = m_words.back();
        m_words.pop_back();
        return View(word);
    }
    // The words left, or all the file's, one by one.
    template <typename Visit> void ForEachLeft(Visit visit) const
    {
        for (const Word& word : m_words)
            visit(View(word));
    }
    template <typename Visit> void ForEachOfFile(Visit visit) const
    {
        for (const Word& word : m_all)
            visit(View(word));
    }

private:
    struct Word {
        uint32_t start;
        uint32_t length;
    };
    std::string_view View(const Word& word) const { return std::string_view(m_buffer).substr(word.start, word.length); }

    std::string m_buffer;
    std::vector<Word> m_all;
    std::vector<Word> m_words;
    PoolOwner m_owner;
};

WordPool& Pool()
{
    static WordPool pool;
    return pool;
}

int KeyHits(std::string_view word, const ByteSet& keys, const ByteSet& excluded)
{
    int hits = 0;
    bool hitsExcluded = false;
    for (char c : word) {
        const char lower = Lower(c);
        if (keys.Has(lower))
            ++hits;
        if (excluded.Has(lower))
            hitsExcluded = true;
    }
    return hits > 0 && hitsExcluded ? 0 : hits;
}

// Fewer distinct words than this make too small a choice for a text: letter
// groups of the learner's keys come between them.
constexpr size_t kEnoughWords = 20;

// The Spanish articles. A list of words is no sentence, yet an article reads
// as the start of one: before a word of the other gender or number it reads
// as a mistake ("un semana"), so Spanish word lists hold none.
constexpr std::string_view kSpanishArticles[] = {"el", "la", "los", "las", "un", "una", "unos", "unas"};

bool IsSpanishArticle(std::string_view word)
{
    return std::find(std::begin(kSpanishArticles), std::end(kSpanishArticles), word) != std::end(kSpanishArticles);
}

// What a word must be to come into a text.
struct WordFilter {
    ByteSet keys;      // it holds one of them (when hits count) ...
    ByteSet excluded;  // ... and none of these
    ByteSet capitals;  // none of these letters
    size_t longest = 0;
    bool countHits = true;
    bool spanish = false;

    bool Accepts(std::string_view word) const
    {
        if (word.size() > longest)
            return false;
        if (spanish && IsSpanishArticle(word))
            return false;
        if (std::any_of(word.begin(), word.end(), [&](char c) { return capitals.Has(c); }))
            return false;
        if (!countHits)
            return true;
        // Hits count in small letters; a capital not known yet is a key
        // left out as well.
        return KeyHits(word, keys, excluded) > 0 &&
               std::none_of(word.begin(), word.end(), [&](char c) { return excluded.Has(c); });
    }
};

// A random word of a list; not the previous one when there is another.
std::string_view OtherWord(const std::vector<std::string_view>& words, std::string_view previous, TRandom& random)
{
    size_t index = static_cast<size_t>(RandomIntInRange(random, 0, static_cast<int>(words.size()) - 1));
    if (words.size() > 1 && words[index] == previous)
        index = (index + 1) % words.size();
    return words[index];
}

// Appends the words of a small choice with letter groups between them (a
// word comes as often as the choice is near `kEnoughWords`), until the text
// is longer than `target`. A group opens with a key of `focus` (the keys the
// words practise) where one may. False when the groups reach a dead end and
// no word can stand in for them.
bool WordsAndGroups(std::string& text, const std::vector<std::string_view>& words, GroupMaker& groups,
                    const ByteSet& focus, int64_t target, TRandom& random)
{
    std::string previous;
    for (;;) {
        std::string piece;
        if (!words.empty() && RandomIntInRange(random, 1, static_cast<int>(kEnoughWords)) <=
                                  static_cast<int>(std::min(words.size(), kEnoughWords))) {
            piece = OtherWord(words, previous, random);
        } else {
            piece = groups.Group(random, focus);
            if (piece.empty()) {
                if (words.empty())
                    return false;
                piece = OtherWord(words, previous, random);
            }
        }
        text += piece;
        previous = piece;
        if (static_cast<int64_t>(text.size()) > target)
            return true;
        text += ' ';
    }
}

// The distinct words of the pool's file that a filter accepts, in file order.
std::vector<std::string_view> Choice(const WordPool& pool, const WordFilter& filter)
{
    std::vector<std::string_view> words;
    std::set<std::string_view> seen;
    pool.ForEachOfFile([&](std::string_view word) {
        if (filter.Accepts(word) && seen.insert(word).second)
            words.push_back(word);
    });
    return words;
}

// The differences between the common-words rule and the games' text.
struct WordRule {
    bool gamesText = false;  // the games' known-keys text
    int maxWordLength = 0;   // the games' limit
};

TextOutcome CommonWords(CLessonRecord& record, const CLessonSnapshot& request, const WordRule& rule, const char* name)
{
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(record, name);
    Output out(record, name);
    TRandom random = NewTutorRandom();

    const bool timed = Flag(request, kFlagTimed);
    // A game of the games hall keeps to the keys the learner knows, as the
    // hall promises; other timed lessons take every word.
    const bool hall = !rule.gamesText && timed && Flag(request, kFlagGamesHall);
    int64_t target = rule.gamesText ? kGameTextLength : TextLength(request);
    const KeySplit split = user->TextKeys();

    // The keys the words should practise: the lesson's, the coach's problem
    // keys (a proficiency builder, the capitals) or, below position 6, the
    // known keys; a proficiency builder there takes the problem keys among
    // them (the known ones while the coach has none).
    const int stage = user->Position();
    const bool capitalsStage = stage == 11 || stage == 12;
    const CLessonInfo& lesson = user->document.GetProgress().GetLessonInfo();
    const bool problemKeys = lesson.UsesProblemKeys();
    std::string keys = problemKeys || capitalsStage ? KeyGroup(request) : Bytes(lesson.GetChars());
    if (stage < 6) {
        const ByteSet known(split.keys);
        std::string problem;
        if (problemKeys) {
            for (char c : KeyGroup(request)) {
                if (known.Has(c))
                    problem += c;
            }
        }
        keys = problem.empty() ? split.keys : problem;
    }
    // No keys to practise (a coach without figures yet): every known key.
    if (keys.empty())
        keys = split.keys;
    if (hall) {
        if (user->age == 0)
            target = static_cast<int64_t>(static_cast<double>(target) * 0.6);
        else if (user->age == 1)
            target = static_cast<int64_t>(static_cast<double>(target) * 0.8);
    }

    // The word file and the longest word by age group, before and from the
    // capitals.
    int file = 0;
    int longest = 0;
    const bool early = stage < 11;
    switch (user->age) {
    case 0:
        file = early ? 9074 : 9075;
        longest = early ? 8 : 12;
        break;
    case 1:
        file = early ? 9076 : 9077;
        longest = early ? 10 : 12;
        break;
    default:
        file = early ? 9078 : 9079;
        longest = early ? 12 : 15;
        break;
    }
    if (rule.gamesText)
        longest = rule.maxWordLength;

    // The learner's own pool of the file: filled from the file for another
    // learner, file or language, and again from the words it read when fewer
    // than 1000 are left or the words that fit this text have run low.
    WordPool& pool = Pool();
    const PoolOwner owner{Bytes(user->profile.GetName()), file, user->profile.IsSpanish()};
    if (!(pool.Owner() == owner) || pool.Size() == 0) {
        pool.Clear();
        if (user->set.LoadAsText(file))
            pool.Fill(user->set.GetText(), owner);
    }
    WordFilter filter{ByteSet(keys),
                      ByteSet(split.rest),
                      ByteSet(stage == 11 ? kCapitalsFilter : ""),
                      static_cast<size_t>(std::max(longest, 0)),
                      !timed || hall,
                      owner.spanish};
    std::vector<std::string_view> choice = Choice(pool, filter);
    // Keys no word holds (digits, marks): words of every known key. Letters
    // that no word of the learner's keys holds get letter groups of theirs.
    const ByteSet focus = filter.keys;
    const bool letters = std::any_of(keys.begin(), keys.end(),
                                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    if (choice.empty() && filter.countHits && !letters) {
        filter.keys = ByteSet(split.keys);
        choice = Choice(pool, filter);
    }
    size_t left = 0;
    pool.ForEachLeft([&](std::string_view word) { left += filter.Accepts(word) ? 1 : 0; });
    if (pool.Size() < static_cast<size_t>(kCommonWordsRefill) || left < std::min(choice.size(), kEnoughWords))
        pool.Refill();

    GroupMaker groups(split.keys, user->document.GetHandTable(), user->ModeKeys().IsFirstCapitalKnown());
    std::string& text = out.Text();
    bool reached = false;
    if (choice.size() >= kEnoughWords) {
        std::string previous;
        while (pool.Size() > 0) {
            const std::string_view word = pool.Take(random);
            if (!filter.Accepts(word))
                continue;
            if (!rule.gamesText && word == previous)
                continue;
            text.append(word);
            previous.assign(word);
            if (static_cast<int64_t>(text.size()) > target) {
                reached = true;
                break;
            }
            text += ' ';
        }
    }
    // Too few words, or the pool ran out on a long text: the words again,
    // with letter groups of the learner's keys among too few of them.
    if (!reached)
        reached = WordsAndGroups(text, choice, groups, choice.empty() ? focus : filter.keys, target, random);
    if (text.empty())
        text = split.keys;
    return out.Finish(reached, static_cast<int>(target));
}

}  // namespace

const char* TextOutcomeName(TextOutcome outcome)
{
    switch (outcome) {
    case TextOutcome::kReached:
        return "reached";
    case TextOutcome::kShort:
        return "short";
    case TextOutcome::kNothing:
        return "nothing";
    }
    return "?";
}

size_t CommonWordsPoolSize()
{
    return Pool().Size();
}

void ClearCommonWordsPool()
{
    Pool().Clear();
}

int CLessonRecord::CountKeyHits(const TSharedString& word, const TSharedString& keys, const TSharedString& excluded)
{
    return KeyHits(std::string_view(word.CStr(), static_cast<size_t>(word.Length())),
                   ByteSet(std::string_view(keys.CStr(), static_cast<size_t>(keys.Length()))),
                   ByteSet(std::string_view(excluded.CStr(), static_cast<size_t>(excluded.Length()))));
}

TextOutcome CLessonRecord::GenerateShuffledWords(const CLessonSnapshot& request, int set)
{
    const char* name = "GenerateShuffledWords";
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, name);
    Output out(*this, name);
    TRandom random = NewTutorRandom();
    const int length = TextLength(request);
    user->set.LoadFixedSet(set);
    const std::string words = Bytes(user->set.GetText());
    const bool spanish = user->profile.IsSpanish();
    std::vector<std::string_view> left;
    ForEachWord(words, [&](std::string_view word, size_t) {
        if (!spanish || !IsSpanishArticle(word))
            left.push_back(word);
    });

    std::string& text = out.Text();
    bool reached = false;
    while (!left.empty()) {
        const size_t index = static_cast<size_t>(RandomIntInRange(random, 0, static_cast<int>(left.size()) - 1));
        text.append(left[index]);
        if (static_cast<int>(text.size()) > length) {
            reached = true;
            break;
        }
        text += ' ';
        left[index] = left.back();
        left.pop_back();
    }
    return out.Finish(reached, length);
}

TextOutcome CLessonRecord::AppendRandomPassages(const CLessonSnapshot& request, int set)
{
    const char* name = "AppendRandomPassages";
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, name);
    Output out(*this, name);
    TRandom random = NewTutorRandom();
    const int target = TextLength(request) * (user->level == 2 ? 2 : 1);
    user->set.LoadFixedSet(set);
    const std::string text = Bytes(user->set.GetText());
    const bool reached = RandomPassages(out.Text(), text, target, random);
    return out.Finish(reached, target);
}

TextOutcome CLessonRecord::GenerateSentences(const CLessonSnapshot& request)
{
    const char* name = "GenerateSentences";
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, name);
    Output out(*this, name);
    TRandom random = NewTutorRandom();
    int position = user->Position();
    if (position < 11 || position > 24)
        position = RandomIntInRange(random, 12, 24);
    const int base = user->age == 0 ? 9165 : user->age == 1 ? 9150 : 9134;
    const int target = TextLength(request) * (user->level == 2 ? 2 : 1);
    user->set.LoadFixedSet(base + position - 10);
    const std::string text = Bytes(user->set.GetText());
    const bool reached = RandomPassages(out.Text(), text, target, random);
    JoinBlankLines(out.Text());
    return out.Finish(reached, target);
}

TextOutcome CLessonRecord::GenerateParagraphs(const CLessonSnapshot& request)
{
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, "GenerateParagraphs");
    return AppendRandomPassages(request, user->age == 2 ? 9080 : user->age == 1 ? 9081 : 9082);
}

TextOutcome CLessonRecord::GenerateClassicLiterature(const CLessonSnapshot& request)
{
    const char* name = "GenerateClassicLiterature";
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, name);
    Output out(*this, name);
    const int length = TextLength(request);
    std::string& text = out.Text();

    // The sets that exist; with none there is nothing to draw. A set that
    // cannot be read adds nothing; once every set there is has failed, the
    // rule ends with what it has.
    constexpr int kSets = CContentSet::kLastRandomSet - CContentSet::kFirstRandomSet + 1;
    std::array<bool, kSets> usable{};
    int present = 0;
    for (int k = 0; k < kSets; ++k) {
        usable[static_cast<size_t>(k)] = FileExists(
            CContentSet::FileName(CContentSet::kFirstRandomSet + k, user->profile.IsSpanish()));
        present += usable[static_cast<size_t>(k)] ? 1 : 0;
    }
    bool reached = present > 0;
    while (present > 0 && static_cast<int>(text.size()) < length) {
        if (!user->set.LoadRandomSet()) {
            bool& set = usable[static_cast<size_t>(user->set.GetLastRandomSet() - CContentSet::kFirstRandomSet)];
            if (set) {
                set = false;
                --present;
            }
            reached = present > 0;
            continue;
        }
        text.append(Bytes(user->set.GetText()));
        text += static_cast<char>(GetSpecialKey(20));
    }
    // Cut at a line end, a full stop or a space after the length.
    if (static_cast<int>(text.size()) > length) {
        const size_t from = static_cast<size_t>(std::max(length, 0));
        size_t cut = text.find('\n', from);
        if (cut == std::string::npos)
            cut = text.find('.', from);
        if (cut == std::string::npos)
            cut = text.find(' ', from);
        text.resize(cut == std::string::npos ? from : cut + 1);
    }
    return out.Finish(reached, length);
}

TextOutcome CLessonRecord::GenerateBasicText(const CLessonSnapshot& request)
{
    const char* name = "GenerateBasicText";
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, name);
    Output out(*this, name);
    const int length = TextLength(request);
    CContentSet& set = user->set;
    set.LoadEntries(9100 + user->Position());
    const std::string entries = Bytes(set.GetText());
    // An empty table, or one without a word, is a dead end.
    if (set.GetEntryCount() < 0 || entries.find_first_not_of(' ') == std::string::npos)
        return out.Finish(false, length);

    TRandom random = NewTutorRandom();
    std::string& text = out.Text();
    while (static_cast<int>(text.size()) < length) {
        const int start = set.GetEntryStart(RandomIntInRange(random, 0, set.GetEntryCount()));
        size_t at = static_cast<size_t>(std::max(start, 0));
        bool first = true;
        while (static_cast<int>(text.size()) < length) {
            at = entries.find_first_not_of(' ', at);
            if (at == std::string::npos)
                break;
            const size_t end = std::min(entries.find(' ', at), entries.size());
            if (!first)
                text += ' ';
            text.append(entries, at, end - at);
            first = false;
            at = end;
        }
        text += ' ';
    }
    if (!text.empty())
        text.pop_back();
    return out.Finish(true, length);
}

TextOutcome CLessonRecord::GenerateProficiencyEvaluation(const CLessonSnapshot& request)
{
    (void)request;
    const char* name = "GenerateProficiencyEvaluation";
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, name);
    Output out(*this, name);
    const int position = user->Position();
    CContentSet& set = user->set;
    set.LoadUnitEntries(9125 + position / 3);
    const int last = set.GetEntryCount();
    const int wanted = user->age >= 2 ? 3 : 2;
    if (last < 0)
        return out.Finish(false, wanted);

    TRandom random = NewTutorRandom();
    const bool twoSpaces = position > 11 && !m_singleSpace;
    const bool distinct = last + 1 >= wanted;
    std::vector<int> taken;
    std::string& text = out.Text();
    for (int k = 0; k < wanted; ++k) {
        int passage = RandomIntInRange(random, 0, last);
        while (distinct && std::find(taken.begin(), taken.end(), passage) != taken.end())
            passage = RandomIntInRange(random, 0, last);
        taken.push_back(passage);
        for (char c : Bytes(set.GetEntryText(passage))) {
            if (c == kSeparator)
                text += twoSpaces ? "  " : " ";
            else
                text += c;
        }
    }
    text.resize(text.size() - std::min(text.size(), size_t(twoSpaces ? 2 : 1)));
    return out.Finish(true, wanted);
}

TextOutcome CLessonRecord::GenerateTranscription(const CLessonSnapshot& request, int number)
{
    (void)request;
    const char* name = "GenerateTranscription";
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, name);
    Output out(*this, name);
    if (user->set.LoadFixedSet(9049 + number))
        out.Text().append(Bytes(user->set.GetText()));
    TSharedString pattern;
    if (TPlatform* platform = TPlatform::Get(); platform != nullptr && platform->GetStringTable() != nullptr)
        pattern = platform->GetStringTable()->GetString("lesson_transcription");
    else
        LogPrintf("CLessonRecord::%s: no string table for the instructions", name);
    m_transInstr = SafeFormat(pattern, "d", {number}, "CLessonRecord::GenerateTranscription");
    return out.Finish(true, 0);
}

TextOutcome CLessonRecord::GenerateDictation(const CLessonSnapshot& request, int number)
{
    (void)request;
    const char* name = "GenerateDictation";
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, name);
    Output out(*this, name);
    if (user->set.LoadAsText(9063 + number))
        out.Text().append(Bytes(user->set.GetText()));
    return out.Finish(true, 0);
}

TextOutcome CLessonRecord::GenerateSingleKnownLetters(const CLessonSnapshot& request)
{
    const char* name = "GenerateSingleKnownLetters";
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, name);
    Output out(*this, name);
    const int length = TextLength(request);
    const std::string known = Bytes(user->keys.GetKnown());
    const std::string rest = Bytes(user->keys.GetUnknown());
    std::string pool = known;
    ByteSet excluded;
    if (known.size() < 4 || length < 10)
        pool += rest;
    else
        excluded = ByteSet(rest);
    // A pool of excluded keys only can never add a letter.
    if (std::none_of(pool.begin(), pool.end(), [&](char c) { return !excluded.Has(c); }))
        return out.Finish(false, length);

    TRandom random = NewTutorRandom();
    std::string& text = out.Text();
    while (static_cast<int>(text.size()) < length) {
        const char c = Draw(random, pool);
        if (excluded.Has(c))
            continue;
        text += c;
        text += ' ';
    }
    return out.Finish(true, length);
}

TextOutcome CLessonRecord::GenerateLetterGroups(const CLessonSnapshot& request)
{
    const char* name = "GenerateLetterGroups";
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, name);
    Output out(*this, name);
    const int length = TextLength(request);
    // The known keys; a learner who knows fewer than the first position's
    // gets those.
    const std::string pool = user->TextKeys().keys;
    if (pool.size() < 4 || length < 10)
        return out.Finish(false, length);

    GroupMaker groups(pool, user->document.GetHandTable(), user->ModeKeys().IsFirstCapitalKnown());
    TRandom random = NewTutorRandom();
    std::string& text = out.Text();
    bool reached = true;
    while (static_cast<int>(text.size()) < length) {
        if (!groups.Step(text, random)) {
            reached = false;
            break;
        }
    }
    return out.Finish(reached, length);
}

TextOutcome CLessonRecord::GenerateTenKeyText(const CLessonSnapshot& request)
{
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, "GenerateTenKeyText");
    return GenerateTenKeyText(request, user->ModeKeys(), user->level);
}

TextOutcome CLessonRecord::GenerateTenKeyText(const CLessonSnapshot& request, const CKnownKeys& knownKeys, int level)
{
    const char* name = "GenerateTenKeyText";
    if (!GetUser())
        return NoUser(*this, name);
    Output out(*this, name);
    const bool timed = Flag(request, kFlagTimed);
    std::string keys = Bytes(knownKeys.GetKnown());
    if (Flag(request, kFlagGamesHall))
        keys = FirstKeysOrKnown(knownKeys, kModeTenKey);  // the keys the hall promises, timed or not
    else if (keys.empty() || timed)
        keys = Bytes(knownKeys.GetOrder());
    int length = TextLength(request);
    if (!timed && length > 1000 && level == 0)
        length = 60;
    TRandom random = NewTutorRandom();
    const bool reached = TenKeyDigits(out.Text(), keys, length, level, random);
    return out.Finish(reached, length);
}

TextOutcome CLessonRecord::GenerateTenKeyGameText(const CLessonSnapshot& request)
{
    // A game's numbers keep to the known keys, or the pad's first three
    // while fewer are known.
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, "GenerateTenKeyGameText");
    CLessonSnapshot gameRequest = request;
    gameRequest.m_flags[kFlagGamesHall] = 1;
    return GenerateTenKeyText(gameRequest, user->ModeKeys(), user->level);
}

TextOutcome CLessonRecord::GenerateKnownKeyDrill(const CLessonSnapshot& request)
{
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, "GenerateKnownKeyDrill");
    if (Flag(request, kFlagIntroduceKey) && request.m_newKey != 0)
        user->keys.AddKey(static_cast<char>(request.m_newKey));
    if (user->keys.GetKnown().Length() < kDrillWordsFrom)
        return GenerateLetterGroups(request);
    return GenerateCommonWordsText(request);
}

TextOutcome CLessonRecord::GenerateCommonWordsText(const CLessonSnapshot& request)
{
    return CommonWords(*this, request, WordRule{}, "GenerateCommonWordsText");
}

TextOutcome CLessonRecord::GenerateKnownKeysText(const CLessonSnapshot& request, int maxWordLength)
{
    m_strContent = TSharedString();
    return CommonWords(*this, request, WordRule{true, maxWordLength}, "GenerateKnownKeysText");
}
