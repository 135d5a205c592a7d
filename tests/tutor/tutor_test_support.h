// Helpers of the tutor's tests: an in-memory prefs store (a TPrefs that is
// never written, preloaded from bytes), a store that records every write with
// its user and flush flag, hooks that record what the core asks of the
// screens, and an environment that installs them with a fixed date and clock
// and puts everything back afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "framework/file_system.h"
#include "framework/framework_main.h"
#include "framework/platform.h"
#include "framework/platform_timer.h"
#include "framework/prefs.h"
#include "framework/settings.h"
#include "framework/string_table.h"
#include "platform/fake_audio_device.h"
#include "platform/folder_printer.h"
#include "render/sound/sound_manager.h"
#include "tests/framework/platform_test_support.h"
#include "tutor/app_prefs.h"
#include "tutor/cls_rm_base.h"
#include "tutor/date_source.h"
#include "tutor/prefs_store.h"
#include "tutor/screen_size.h"
#include "tutor/settings.h"
#include "tutor/ui_hooks.h"

namespace tutor_test {

using Log = std::vector<std::string>;

inline std::string Str(const TSharedString& s)
{
    return std::string(s.CStr(), static_cast<size_t>(s.Length()));
}

// A store on no file: the cipher key is set, no file-system root is, so
// "user:prefs.dat" resolves nothing and saving is off. `bytes` (a prefs file's
// content, either form) is read in first.
inline std::unique_ptr<TPrefs> MemoryPrefs(const std::string& bytes = std::string())
{
    SetGlobal("encryptionkey", CAppPrefs::kEncryptionKey);
    auto prefs = std::make_unique<TPrefs>(false);
    prefs->LoadBytes(bytes.data(), bytes.size());
    return prefs;
}

// One value written through the store.
struct StoreWrite {
    std::string key;
    int user = 0;
    bool flush = false;

    bool operator==(const StoreWrite& other) const
    {
        return key == other.key && user == other.user && flush == other.flush;
    }
};

inline std::ostream& operator<<(std::ostream& out, const StoreWrite& write)
{
    return out << write.key << "@" << write.user << (write.flush ? " flush" : "");
}

// Forwards to a TPrefs and records each write; a flush or a Save counts as
// one writing of the file.
class RecordingStore final : public CPrefsStore {
public:
    explicit RecordingStore(std::unique_ptr<TPrefs> prefs = MemoryPrefs()) : m_prefs(std::move(prefs)) { }

    TSharedString GetString(const TSharedString& key, const TSharedString& defaultValue, int user) const override
    {
        return m_prefs->GetString(key, defaultValue, user);
    }
    int GetInt(const TSharedString& key, int defaultValue, int user) const override
    {
        return m_prefs->GetInt(key, defaultValue, user);
    }
    int GetData(const TSharedString& key, void* buffer, int capacity, int user) const override
    {
        return m_prefs->GetData(key, buffer, capacity, user);
    }
    void SetString(const TSharedString& key, const TSharedString& value, int user, bool flush) override
    {
        Note(key, user, flush);
        m_prefs->SetString(key, value, user, flush);
        KeepFile(flush);
    }
    void SetInt(const TSharedString& key, int value, int user, bool flush) override
    {
        Note(key, user, flush);
        m_prefs->SetInt(key, value, user, flush);
        KeepFile(flush);
    }
    void SetData(const TSharedString& key, const void* bytes, int length, int user, bool flush) override
    {
        Note(key, user, flush);
        m_prefs->SetData(key, bytes, length, user, flush);
        KeepFile(flush);
    }
    int GetUserCount() const override { return m_prefs->GetUserCount(); }
    int GetValueCount(int user) const override { return m_prefs->GetValueCount(user); }
    void DeleteUser(int user) override { m_prefs->DeleteUser(user); }
    bool Save() override
    {
        CountFileWrite();
        KeepFile(true);
        return m_prefs->Save();
    }

    TPrefs& Prefs() { return *m_prefs; }
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const StoreWrite& write : writes)
            keys.push_back(write.key);
        return keys;
    }

    std::vector<StoreWrite> writes;
    int fileWrites = 0;
    // A counter outside the store, counted with fileWrites: it can be read
    // after whoever owns the store has destroyed it.
    int* fileWritesOutside = nullptr;
    // With keepFile, what the prefs file holds: the store's bytes as of its
    // last writing (a flush or a Save), what a program killed now would find
    // on its next start.
    bool keepFile = false;
    std::string onFile;
    // Not 0: every writing of the file fails with this error number, as a
    // full or read-only disk makes it fail.
    int saveError = 0;

