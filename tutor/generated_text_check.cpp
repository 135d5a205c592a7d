/*
 * Runs the program's own text rules over the syllabus for every learner the loops can make, and
 * records each text that comes out empty or as "?". Run walks mode, language, age and position,
 * reads the mode's key order from the check document, and derives the known-key counts at the
 * position's start and end with KnownAt. CheckLearner then checks the position's generated
 * lessons, the review lessons at the last position, and the game texts. Lent installs the
 * document, a counting seed source and the in-memory sets and lesson definitions for the lifetime
 * of Run, and undoes all of it on the way out. Faults are keyed by their own text, so a fault
 * found for many learners gives one message naming the first of them.
 */
#include "tutor/generated_text_check.h"

#include <list>
#include <map>
#include <set>
#include <sstream>

#include "framework/file_system.h"
#include "tutor/content_set.h"
#include "tutor/key_groups.h"
#include "tutor/key_tables.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/settings.h"
#include "tutor/text_cleanup.h"
#include "tutor/text_generators.h"
#include "tutor/tutor_context.h"
#include "tutor/tutor_random.h"
#include "tutor/typing_mode.h"
#include "tutor/user_profile.h"

namespace {

// Indices into a snapshot's flag array, both set on the games-hall request in CheckLearner.
constexpr int kFlagTimed = 19;
constexpr int kFlagGamesHall = 23;
// The longest words of the rock slide's text and of the word banks.
constexpr int kRockSlideLongest = 15;
constexpr int kWordBankLongest = 8;
// The sets the rules may read.
constexpr int kFirstSet = 9000;
// Every set number in this range is offered to the reader for both languages; those it cannot read
// are not lent.
constexpr int kLastSet = 9199;
// The word set whose words count as words in the figures: the youngest age
// group's, before position 11.
constexpr int kYoungestWords = 9074;

// Copies exactly Length() bytes, so the result does not stop at an embedded zero byte as a C
// string would.
std::string Bytes(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// Splits on whitespace the way stream extraction does, so runs of spaces, tabs and newlines give
// no empty tokens: "a  b\n" gives "a" and "b".
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::istringstream in(text);
    for (std::string token; in >> token;)
        tokens.push_back(token);
    return tokens;
}

// A learner as the rules see one: a document of its own, with no user
// stored anywhere.
class CheckDocument final : public CTutorDocument, public CTutorProgress {
public:
    CheckDocument() { m_profile.SetName("syllabus check"); }

    // A learner of a mode and language, age value and level, at a position
    // with the first `known` keys of the mode's order known (and none of
    // the keyboard's when the mode is the pad's).
    void Become(int mode, bool spanish, int age, int level, int position, int known)
    {
        m_profile.SetSpanish(spanish);
        m_profile.SetAge(age);
        m_profile.SetMode(mode);
        m_profile.SetLevel(mode, level);
        // The keyboard's count is zeroed first so a pad learner knows none of its keys; for a
        // standard learner the next line overwrites it with `known`.
        m_profile.SetKeysKnown(kModeStandard, 0);
        m_profile.SetKeysKnown(mode, known);
        m_settings.SetMode(mode);
        m_knownKeys.Setup(mode, 3);
        m_position = position;
    }
    // The order is read after Become has set up the known keys for the learner's mode.
    std::string Order() { return Bytes(m_knownKeys.GetOrder()); }

    // --- CTutorDocument ---
    CUserProfile& GetProfile() override { return m_profile; }
    CSettings& GetSettings() override { return m_settings; }
    int GetMode() const override { return m_settings.GetMode(); }
    void SetLoggedIn(bool) override { }
    void SetLessonOutcome(int) override { }
    CContentSet& GetContentSet() override { return m_contentSet; }
    CKnownKeys& GetKnownKeys() override { return m_knownKeys; }
    // The document is its own progress object, so the rules reach the same position and lesson
    // info through either interface.
    CTutorProgress& GetProgress() override { return *this; }
    const CKeyTable& GetHandTable() const override
    {
        // The pad's table in the ten-key mode, the style-1 table in every other mode.
        return GetMode() == kModeTenKey ? GetTenKeyTable() : GetStyle1KeyTable();
    }
    int GetLessonOutcome() const override { return 0; }
    int GetWhereFromCode() const override { return 0; }

