// The document's two costs that grow with the user's data:
// - the key hint, composed for every key of a lesson: ShowKeyHint over a
//   1,000-character text against a floor that composes the same hint from
//   the key-hint set's entries already split in memory (target: at most 3
//   times the floor, under 10 us a key);
// - SaveAll after a lesson, for a user with 1,000 and 5,000 past lessons,
//   against TPrefs::Save of the same store, which it ends with (target: at
//   most 1.5 times; the counter file_bytes is the size of prefs.dat).
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/file_system.h"
#include "framework/prefs.h"
#include "framework/settings.h"
#include "tutor/app_prefs.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/key_tables.h"
#include "tutor/lesson_record.h"
#include "tutor/prefs_store.h"
#include "tutor/user_history.h"

namespace {

namespace fs = std::filesystem;

// A key-hint set shaped like the shipped one: 18 short pieces.
const char* const kHintItems[] = {
    " Shift ",
    " Tab ",
    " Backspace ",
    " Caps Lock ",
    " of your ",
    " hand",
    ", and hold down Shift with your ",
    " hand",
    ".",
    "the thumb",
    "the little finger",
    "the ring finger",
    "the middle finger",
    "the index finger",
    "left",
    "right",
    " Space ",
    " Enter ",
};

std::string HintSetBytes()
{
    std::string bytes;
    for (const char* item : kHintItems)
        bytes += std::string(item) + "\a";
    return bytes;
}

// 1,000 characters of a typical lesson: letters, capitals, digits, marks,
// spaces and line ends.
std::string LessonText()
{
    const std::string words = "The quick brown fox, 24 jumps over the lazy dog; Pack my box with five dozen jugs! ";
    std::string text;
    while (text.size() < 1000)
        text += words;
    text.resize(1000);
    text[499] = 13;
    return text;
}

// The document on an application prefs whose store writes a file in a
// temporary folder; the user "Ann" is current.
class DocumentFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        std::string dir = (fs::temp_directory_path() / "tolva-document-bench-XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr)
            return;
        m_dir = dir;
        ResetFileSystem();
        SetRootDirectories(m_dir, m_dir, m_dir);
        SetGlobal("encryptionkey", CAppPrefs::kEncryptionKey);
        auto prefs = std::make_unique<TPrefs>(true);
        prefs->SetString("name", "Ann", 0, false);
        m_prefs = prefs.get();
        CAppPrefs::Create(std::make_unique<CPrefsFileStore>(std::move(prefs)))->SetCurrentUser(0);
        m_hints = HintSetBytes();
        RegisterMemoryFile(CContentSet::FileName(CTolvaDoc::kKeyHintSet, false), m_hints.data(),
                           static_cast<int>(m_hints.size()));
        m_doc = std::make_unique<CTolvaDoc>();
    }

    void TearDown(const benchmark::State&) override
    {
        m_doc.reset();  // with the application prefs
        ResetFileSystem();
        fs::remove_all(m_dir);
    }

    // The user's past lessons: `count` of them, each with a lesson's text,
    // already stored.
    void AddPastLessons(int count)
    {
        const std::string text = LessonText().substr(0, 300);
        for (int i = 0; i < count; ++i) {
            CLessonRecord& lesson = m_doc->GetHistory().GetCurrentLesson();
            lesson.CopyFrom(CLessonRecord());
            lesson.SetTitle(TSharedString::Format("Lesson %d", i));
            lesson.SetContent(text.c_str());
            lesson.SetLessonType(3);
            m_doc->AddToHistory();
        }
        m_doc->SaveAll();
    }

    double FileBytes() const { return static_cast<double>(fs::file_size(fs::path(m_dir) / "prefs.dat")); }

protected:
    std::string m_dir;
    std::string m_hints;
    TPrefs* m_prefs = nullptr;
    std::unique_ptr<CTolvaDoc> m_doc;
};

BENCHMARK_DEFINE_F(DocumentFixture, ShowKeyHint)(benchmark::State& state)
{
    const std::string text = LessonText();
    const CKeyTable& table = m_doc->GetHandTable();
    for (auto _ : state) {
        for (const char c : text) {
            m_doc->ShowKeyHint(static_cast<unsigned char>(c), table);
            benchmark::DoNotOptimize(m_doc->GetKeyHowTo().CStr());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK_REGISTER_F(DocumentFixture, ShowKeyHint)->Unit(benchmark::kMicrosecond);

// The floor: the same hint from the set's entries already split, the table
// read the same way, the texts made the same way.
BENCHMARK_DEFINE_F(DocumentFixture, ShowKeyHintFloor)(benchmark::State& state)
{
    const std::string text = LessonText();
    const CKeyTable& table = m_doc->GetHandTable();
    const std::vector<std::string> items(std::begin(kHintItems), std::end(kHintItems));
    TSharedString name;
    TSharedString howTo;
    for (auto _ : state) {
        for (const char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            name = TSharedString();
            howTo = TSharedString();
            const CKeyEntry& entry = LookupKey(table, c);
            if (c >= 128 || (entry.StoredRow() == 0 && c != 13) || (!std::isprint(c) && c != 13))
                continue;
            name = c == 13 ? TSharedString(items[17].c_str()) : TSharedString::Format(" %c ", c);
            int finger = entry.Finger();
            if (finger > 4)
                finger = 9 - finger;
            std::string how;
            how.reserve(128);
            how += items[static_cast<size_t>(9 + finger)];
            how += items[4];
            how += items[static_cast<size_t>(14 + entry.Hand())];
            how += items[5];
            if (entry.IsShifted()) {
                how += items[6];
                how += items[static_cast<size_t>(15 - entry.Hand())];
                how += items[7];
            }
            how += items[8];
            howTo = TSharedString(how.data(), static_cast<int>(how.size()));
            benchmark::DoNotOptimize(howTo.CStr());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK_REGISTER_F(DocumentFixture, ShowKeyHintFloor)->Unit(benchmark::kMicrosecond);

// The save after a lesson: every record (no past lesson is new here, so none
// is written again), then the file.
BENCHMARK_DEFINE_F(DocumentFixture, SaveAll)(benchmark::State& state)
{
    AddPastLessons(static_cast<int>(state.range(0)));
    for (auto _ : state)
        m_doc->SaveAll();
    state.counters["file_bytes"] = FileBytes();
}
BENCHMARK_REGISTER_F(DocumentFixture, SaveAll)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The floor: writing the same store's file.
BENCHMARK_DEFINE_F(DocumentFixture, PrefsSave)(benchmark::State& state)
{
    AddPastLessons(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!m_prefs->Save())
            state.SkipWithError("the save failed");
    }
    state.counters["file_bytes"] = FileBytes();
}
BENCHMARK_REGISTER_F(DocumentFixture, PrefsSave)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