private:
    void Note(const TSharedString& key, int user, bool flush)
    {
        writes.push_back({Str(key), user, flush});
        if (flush)
            CountFileWrite();
    }
    void CountFileWrite()
    {
        ++fileWrites;
        if (fileWritesOutside != nullptr)
            ++*fileWritesOutside;
    }
    void KeepFile(bool written)
    {
        if (written && keepFile && saveError == 0)
            onFile = m_prefs->WriteChunks();
        if (written)
            ReportSave(saveError);
    }

    std::unique_ptr<TPrefs> m_prefs;
};

// Records what the core asks of the screens.
class RecordingHooks final : public CUiHooks {
public:
    void UpdateTimer() override { log.push_back("UpdateTimer"); }
    void UpdateSkillBar() override { log.push_back("UpdateSkillBar"); }
    void SetResult(const TSharedString& result, const std::shared_ptr<CTeach>&) override
    {
        log.push_back("SetResult " + Str(result));
    }
    void OnGameComplete() override { log.push_back("OnGameComplete"); }
    void LaunchLesson() override { log.push_back("LaunchLesson"); }
    void QueueLuaCommand(const TSharedString& text) override { log.push_back("QueueLuaCommand " + Str(text)); }

    Log log;
};

// The application prefs on a recording in-memory store, recording hooks, a
// fixed date and a hand-driven clock. `bytes` preloads the store.
class TutorEnvironment {
public:
    explicit TutorEnvironment(const std::string& bytes = std::string())
    {
        ResetFileSystem();
        CSettings::RestoreSharedDefaultBits();
        SetDateSource([this] { return today; });
        SetPlatformTimerSource([this] { return now; });
        hooks = std::make_shared<RecordingHooks>();
        SetUiHooks(hooks);
        auto recording = std::make_unique<RecordingStore>(MemoryPrefs(bytes));
        store = recording.get();
        prefs = CAppPrefs::Create(std::move(recording));
        store->writes.clear();
        store->fileWrites = 0;
    }
    ~TutorEnvironment()
    {
        CAppPrefs::Destroy();
        SetUiHooks(nullptr);
        SetDateSource(nullptr);
        SetPlatformTimerSource(nullptr);
        SetScreenSize(0, 0);
        CSettings::RestoreSharedDefaultBits();
        ClearFrameworkGlobals();
        ResetFileSystem();
    }
    TutorEnvironment(const TutorEnvironment&) = delete;
    TutorEnvironment& operator=(const TutorEnvironment&) = delete;

    // Users with these names, the first of them current; the records made
    // here are not kept in the write list.
    void AddUsers(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            store->Prefs().SetString("name", name.c_str(), store->GetUserCount(), false);
        prefs->SetCurrentUser(0);
        store->writes.clear();
        store->fileWrites = 0;
    }

    CLocalDate today{2024, 3, 7};
    uint32_t now = 1000;
    std::shared_ptr<RecordingHooks> hooks;
    RecordingStore* store = nullptr;
    CAppPrefs* prefs = nullptr;
};

// A display whose mode switches succeed or fail as the test says.
class FakeDisplay final : public TDisplayBackEnd {
public:
    bool IsDeviceReady() override { return true; }
    bool IsDisplayReady() override { return true; }
    void Restore() override { }
    bool ResetDisplay(bool on) override
    {
        ++switches;
        if (!switchWorks)
            return false;
        fullScreen = on;
        return true;
    }
    bool IsFullScreen() override { return fullScreen; }
    bool SetDisplay(int width, int height, bool on, bool) override
    {
        modes.push_back(std::to_string(width) + "x" + std::to_string(height) + (on ? " full screen" : " window"));
        fullScreen = on;
        return true;
    }
    void CalibrateTexelOffset() override { }
    void ReplaceClipRect(int, int) override { }
    void ResetFrameCount() override { }
    void ReadDesktopMode() override { }
    void OnOutOfVideoMemory() override { }
    void ToggleDebugOverlay() override { }
    void GetCursorPos(int& x, int& y) override { x = y = 0; }
    void ShowCursor(bool) override { }
    void SetCursorImage(const std::shared_ptr<TTexture>&, int, int, bool) override { }
    void TrackCursor(int&, int&) override { }
    void EraseCursor() override { }

    bool fullScreen = false;
    bool switchWorks = true;
    int switches = 0;
    std::vector<std::string> modes;
};

// A platform on stand-ins: a fake main window, a recording window manager, a
// display whose switches the test controls and the real sound manager on a
// fake audio device. String files are written into the program's assets
// before it is built.
class TutorPlatform {
public:
    TutorPlatform() = default;
    ~TutorPlatform()
    {
        CAppPrefs::Destroy();
        platformObject.reset();
    }
    TutorPlatform(const TutorPlatform&) = delete;
    TutorPlatform& operator=(const TutorPlatform&) = delete;