    // --- CTutorProgress ---
    int GetSyllabusPos() override { return m_position; }
    int PickLessonItem() override { return 0; }
    int GetHoldSyllPos() const override { return 0; }
    void SetNewKeysFromLesson() override { }
    void LearnLastNewKey() override { }
    bool InProficiencyBuilder(int) const override { return false; }
    bool GetEvaluationFlag() const override { return true; }
    const CLessonInfo& GetLessonInfo() const override { return m_lessonInfo; }
    CLessonInfo& GetLessonInfo() override { return m_lessonInfo; }
    // Building and storing lessons do nothing here: the check only reads the text a record
    // generates.
    void BuildLessonFromText(CLessonRecord&, int, const std::array<int32_t, 25>&, int, const TSharedString&, int, int,
                             int, int, int, int) override
    {
    }
    void SetCurrentLesson(const CLessonRecord&, bool) override { }

private:
    CUserProfile m_profile;
    CSettings m_settings;
    CContentSet m_contentSet;
    CKnownKeys m_knownKeys;
    CLessonInfo m_lessonInfo;
    int m_position = 1;
};

// The sets and the lesson definitions lent to the file system while the
// check runs, taken back after it; the check's document installed meanwhile.
class Lent {
public:
    // The installed document is taken before anything else, so the destructor can put it back.
    Lent(const std::vector<SyllabusFile>& files, const ContentSetReader& readSet, CheckDocument& document)
        : m_before(GetTutorDocument())
    {
        for (int set = kFirstSet; set <= kLastSet; ++set) {
            for (bool spanish : {false, true}) {
                std::string bytes;
                // A set the reader cannot supply is skipped and stays unregistered.
                if (readSet(set, spanish, bytes))
                    Put(CContentSet::FileName(set, spanish), std::move(bytes));
            }
        }
        for (const SyllabusFile& file : files)
            Put(LessonDefinitionFileName(file.number), EncodeLessonDefinition(file.definition));
        SetTutorDocument(&document);
        // Seeds run 1, 2, 3 and so on from the start of each check, so two runs over the same
        // files draw the same seeds in the same order.
        uint32_t seed = 1;
        SetTutorSeedSource([seed]() mutable { return seed++; });
    }
    ~Lent()
    {
        // Undoes the constructor: seed source and document first, then each lent file unregistered
        // by registering it with no data while m_blocks still holds its bytes, and the common
        // words pool cleared last.
        SetTutorSeedSource(nullptr);
        SetTutorDocument(m_before);
        for (const TSharedString& name : m_names)
            RegisterMemoryFile(name, nullptr, 0);
        ClearCommonWordsPool();
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;

private:
    void Put(const TSharedString& name, std::string bytes)
    {
        // A list never moves its strings when it grows, so the pointer handed to
        // RegisterMemoryFile stays valid until the destructor.
        m_blocks.push_back(std::move(bytes));
        m_names.push_back(name);
        RegisterMemoryFile(name, m_blocks.back().data(), static_cast<int>(m_blocks.back().size()));
    }

    CTutorDocument* m_before;
    std::list<std::string> m_blocks;  // they outlive every handle on them
    std::vector<TSharedString> m_names;
};

// The keys of a mode's order whose group comes before `position` (or up to
// it, `through`); the whole order from the position that teaches none.
int KnownAt(const std::string& order, int mode, int position, bool through)
{
    // For the order "afdsjkl" at position 2 this gives 4 without `through` (the group-1 keys) and
    // 7 with it (adding j, k and l).
    int count = 0;
    bool grouped = false;
    for (char c : order) {
        const int group = GetModeKeyGroup(mode, c);
        // Set when any key is taught at or after the position; when none is, every key was taught
        // before it and the whole order counts.
        grouped = grouped || group >= position;
        if (group < position || (through && group == position))
            ++count;
    }
    return grouped ? count : static_cast<int>(order.size());
}

class GeneratedTextChecker {
public:
    GeneratedTextChecker(const std::vector<SyllabusFile>& files, const ContentSetReader& readSet,
                         std::vector<GameTextFigure>* figures)
        : m_files(files), m_readSet(readSet), m_figures(figures)
    {
    }

