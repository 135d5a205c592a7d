// CAppState: the tutor's application-state singleton. It owns the document
// (CTolvaDoc), through which screens, the lesson engine and the games reach
// the current user's records, and keeps what the screens share: the
// where-from code that tells a screen which part of the program started the
// current activity, the special-key table, the practice file, the voice-over
// and background-music players, and the functions the scripts call for these
// things and for a few shared texts.
//
// Life: made by the first GetInstance (start-up), gone after Destroy
// (teardown); from then on GetInstance returns null and makes nothing.
//
// Functions for the scripts (bound on the window manager's script host when
// there is one, each holding its object weakly: a call after Destroy does
// nothing): SetWhereFrom, GetWhereFrom, GetModeAdjustedAbbr, GetModeSpeedAbbr,
// GetCurrentDate, GetCurrentUser (the profile's first name), GetCurrentLanguage,
// IsTenKeyMode, PlayVO, StopVO, OnGameComplete, StartOverGameAfterCompletion,
// PlayerListChanged, LaunchTolvaSpeedTest, TolvaGetString.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "framework/clock.h"
#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "framework/task.h"

class CTolvaDoc;
class TSound;

class CAppState {
public:
    // The where-from codes and their names; 12 has no name.
    static constexpr int kWhereFromCount = 18;
    static constexpr const char* kWhereFromNames[kWhereFromCount] = {
        "FROMLESSON",
        "FROMPRACTICE",
        "FROMHISTORY",
        "FROMGAMEHALL",
        "FROMDOITYOURSELF",
        "FROMLOGIN",
        "FROMMEDIACTR",
        "FROMCLASSROOM",
        "FROMDOWNLOAD",
        "FROMREPORTS",
        "FROMSETTINGS",
        "FROMSPEED",
        nullptr,
        "FROMCUSTOMLESSONLIST",
        "FROMKEYPROFICIENCYREPORT",
        "FROMCURRICULUMMAPREPORT",
        "FROMPROGRESSOVERTIMEREPORT",
        "FROMFINGERPOSITIONS",
    };
    enum : int {
        kFromLesson = 0,
        kFromPractice = 1,
        kFromHistory = 2,
        kFromGameHall = 3,
        kFromDoItYourself = 4,
        kFromSpeed = 11,
    };
    // The speed test's lesson file, under the asset folder.
    static constexpr const char* kSpeedTestFile = "resources/speedtest.mcq";

    // --- Singleton ---
    // The instance, made on the first call; null after Destroy.
    static CAppState* GetInstance();
    // The instance, or null; never makes one.
    static CAppState* GetExisting();
    // Deletes the instance (and with it the document) for good.
    static void Destroy();
    // Tests only: lets GetInstance make an instance again after Destroy.
    static void AllowRecreateForTests();

    // Made only by GetInstance.
    struct ConstructionKey {
    private:
        friend class CAppState;
        ConstructionKey() = default;
    };
    explicit CAppState(ConstructionKey);
    ~CAppState();
    CAppState(const CAppState&) = delete;
    CAppState& operator=(const CAppState&) = delete;

    CTolvaDoc* GetDocument() const { return m_pDoc.get(); }

    // --- Where-from ---
    // The code of the name (exact bytes); 0 for a name not in the table.
    void SetWhereFrom(const TSharedString& name);
    int GetWhereFromCode() const { return m_nWhereFrom; }
    // The code's name; empty for a code not in the table.
    TSharedString GetWhereFrom() const;
    // The code of a name, -1 when none has it.
    static int WhereFromCodeOf(const TSharedString& name);

    // --- Special keys ---
    // The key code of kinds 0 to 26; any other kind gives kind 0's, 0.
    static uint8_t GetSpecialKey(int kind);

    // --- Shared texts and flags ---
    // "reports_awpm" (standard keyboard) or "reports_akpm" (ten-key) by the
    // profile's typing mode, from the string table.
    TSharedString GetModeAdjustedAbbr() const;
    // "reports_wpm" or "reports_kpm" likewise.
    TSharedString GetModeSpeedAbbr() const;
    // Today as "MM/DD/YYYY" on the date source.
    static TSharedString GetCurrentDate();
    // "sp" when the profile says Spanish, else "en".
    TSharedString GetCurrentLanguage() const;
    bool IsTenKeyMode() const;
    // The string table's text of a label (no substitutions); empty when
    // there is no string table.
    static TSharedString TolvaGetString(const TSharedString& label);

    // --- Lesson and game flow ---
    // Tells the current lesson window that its game is complete.
    void OnGameComplete();
    // On the syllabus lesson flow (where-from 0) a game that ended starts the
    // syllabus lesson over, through a typing session made for it.
    void StartOverGameAfterCompletion();
    // Opens the lesson window and starts the speed test's lesson in it.
    void LaunchTolvaSpeedTest();
    // Does nothing: the player-choice window binds its own.
    void PlayerListChanged() { }

    // --- Voice-over and music (tutor/app_state_sound.cpp) ---
    // Plays one voice-over clip "vo/<language>/<clip>.ogg"; with once, a clip
    // already played once this run plays no more.
    void PlayVO(const TSharedString& clip, bool once);
    void StopVO();
    void ApplyUserVolumes();
    // The user's own music's volume, 0 to 100.
    void SetMusicVolume(int volume);
    void PlayUserMusic();
    void PlayMusic(const TSharedString& file, bool ownFile);
    void PlayMusicStream(const TSharedString& path);
    void StopMusic();
    void FreeMusic();

    // --- The record ---
    // The user's own music stream (render/sound/music_stream.h), 0 for none.
    uint32_t m_hMusicStream = 0;
    // The user's own text file the next practice lesson is made from.
    TSharedString m_strPracticeFile;
    std::unique_ptr<CTolvaDoc> m_pDoc;
    // The built-in track playing or played last.
    std::shared_ptr<TSound> m_pMusicSound;
    // The last voice-over clip.
    std::shared_ptr<TSound> m_pVOSound;
    std::array<uint8_t, 27> m_specialKeys{};
    int m_nWhereFrom = 0;
    // Clips that asked to be played once and have been (byte-wise order).
    std::set<std::string> m_playedOnce;

private:
    // Binds the fifteen functions for the scripts when there is a script host.
    void BindLuaFunctions();
    // The static texts as members, for the bindings.
    TSharedString CurrentDateForScripts() const;
    TSharedString StringForScripts(const TSharedString& label) const;

    // The scripts' functions hold this object through it; last, so that they
    // find it gone before anything else is destroyed.
    TLifetime m_lifetime;
};

// TTimer: the lesson timer, a timed task on a clock of its own that refreshes
// the lesson clock on the screen. The typing session makes one per session,
// starts it (every 200 ms) and puts it in the platform's task list.
class TTimer : public TAnimTask {
public:
    // The clock runs from now.
    TTimer();
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    // The current lesson window updates its clock; the task always goes on.
    bool OnTick() override;

    TClock& GetOwnClock() { return *m_clock; }

private:
    std::unique_ptr<TClock> m_clock;
};
