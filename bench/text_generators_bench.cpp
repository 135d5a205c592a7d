// The lesson text generators at a text length of 3000 characters on content
// sets held in memory (level-2 passages, a 300 KB classic-literature file, a
// 5,000-word list, the games' text), against a floor in the same run: 3000
// letters drawn with the same generator. Targets: every rule under 2 ms per
// lesson, common words within 10 times the floor.
#include <list>
#include <string>

#include <benchmark/benchmark.h>

#include "framework/file_system.h"
#include "tutor/content_set.h"
#include "tutor/key_tables.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/random_int.h"
#include "tutor/settings.h"
#include "tutor/text_generators.h"
#include "tutor/tutor_context.h"
#include "tutor/tutor_random.h"
#include "tutor/user_profile.h"

namespace {

// Text length asked of every rule through Request, and the number of letters Floor draws per
// iteration.
constexpr int kLength = 3000;
// Byte written after each pair of sentences in the content registered under set 9129.
constexpr char kLead = 0x1F;

// A word of 2 to 9 letters, the letters spread over the alphabet.
std::string Word(uint32_t& state)
{
    // Each step uses bits 16 and up of the linear congruential state, because the low bits of a
    // power-of-two-modulus generator cycle quickly; the first step picks the length, 2 plus a
    // value 0 to 7, so a result of 5 gives a 7-letter word.
    state = state * 1103515245u + 12345u;
    const int length = 2 + static_cast<int>((state >> 16) % 8);
    std::string word;
    for (int i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        word += static_cast<char>('a' + (state >> 16) % 26);
    }
    return word;
}

// Fixed seed, so every run and every fixture sees the same list; every tenth word is followed by
// byte 7 instead of a space, so 5000 words form 500 groups.
std::string WordList(int count)
{
    uint32_t state = 7;
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += Word(state) + (i % 10 == 9 ? "\a" : " ");
    return bytes;
}

// Sentences of a dozen words, `count` passages opened and closed by byte 7.
std::string Passages(int count)
{
    // The text opens with byte 7 and each passage ends with "." and byte 7, so Passages(2) is byte
    // 7, twelve words, byte 7, twelve words, byte 7.
    uint32_t state = 11;
    std::string bytes = "\a";
    for (int i = 0; i < count; ++i) {
        for (int w = 0; w < 12; ++w)
            bytes += Word(state) + (w == 11 ? "." : " ");
        bytes += "\a";
    }
    return bytes;
}

// The document and the progress record the generators read: a level-2 user
// of the standard keyboard at syllabus position 14, every key known.
class BenchDocument final : public CTutorDocument, public CTutorProgress {
public:
    BenchDocument()
    {
        // Clears memory files left by an earlier fixture before this one registers its own.
        ResetFileSystem();
        Put(CKnownKeys::kKeyOrderSet, "fjdksla;eighru'tyqwopvbnmzxc,.HJKLYEAR?!1234567890/\a456789123.0\a");
        const std::string words = WordList(5000);
        // The same 5000-word list is registered under each of these seven set numbers.
        for (int set : {9019, 9074, 9075, 9076, 9077, 9078, 9079})
            Put(set, words);
        const std::string passages = Passages(400);
        // The 400 passages are registered under each of these five set numbers.
        for (int set : {9026, 9080, 9081, 9082, 9138})
            Put(set, passages);
        std::string classic;
        uint32_t state = 3;
        // The size is read before the word is appended, so a sentence ends whenever the text so
        // far has a length whose remainder by 70 is below 8; the loop stops once 300 KB are
        // reached.
        while (classic.size() < 300 * 1024)
            classic += Word(state) + (classic.size() % 70 < 8 ? ".\n" : " ");
        // Every set in the random range gets the same text, so whichever one a generator picks has
        // content.
        for (int set = CContentSet::kFirstRandomSet; set <= CContentSet::kLastRandomSet; ++set)
            Put(set, classic);
        // substr(1) drops the leading byte 7, so this content starts with a word and holds 150
        // passages.
        Put(9114, Passages(150).substr(1));
        std::string units;
        for (int i = 0; i < 60; ++i)
            units += "One sentence of a passage.\aAnother one follows it.\a" + std::string(1, kLead) + " ";
        Put(9129, units);

        // Runs only after every content file is registered, and before the profile and known keys
        // are set up.
        SetTutorDocument(this);
        profile.SetLevel(0, 2);
        knownKeys.Setup(0, 2);
    }
    ~BenchDocument() override
    {
        // The document is unset first, then the pool is emptied, then the memory files are
        // removed; all of this happens in the body, before m_blocks is destroyed, while the
        // registered pointers into it are still valid.
        SetTutorDocument(nullptr);
        ClearCommonWordsPool();
        ResetFileSystem();
    }