    std::vector<std::string> Run()
    {
        CheckDocument document;
        Lent lent(m_files, m_readSet, document);
        for (int mode : {kModeStandard, kModeTenKey}) {
            for (bool spanish : {false, true}) {
                for (int age = 0; age < 3; ++age) {
                    for (int position = 0; position <= LastPosition(mode); ++position) {
                        // The learner is first made with no keys known, only to read the mode's
                        // key order.
                        document.Become(mode, spanish, age, PositionLevel(mode, position), position, 0);
                        const std::string order = document.Order();
                        // Without its key order a course has nothing to
                        // teach; the key orders' own rule says so.
                        if (order.empty())
                            continue;
                        // A set, because both counts are equal when the position teaches none of
                        // the order's keys; the learner is then checked once.
                        std::set<int> counts;
                        for (bool through : {false, true})
                            counts.insert(KnownAt(order, mode, position, through));
                        for (int known : counts)
                            CheckLearner(document, mode, spanish, age, position, known);
                    }
                }
            }
        }
        std::vector<std::string> messages;
        // m_faults is ordered by fault text, so the messages come out sorted by it rather than in
        // the order found; `what` is the fault text, `fault` the first learner and the count.
        for (const auto& [what, fault] : m_faults) {
            std::string message = "syllabus: " + fault.first + ": " + what;
            // A count of 3 adds "(and for 2 more learners)".
            if (fault.second > 1)
                message += " (and for " + std::to_string(fault.second - 1) + " more learners)";
            messages.push_back(message);
        }
        return messages;
    }

private:
    void CheckLearner(CheckDocument& document, int mode, bool spanish, int age, int position, int known)
    {
        const int level = PositionLevel(mode, position);
        const std::string who = std::string(spanish ? "Spanish" : "English") + ", age value " + std::to_string(age) +
                                (mode == kModeTenKey ? ", ten-key" : ", standard") + " position " +
                                std::to_string(position) + " with " + std::to_string(known) + " keys known";
        // Re-made before each text so every rule starts from the same learner, whatever state the
        // rule before it left behind.
        const auto become = [&] { document.Become(mode, spanish, age, level, position, known); };
        const std::string language = spanish ? "Spanish" : "English";
        // The learner with the fewest keys gives the figures.
        const bool smallest = position == 1 && known == 0 && age == 0;

        // The syllabus lessons of the position whose texts are generated.
        const auto lessons = [&](int first, int count) {
            for (int item = 0; item < count; ++item)
                CheckLesson(document, become, first + item, age, who);
        };
        // The position's own lessons, from its first lesson number; the last position also checks
        // the review lessons.
        lessons(FirstLessonNumber(mode, position), ItemCount(mode, position));
        if (position == LastPosition(mode))
            lessons(mode == kModeTenKey ? kTenKeyReviewFirst : kStandardReviewFirst, kReviewCount);

        // The games.
        const int hallWords = (level == 2 ? 40 : 30) * (mode == kModeTenKey ? 3 : 1);
        CLessonSnapshot hall = Request(mode, mode == kModeTenKey ? hallWords : hallWords * 5);
        // The hall request, with its timed and games-hall flags, is captured by reference by the
        // hall game's rule below.
        hall.m_flags[kFlagTimed] = 1;
        hall.m_flags[kFlagGamesHall] = 1;
        if (mode == kModeStandard) {
            become();
            // The rock slide and the word banks differ only in request length (50 against 500) and
            // the longest word allowed (15 against 8).
            const TSharedString rocks = GameText(mode, [](CLessonRecord& r) {
                return r.GenerateKnownKeysText(Request(kModeStandard, 50), kRockSlideLongest);
            });
            Expect("the rock slide's text", rocks, who);
            become();
            const TSharedString bank = GameText(mode, [](CLessonRecord& r) {
                return r.GenerateKnownKeysText(Request(kModeStandard, 500), kWordBankLongest);
            });
            Expect("a word bank", bank, who);
            become();
            const TSharedString game = GameText(mode,
                                                [&](CLessonRecord& r) { return r.GenerateCommonWordsText(hall); });
            Expect("a game of the games hall", game, who);
            become();
            // Everyday words and letter groups are requested with mode 0 and cleaned as lessons,
            // not games; they give no figure.
            Expect("\"Everyday words\"",
                   LessonText(mode, [](CLessonRecord& r) { return r.GenerateCommonWordsText(Request(0, 500)); }), who);
            become();
            Expect("letter groups",
                   LessonText(mode, [](CLessonRecord& r) { return r.GenerateLetterGroups(Request(0, 100)); }), who);
            // The figures are taken after the texts were checked, so an empty text still gives a
            // figure, with 0 pieces.
            if (smallest) {
                Figure("rock slide", language + ", keyboard", rocks, spanish);
                Figure("word banks", language + ", keyboard", bank, spanish);
                Figure("games hall", language + ", keyboard", game, spanish);
            }
        } else {
            become();
            const TSharedString bank = GameText(
                mode, [](CLessonRecord& r) { return r.GenerateTenKeyGameText(Request(kModeTenKey, 500)); });
            Expect("a word bank", bank, who);
            become();
            const TSharedString game = GameText(mode, [&](CLessonRecord& r) { return r.GenerateTenKeyText(hall); });
            Expect("a game of the games hall", game, who);
            if (smallest) {
                Figure("word banks", language + ", ten-key pad", bank, spanish);
                Figure("games hall", language + ", ten-key pad", game, spanish);
            }
        }
    }