    // A string file of (label, text) rows for a language, before Build.
    void WriteStrings(const std::string& language, const std::vector<std::pair<std::string, std::string>>& rows)
    {
        std::string xml = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n";
        for (const auto& [label, text] : rows)
            xml += "<Row><Cell><Data ss:Type=\"String\">" + label + "</Data></Cell><Cell><Data ss:Type=\"String\">" +
                   text + "</Data></Cell></Row>\n";
        xml += "</Table></Worksheet></Workbook>\n";
        file_test::WriteBytes(env.temp / ("prog/assets/strings/" + language + "/strings.xml"), xml);
    }

    // The built platform's string table holds these rows only.
    void SetStrings(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        std::string xml = "<Workbook><Table>";
        for (const auto& [label, text] : rows)
            xml += "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>";
        xml += "</Table></Workbook>";
        TStringTable* table = platformObject->GetStringTable();
        table->Clear();
        table->LoadBytes(xml.data(), xml.size());
    }

    void Build()
    {
        TPlatformSetup setup;
        setup.skipSingleInstance = true;
        setup.programFile = env.ProgramFile();
        setup.version.productName = "Tolva";
        setup.version.versionText = "1.0.0.0";
        platform_test::Parts parts;
        parts.display = false;
        parts.sound = false;
        setup.factories = platform_test::RecordingFactories(log, standIns, parts);
        setup.factories.soundManager = [this] {
            auto sound = std::make_unique<TSoundManager>(
                [] { return std::unique_ptr<platform::AudioDevice>(std::make_unique<platform::FakeAudioDevice>()); },
                false);
            soundManager = sound.get();
            return std::unique_ptr<TSoundManagerBase>(std::move(sound));
        };
        setup.factories.display = [this](TPlatform&) {
            auto fake = std::make_unique<FakeDisplay>();
            display = fake.get();
            return std::unique_ptr<TDisplayBackEnd>(std::move(fake));
        };
        setup.createWindow = [this](const platform::WindowSettings&) {
            return std::unique_ptr<platform::Window>(std::make_unique<platform_test::FakeWindow>(window));
        };
        // Addresses are recorded, never handed to a program.
        setup.urlOpener = [this](const std::string& url, const std::string&) {
            openedUrls.push_back(url);
            return 0;
        };
        // Printed documents go to a folder of the test, never to a printer.
        setup.createPrintBackend = [this] {
            return std::unique_ptr<platform::PrintBackend>(
                std::make_unique<platform::FolderPrinter>(PrintFolder(), platform::LetterPaper(), nullptr));
        };
        std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(std::move(setup));
        impl->ComputeDataFolders();
        platformObject = std::make_unique<TPlatform>(std::move(impl));
        platformObject->CreateMainWindow();
        platformObject->CreateSoundManager();
        platformObject->CreateDisplay();
    }

    // Where the platform's printer writes (NNNN.pdf and NNNN.log).
    std::string PrintFolder() const { return env.temp / "printed"; }

    platform_test::PlatformEnvironment env;
    platform_test::Log log;
    platform_test::StandIns standIns;
    platform_test::WindowState window;
    FakeDisplay* display = nullptr;
    TSoundManager* soundManager = nullptr;
    // The addresses the platform accepted and handed on (UTF-8).
    std::vector<std::string> openedUrls;
    std::unique_ptr<TPlatform> platformObject;
};

// A key typed in a session and the time since the key before it (ms).
struct Key {
    int code;
    uint32_t after = 100;
};

// Each character of the text as a key, `after` ms after the one before.
inline std::vector<Key> Keys(const std::string& text, uint32_t after = 100)
{
    std::vector<Key> keys;
    for (char c : text)
        keys.push_back({static_cast<uint8_t>(c), after});
    return keys;
}

// The coach's phrase set: entry 0 unused, the patterns 1 to 5, remarks named
// after their entry ("R14 "), then the speed names and units, and the units
// after a speed of 1; `count` entries of them (36: a set without those).
inline std::string CoachPhraseSet(const std::string& accuracyPattern = "Accuracy %d%%. ", size_t count = 38)
{
    std::vector<std::string> entries(38);
    entries[0] = "-";
    entries[1] = accuracyPattern;
    entries[2] = "%s %d %s. ";
    entries[3] = "%d error. ";
    entries[4] = "%d errors. ";
    entries[5] = "Adjusted %d%s.";
    for (int i = 14; i <= 31; ++i)
        entries[static_cast<size_t>(i)] = "R" + std::to_string(i) + " ";
    entries[32] = "Keys";
    entries[33] = "Speed";
    entries[34] = " wpm";
    entries[35] = " kpm";
    entries[36] = " word/min";
    entries[37] = " key/min";
    entries.resize(count);
    std::string bytes;
    for (const std::string& entry : entries)
        bytes += entry + "\a";
    return bytes;
}

// Drives a new session as the lesson window does up to the first key.
inline void StartAsTheLessonWindowDoes(CClsRmBase& session)
{
    session.Begin();
    session.Start();
    session.NormalizeText();
    session.SetEnded();
    session.BeginTyping();
}

}  // namespace tutor_test
