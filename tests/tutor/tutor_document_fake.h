// A fake of the document and the progress record for the content and
// syllabus readers, the coach and the text generators: the real records
// (profile, settings, content set, known keys), values set through an
// in-memory prefs store, and a log of what the readers ask of the progress
// record; a real progress record can stand in for the fake's. Installed while it exists, with the
// tutor's random seeds pinned.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "framework/file_system.h"
#include "framework/settings.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/content_set.h"
#include "tutor/key_tables.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_info.h"
#include "tutor/settings.h"
#include "tutor/tutor_context.h"
#include "tutor/tutor_random.h"
#include "tutor/user_profile.h"

namespace tutor_test {

// Files of the virtual file system held in memory (content sets, lesson
// definitions, practice files); the file system is reset around them.
class MemoryFiles {
public:
    MemoryFiles() { ResetFileSystem(); }
    ~MemoryFiles() { ResetFileSystem(); }
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    // Registers the bytes under the name, replacing what it named.
    void Put(const TSharedString& name, const std::string& bytes)
    {
        m_blocks.push_back(bytes);
        RegisterMemoryFile(name, m_blocks.back().data(), static_cast<int>(bytes.size()));
    }
    void Remove(const TSharedString& name) { RegisterMemoryFile(name, nullptr, 0); }

private:
    std::list<std::string> m_blocks;  // they must outlive every handle on them
};

class FakeDocument final : public CTutorDocument, public CTutorProgress {
public:
    FakeDocument()
    {
        SetTutorDocument(this);
        SetTutorSeedSource([this] { return seed++; });
    }
    ~FakeDocument() override
    {
        SetTutorSeedSource(nullptr);
        SetTutorDocument(nullptr);
        ClearFrameworkGlobals();
    }
    FakeDocument(const FakeDocument&) = delete;
    FakeDocument& operator=(const FakeDocument&) = delete;

    // --- CTutorDocument ---
    CUserProfile& GetProfile() override { return profile; }
    CSettings& GetSettings() override { return settings; }
    int GetMode() const override { return settings.GetMode(); }
    void SetLoggedIn(bool on) override { log.push_back(on ? "SetLoggedIn true" : "SetLoggedIn false"); }
    void SetLessonOutcome(int outcome) override { log.push_back("SetLessonOutcome " + std::to_string(outcome)); }
    CContentSet& GetContentSet() override { return contentSet; }
    CKnownKeys& GetKnownKeys() override { return knownKeys; }
    CTutorProgress& GetProgress() override { return progress != nullptr ? *progress : *this; }
    const CKeyTable& GetHandTable() const override { return GetMode() == 1 ? GetTenKeyTable() : GetStyle1KeyTable(); }
    int GetLessonOutcome() const override { return outcome; }
    int GetWhereFromCode() const override { return whereFrom; }
    // The settings' mode switches and the known keys follow it, as at a
    // mode change of the document; the mode before is kept once.
    void SetModeKeepingPrevious(int mode) override
    {
        log.push_back("SetModeKeepingPrevious " + std::to_string(mode));
        if (keptMode < 0)
            keptMode = GetMode();
        settings.SetMode(mode);
        knownKeys.Setup(mode, 3);
    }
    void RestorePreviousMode() override
    {
        log.push_back("RestorePreviousMode");
        if (keptMode >= 0) {
            settings.SetMode(keptMode);
            knownKeys.Setup(keptMode, 3);
        }
        keptMode = -1;
    }
    CUserStats* GetStatistics() override { return stats; }

    // --- CTutorProgress ---
    int GetSyllabusPos() override { return syllabusPos; }
    int PickLessonItem() override { return item; }
    int GetHoldSyllPos() const override { return holdPos; }
    void SetNewKeysFromLesson() override { log.push_back("SetNewKeysFromLesson"); }
    void LearnLastNewKey() override { log.push_back("LearnLastNewKey"); }
    bool InProficiencyBuilder(int) const override { return proficiencyBuilder; }
    bool GetEvaluationFlag() const override { return evaluationFlag; }
    const CLessonInfo& GetLessonInfo() const override { return lessonInfo; }
    CLessonInfo& GetLessonInfo() override { return lessonInfo; }
    void BuildLessonFromText(CLessonRecord&, int lessonType, const std::array<int32_t, 25>&, int, const TSharedString&,
                             int, int, int, int, int, int) override
    {
        log.push_back("BuildLessonFromText " + std::to_string(lessonType));
    }
    void SetCurrentLesson(const CLessonRecord&, bool fill) override
    {
        log.push_back(fill ? "SetCurrentLesson fill" : "SetCurrentLesson");
    }

    // The settings' typing mode and games frequency.
    void SetSettings(int mode, int gamesFreq) { LoadSettings({{"m_Mode", mode}, {"m_GamesFreq", gamesFreq}}); }
    // The profile's age value and language; the levels and known keys
    // start at 0.
    void SetProfile(int age, bool spanish) { LoadProfile({{"m_age", age}, {"m_bSpanish", spanish ? 1 : 0}}); }
    // The profile, or the settings, loaded from these stored values (every
    // other key absent).
    void LoadProfile(std::initializer_list<std::pair<const char*, int>> values)
    {
        RecordingStore store;
        for (const auto& [key, value] : values)
            store.SetInt(key, value, 0, false);
        profile.Load(store, 0);
    }
    void LoadSettings(std::initializer_list<std::pair<const char*, int>> values)
    {
        RecordingStore store;
        for (const auto& [key, value] : values)
            store.SetInt(key, value, 0, false);
        settings.Load(store, 0);
    }

    CUserProfile profile;
    CSettings settings;
    CContentSet contentSet;
    CKnownKeys knownKeys;
    int syllabusPos = 1;
    int item = 0;
    int holdPos = 0;
    bool proficiencyBuilder = false;
    bool evaluationFlag = true;
    CLessonInfo lessonInfo;
    int outcome = 0;
    int whereFrom = 0;
    int keptMode = -1;  // none
    // A real progress record in place of the fake's own answers.
    CTutorProgress* progress = nullptr;
    // Statistics to answer with; none by default.
    CUserStats* stats = nullptr;
    uint32_t seed = 1;
    Log log;
};

}  // namespace tutor_test