    // A syllabus lesson's text, made as the lesson screen makes it, when it
    // is generated.
    template <typename Become>
    void CheckLesson(CheckDocument& document, const Become& become, int number, int age, const std::string& who)
    {
        const SyllabusFile* file = Find(number);
        // Only lessons found among the syllabus files and marked as generated are checked; a
        // lesson the lesson info cannot load is skipped without a fault.
        if (file == nullptr || !file->definition.contentFromCode)
            return;
        become();
        if (!document.GetLessonInfo().Load(number))
            return;
        const int mode = document.GetMode();
        // The length is the definition's text length adjusted for the learner's age group.
        CLessonSnapshot request = Request(mode, AgeTextLength(file->definition.textLength, age));
        request.m_fromSyllabus = 1;
        const TSharedString text = LessonText(mode,
                                              [&](CLessonRecord& record) { return record.GenerateText(request); });
        Expect("lesson " + std::to_string(number) + " (" + Bytes(file->definition.content) + ")", text, who);
    }

    static CLessonSnapshot Request(int mode, int length)
    {
        CLessonSnapshot request;
        // Starts from a cleared snapshot, so requests differ only in mode and length unless the
        // caller sets more.
        request.Clear();
        request.m_mode = mode;
        request.m_textLength = length;
        return request;
    }

    // The text a rule makes, cleaned as a lesson or a game cleans it.
    template <typename Rule> static TSharedString LessonText(int mode, const Rule& rule)
    {
        CLessonRecord record;
        // The rule's return value is ignored; the text is whatever the record holds afterwards.
        rule(record);
        TSharedString text = record.GetContent();
        NormalizeText(text, {false, mode, mode, mode});
        return text;
    }
    template <typename Rule> static TSharedString GameText(int mode, const Rule& rule)
    {
        CLessonRecord record;
        rule(record);
        TSharedString text = record.GetContent();
        // Games also clean with the game word limit; lessons do not.
        NormalizeTextForGame(text, kGameWordLimit, {false, mode, mode, mode});
        return text;
    }

    void Expect(const std::string& what, const TSharedString& text, const std::string& who)
    {
        std::string fault;
        // A fault is an empty text or one exactly "?"; any other text passes, however short.
        if (text.IsEmpty())
            fault = what + " is empty";
        else if (text == "?")
            fault = what + " has nothing to type (\"?\")";
        if (fault.empty())
            return;
        // The fault text is the key, so the same text found for another learner only raises the
        // count; the first learner is kept.
        auto& [first, count] = m_faults[fault];
        if (count++ == 0)
            first = who;
    }

    void Figure(const std::string& game, const std::string& learner, const TSharedString& text, bool spanish)
    {
        if (m_figures == nullptr)
            return;
        std::string bytes;
        std::set<std::string> listed;
        // Bell characters in the set's bytes become spaces so they split words like whitespace;
        // when the set cannot be read the list is empty and every figure counts 0 words.
        if (m_readSet(kYoungestWords, spanish, bytes)) {
            for (char& c : bytes)
                c = c == '\a' ? ' ' : c;
            for (const std::string& word : Tokens(bytes))
                listed.insert(word);
        }
        GameTextFigure figure{game, learner, 0, 0};
        const std::vector<std::string> tokens = Tokens(Bytes(text));
        // Each piece counts once: the text "cat sat cat xq" gives 3 pieces, and words counts those
        // of cat, sat and xq found in the list.
        for (const std::string& piece : std::set<std::string>(tokens.begin(), tokens.end())) {
            ++figure.pieces;
            figure.words += listed.count(piece) != 0 ? 1 : 0;
        }
        m_figures->push_back(figure);
    }

    const SyllabusFile* Find(int number) const
    {
        // The first file with the number wins; a missing number gives null, which CheckLesson
        // skips.
        for (const SyllabusFile& file : m_files) {
            if (file.number == number)
                return &file;
        }
        return nullptr;
    }

    // References: the checker must not outlive the files and the reader it was made with.
    const std::vector<SyllabusFile>& m_files;
    const ContentSetReader& m_readSet;
    std::vector<GameTextFigure>* m_figures;
    // Each fault once: the first learner it was found for, and how many.
    std::map<std::string, std::pair<std::string, int>> m_faults;
};

}  // namespace

std::vector<std::string> CheckGeneratedTexts(const std::vector<SyllabusFile>& files, const ContentSetReader& readSet,
                                             std::vector<GameTextFigure>* figures)
{
    // A fresh checker per call, so faults never carry over between calls.
    return GeneratedTextChecker(files, readSet, figures).Run();
}