    // Getters hand out the public members; the setters and lesson-building calls below do nothing
    // here.
    CUserProfile& GetProfile() override { return profile; }
    CSettings& GetSettings() override { return settings; }
    int GetMode() const override { return settings.GetMode(); }
    void SetLoggedIn(bool) override { }
    void SetLessonOutcome(int) override { }
    CContentSet& GetContentSet() override { return contentSet; }
    CKnownKeys& GetKnownKeys() override { return knownKeys; }
    // The progress object is this same instance.
    CTutorProgress& GetProgress() override { return *this; }
    const CKeyTable& GetHandTable() const override { return GetStyle1KeyTable(); }
    int GetLessonOutcome() const override { return 0; }
    int GetWhereFromCode() const override { return 0; }

    // Read from the field that RunRule sets before the timed loop.
    int GetSyllabusPos() override { return position; }
    int PickLessonItem() override { return 0; }
    int GetHoldSyllPos() const override { return 0; }
    void SetNewKeysFromLesson() override { }
    void LearnLastNewKey() override { }
    bool InProficiencyBuilder(int) const override { return false; }
    bool GetEvaluationFlag() const override { return true; }
    const CLessonInfo& GetLessonInfo() const override { return lessonInfo; }
    CLessonInfo& GetLessonInfo() override { return lessonInfo; }
    void BuildLessonFromText(CLessonRecord&, int, const std::array<int32_t, 25>&, int, const TSharedString&, int, int,
                             int, int, int, int) override
    {
    }
    void SetCurrentLesson(const CLessonRecord&, bool) override { }

    CUserProfile profile;
    CSettings settings;
    CContentSet contentSet;
    CKnownKeys knownKeys;
    CLessonInfo lessonInfo;
    // Default syllabus position; RunRule overwrites it with its argument.
    int position = 14;

private:
    // The registration is given a pointer and length into the stored string; std::list nodes never
    // move, so earlier blocks stay at the same address as more are added.
    void Put(int set, const std::string& bytes)
    {
        m_blocks.push_back(bytes);
        RegisterMemoryFile(CContentSet::FileName(set, false), m_blocks.back().data(),
                           static_cast<int>(m_blocks.back().size()));
    }

