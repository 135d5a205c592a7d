#include "tutor/text_generators.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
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
};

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

std::string Bytes(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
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

// Words are kept as places in one buffer, so filling the pool is one copy of
// the word file and taking a word out is a swap with the last one.
class WordPool {
public:
    size_t Size() const { return m_words.size(); }
    void Clear()
    {
        m_words.clear();
        m_buffer.clear();
    }
    // Whether the words were read in Spanish: a pool of the other language
    // is refilled whatever its size.
    bool IsSpanish() const { return m_bSpanish; }
    void Fill(const TSharedString& text, bool spanish)
    {
        Clear();
        m_bSpanish = spanish;
        m_buffer.assign(text.CStr(), static_cast<size_t>(text.Length()));
        ForEachWord(m_buffer, [this](std::string_view word, size_t at) {
            m_words.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(word.size())});
        });
    }
    // Takes a random word out for good.
    std::string_view Take(TRandom& random)
    {
        const size_t index = static_cast<size_t>(RandomIntInRange(random, 0, static_cast<int>(m_words.size()) - 1));
        const Word word = m_words[index];
        m_words[index] = m_words.back();
        m_words.pop_back();
        return std::string_view(m_buffer).substr(word.start, word.length);
    }

private:
    struct Word {
        uint32_t start;
        uint32_t length;
    };
    std::string m_buffer;
    std::vector<Word> m_words;
    bool m_bSpanish = false;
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
    int64_t target = rule.gamesText ? kGameTextLength : TextLength(request);
    std::string excluded = Bytes(user->keys.GetUnknown());
    std::string fallback = Bytes(user->keys.GetKnown());

    // The keys the words should practise.
    const int stage = user->Position();
    const bool capitalsStage = stage == 11 || stage == 12;
    const CLessonInfo& lesson = user->document.GetProgress().GetLessonInfo();
    std::string keys = lesson.UsesProblemKeys() || capitalsStage ? KeyGroup(request) : Bytes(lesson.GetChars());
    if (stage < 6)
        keys = Bytes(user->keys.GetKnown());

    if (!rule.gamesText && timed && Flag(request, kFlagGamesHall)) {
        const std::string order = Bytes(user->keys.GetOrder());
        if (keys.empty())
            keys = order;
        fallback = order;
        excluded.clear();
        if (user->age == 0)
            target = static_cast<int64_t>(static_cast<double>(target) * 0.6);
        else if (user->age == 1)
            target = static_cast<int64_t>(static_cast<double>(target) * 0.8);
    }
    const ByteSet capitals(stage == 11 ? kCapitalsFilter : "");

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

    // The pool is shared by every learner of the run, but never across
    // languages: after a user of the other language it is filled anew.
    WordPool& pool = Pool();
    const bool spanish = user->profile.IsSpanish();
    if (pool.Size() < static_cast<size_t>(kCommonWordsRefill) || pool.IsSpanish() != spanish) {
        pool.Clear();
        if (user->set.LoadAsText(file))
            pool.Fill(user->set.GetText(), spanish);
    }

    const ByteSet keySet(keys);
    const ByteSet excludedSet(excluded);
    std::string& text = out.Text();
    std::string previous;
    bool reached = false;
    while (pool.Size() > 0) {
        const std::string_view word = pool.Take(random);
        if (std::any_of(word.begin(), word.end(), [&](char c) { return capitals.Has(c); }))
            continue;
        if (!timed && KeyHits(word, keySet, excludedSet) == 0)
            continue;
        if (static_cast<int>(word.size()) > longest)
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
    if (text.empty())
        text = fallback;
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
    std::vector<std::string_view> left;
    ForEachWord(words, [&left](std::string_view word, size_t) { left.push_back(word); });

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
    std::string pool = Bytes(user->keys.GetKnown());
    if (pool.empty())
        pool = Bytes(user->keys.GetOrder()).substr(0, 4);
    if (pool.size() < 4 || length < 10)
        return out.Finish(false, length);

    const int k = static_cast<int>(pool.size()) - 1;
    const int groupLength = k > 16 ? 4 : 3;
    const LetterGroupRule rule{pool, user->document.GetHandTable(), k < 12 ? 9 : 5};
    const bool capitals = user->keys.IsFirstCapitalKnown();
    std::array<int8_t, 256> successors;
    successors.fill(-1);

    TRandom random = NewTutorRandom();
    std::string& text = out.Text();
    char previous = ' ';
    int count = 0;
    bool reached = true;
    while (static_cast<int>(text.size()) < length) {
        if (!rule.HasSuccessor(previous, successors)) {
            reached = false;
            break;
        }
        const char e = Draw(random, pool);
        if (!rule.MayFollow(e, previous))
            continue;
        const char appended = capitals && RandomIntInRange(random, 0, 6) == 0 ? Upper(e) : e;
        text += appended;
        previous = appended;
        ++count;
        if (count == groupLength || (count == groupLength - 1 && RandomIntInRange(random, 0, 4) == 0)) {
            text += ' ';
            count = 0;
            previous = ' ';
        }
    }
    return out.Finish(reached, length);
}

TextOutcome CLessonRecord::GenerateTenKeyText(const CLessonSnapshot& request)
{
    std::optional<User> user = GetUser();
    if (!user)
        return NoUser(*this, "GenerateTenKeyText");
    return GenerateTenKeyText(request, user->keys, user->level);
}

TextOutcome CLessonRecord::GenerateTenKeyText(const CLessonSnapshot& request, const CKnownKeys& knownKeys, int level)
{
    const char* name = "GenerateTenKeyText";
    if (!GetUser())
        return NoUser(*this, name);
    Output out(*this, name);
    const bool timed = Flag(request, kFlagTimed);
    std::string keys = Bytes(knownKeys.GetKnown());
    if (keys.empty() || timed)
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
    return GenerateTenKeyText(request);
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
