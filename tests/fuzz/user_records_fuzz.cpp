// Reads the user records (settings, profile, statistics, syllabus progress)
// from a store made of arbitrary values, then checks that what they write
// reads back to the same records: saving what was loaded is a fixed point.
// The same store then goes to a document, whose login reads the past lessons:
// no more of them than the user's values could hold, each of which writes and
// reads back to the same record. The input is lines of "key=value" for one
// user; a value is any bytes up to the line's end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "framework/prefs.h"
#include "framework/settings.h"
#include "tutor/app_prefs.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/prefs_store.h"
#include "tutor/settings.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"

namespace {

std::unique_ptr<CPrefsFileStore> EmptyStore()
{
    return std::make_unique<CPrefsFileStore>(std::make_unique<TPrefs>(false));  // no roots: no file
}

// The input's values, for user 0.
std::unique_ptr<CPrefsFileStore> InputStore(std::string_view text)
{
    std::unique_ptr<CPrefsFileStore> store = EmptyStore();
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        const std::string key(line.substr(0, equals));
        const std::string_view value = line.substr(equals + 1);
        store->SetData(key.c_str(), value.data(), static_cast<int>(value.size()), 0, false);
    }
    return store;
}

struct Records {
    CSettings settings;
    CUserProfile profile;
    CUserStats stats;
    CUserHistory history;

    void Load(CPrefsStore& store)
    {
        settings.Load(store, 0);
        profile.Load(store, 0);
        stats.Load(store, 0);
        history.Load(store, 0);
    }
    void Save(CPrefsStore& store) const
    {
        settings.Save(store, 0, false);
        profile.Save(store, 0, false);
        stats.Save(store, 0, false);
        history.Save(store, 0, false);
    }
};

void CheckRecords(CPrefsStore& input)
{
    Records loaded;
    loaded.Load(input);
    std::unique_ptr<CPrefsFileStore> first = EmptyStore();
    loaded.Save(*first);

    Records again;
    again.Load(*first);
    std::unique_ptr<CPrefsFileStore> second = EmptyStore();
    again.Save(*second);
    if (first->GetPrefs().WriteChunks() != second->GetPrefs().WriteChunks()) {
        std::abort();  // what a record writes must read back as the same record
    }
}

void CheckPastLessons(std::unique_ptr<CPrefsFileStore> input)
{
    const int values = input->GetValueCount(0);
    CAppPrefs* prefs = CAppPrefs::Create(std::move(input));
    prefs->SetCurrentUser(0);
    CTolvaDoc document;  // ends the application prefs with it
    document.UserLogin();
    const int count = document.GetHistoryLessonCount();
    if (count < 0 || count > values) {
        std::abort();  // each past lesson takes values of the user's slot
    }
    std::unique_ptr<CPrefsFileStore> first = EmptyStore();
    std::unique_ptr<CPrefsFileStore> second = EmptyStore();
    for (int i = 0; i < count; ++i) {
        CLessonRecord lesson;
        if (!document.GetHistoryLesson(i, lesson)) {
            std::abort();
        }
        lesson.SaveToPrefs(*first, 0, i, false);
        CLessonRecord back;
        back.LoadFromPrefs(*first, 0, i);
        back.SaveToPrefs(*second, 0, i, false);
    }
    if (first->GetPrefs().WriteChunks() != second->GetPrefs().WriteChunks()) {
        std::abort();  // what a past lesson writes must read back as the same lesson
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetGlobal("encryptionkey", CAppPrefs::kEncryptionKey);
        return true;
    }();
    (void)ready;
    CSettings::RestoreSharedDefaultBits();

    const std::string_view text(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
    std::unique_ptr<CPrefsFileStore> input = InputStore(text);
    CheckRecords(*input);
    CheckPastLessons(std::move(input));
    return 0;
}