    std::list<std::string> m_blocks;
};

CLessonSnapshot Request()
{
    // A request for 3000 characters over a group of seven letters.
    CLessonSnapshot request;
    request.m_textLength = kLength;
    request.m_keyGroup = {'e', 't', 'a', 'o', 'n', 'i', 'r'};
    return request;
}

template <typename Rule> void RunRule(benchmark::State& state, Rule rule, int position = 14)
{
    // A fresh document is built on each call, outside the timed loop, so its set-up is not
    // measured.
    BenchDocument document;
    document.position = position;
    const CLessonSnapshot request = Request();
    int64_t characters = 0;
    for (auto _ : state) {
        // A new record each iteration, so content never accumulates across lessons.
        CLessonRecord record;
        rule(record, request);
        characters += record.GetContentLength();
        benchmark::DoNotOptimize(record.m_strContent.CStr());
    }
    // kAvgIterations divides the total by the iteration count: 10 iterations of 3000 characters
    // each report 3000.
    state.counters["chars/lesson"] = benchmark::Counter(static_cast<double>(characters),
                                                        benchmark::Counter::kAvgIterations);
}

// What any rule must at least do: a new generator and 3000 draws, each
// appending one letter.
void Floor(benchmark::State& state)
{
    // 28 letters, so indexes run from 0 to 27.
    const std::string letters = "fjdksla;eighru'tyqwopvbnmzxc";
    for (auto _ : state) {
        // The generator is made inside the loop, so its creation is part of the floor.
        TRandom random = NewTutorRandom();
        std::string text;
        text.reserve(kLength);
        for (int i = 0; i < kLength; ++i)
            text += letters[static_cast<size_t>(RandomIntInRange(random, 0, static_cast<int>(letters.size()) - 1))];
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(Floor)->Unit(benchmark::kMicrosecond);

void ShuffledWords(benchmark::State& state)
{
    RunRule(state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateShuffledWords(q, 9019); });
}
BENCHMARK(ShuffledWords)->Unit(benchmark::kMicrosecond);

void PassagesLevel2(benchmark::State& state)
{
    RunRule(state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.AppendRandomPassages(q, 9026); });
}
BENCHMARK(PassagesLevel2)->Unit(benchmark::kMicrosecond);

void Sentences(benchmark::State& state)
{
    RunRule(state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateSentences(q); });
}
BENCHMARK(Sentences)->Unit(benchmark::kMicrosecond);

void Paragraphs(benchmark::State& state)
{
    RunRule(state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateParagraphs(q); });
}
BENCHMARK(Paragraphs)->Unit(benchmark::kMicrosecond);

void ClassicLiterature300KB(benchmark::State& state)
{
    RunRule(state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateClassicLiterature(q); });
}
BENCHMARK(ClassicLiterature300KB)->Unit(benchmark::kMicrosecond);

void Basic(benchmark::State& state)
{
    RunRule(state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateBasicText(q); });
}
BENCHMARK(Basic)->Unit(benchmark::kMicrosecond);

void ProficiencyEvaluation(benchmark::State& state)
{
    RunRule(state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateProficiencyEvaluation(q); });
}
BENCHMARK(ProficiencyEvaluation)->Unit(benchmark::kMicrosecond);

void SingleKnownLetters(benchmark::State& state)
{
    RunRule(state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateSingleKnownLetters(q); });
}
BENCHMARK(SingleKnownLetters)->Unit(benchmark::kMicrosecond);

void LetterGroups(benchmark::State& state)
{
    RunRule(state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateLetterGroups(q); });
}
BENCHMARK(LetterGroups)->Unit(benchmark::kMicrosecond);

void TenKeyDigits(benchmark::State& state)
{
    RunRule(state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateTenKeyText(q); });
}
BENCHMARK(TenKeyDigits)->Unit(benchmark::kMicrosecond);

// Words with the known keys (position 3), and with the request's problem
// keys (position 11, where most words are passed over).
void CommonWords5000(benchmark::State& state)
{
    // Position 3 reads only the known keys, as the comment above says.
    RunRule(
        state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateCommonWordsText(q); }, 3);
}
BENCHMARK(CommonWords5000)->Unit(benchmark::kMicrosecond);

void CommonWordsProblemKeys(benchmark::State& state)
{
    RunRule(
        state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateCommonWordsText(q); }, 11);
}
BENCHMARK(CommonWordsProblemKeys)->Unit(benchmark::kMicrosecond);

void GameText(benchmark::State& state)
{
    // Known-keys text at position 3, with 8 as the rule's second argument.
    RunRule(
        state, [](CLessonRecord& r, const CLessonSnapshot& q) { r.GenerateKnownKeysText(q, 8); }, 3);
}
BENCHMARK(GameText)->Unit(benchmark::kMicrosecond);

}  // namespace
