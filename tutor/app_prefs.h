// CAppPrefs: the application's owner of the prefs store and of the
// high-score tables. A process-wide singleton, created first at start-up and
// destroyed last. Around the store it keeps the global values of the
// installation ("curuser": which user slot is current, "fullscreen"), the user
// slots (count, names, renaming, deleting, the current user), the current
// user's sound volumes, the display mode chosen at start-up, the string
// table's language and the game mode that names the current high-score table.
// Every record of the tutor reaches the store through GetStore and the current
// user index kept here.
//
// Global values (user -1): "curuser" (default -1, none), "fullscreen" (default
// 1). Per user: "name" (default ""), "soundlevel" (0 to 1000, default 750),
// "musiclevel" (0 to 1000, default 515), "soundoff" (default 0), "m_bSpanish"
// (written by LoadStrings). While no user is current, per-user keys address the
// global slot.
//
// Sound groups set here: 0 and 1000 (effects) from "soundlevel", 1001 (music)
// from "musiclevel", the master volume from "soundoff"; the voice group 1002
// belongs to the voice-over player.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/hiscores.h"
#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "tutor/prefs_store.h"

class CUserProfile;
class TStringTable;

class CAppPrefs {
public:
    static constexpr const char* kEncryptionKey = "qwmtzvkrLPDN";
    static constexpr const char* kGameModeTables[2] = {"fernhollow_gamemode1", "fernhollow_gamemode2"};
    // Windowed mode needs a screen wider and higher than these.
    static constexpr int kWindowedMinWidth = 1200;
    static constexpr int kWindowedMinHeight = 800;

    // --- Singleton ---
    // Destroys the instance there is (writing its store first), then makes a
    // new one. It opens "user:prefs.dat", unless a ready store is given.
    static CAppPrefs* Create(std::unique_ptr<CPrefsStore> store = nullptr);
    // The instance; made by Create when there is none.
    static CAppPrefs* GetInstance();
    // The instance, or null; never makes one.
    static CAppPrefs* GetExisting();
    // Writes the store, then deletes it, the high-score tables and the
    // instance.
    static void Destroy();

    // Made only by Create.
    struct ConstructionKey {
    private:
        friend class CAppPrefs;
        ConstructionKey() = default;
    };
    CAppPrefs(ConstructionKey, std::unique_ptr<CPrefsStore> store);
    ~CAppPrefs();
    CAppPrefs(const CAppPrefs&) = delete;
    CAppPrefs& operator=(const CAppPrefs&) = delete;

    CPrefsStore& GetStore() { return *m_store; }

    // --- Users and globals ---
    int GetCurrentUserIndex() const;
    int GetNumUsers() const;
    // An index not below the count changes nothing; a negative index clears
    // the current user. Otherwise "curuser" is written at once and the user
    // becomes the high-score tables' current player, with the user's volumes.
    void SetCurrentUser(int index);
    TSharedString GetCurrentUserName() const;
    TSharedString GetUserName(int index) const;
    // Both write "name" at once. ChangeUserName with the user count as index
    // makes a new user slot; an index below 0 or above the count is refused.
    void ChangeCurrentUserName(const TSharedString& name);
    void ChangeUserName(int index, const TSharedString& name);
    // The users a learner is shown, in order: those whose record holds a
    // name (a record cut short by a damaged file may hold none).
    std::vector<int> GetNamedUsers() const;
    // Some user's name equals the name byte for byte.
    bool IsNameInUse(const TSharedString& name) const;
    // Removes the user (nothing for an index out of range), then makes user
    // index - 1 current, or the last user left when that is negative.
    void DeleteUser(int index);

    // When the store's file could not be read to its end, queues a message
    // for the main script's next turn: the saved players could not be read in
    // full, and where the copy of the file is kept. Nothing otherwise.
    void TellOfDamagedStore() const;

    // --- Saving ---
    // A write of the store's file that fails is told to the learner over the
    // screen they are on, in their language: once for a run of failures with
    // one cause, again when it has worked and then fails anew. The values
    // stay in memory and every later save tries again; a save that works
    // says nothing. Until the first screen is up a failure waits: this tells
    // the one that waits, and every later one as it comes.
    void BeginTellingSaveFailures();
    // Whether the last write of the store's file worked (true before any).
    bool LastSaveWorked() const { return m_store->GetSaveError() == 0; }
    // Runs `save` without telling a failure of the store's writes: the
    // caller tells it (the quit question). Such a failure counts as told.
    // True when the store's last write worked afterwards.
    bool SaveQuietly(const std::function<void()>& save);
    // A text about the last failed write, in the language of the screens
    // (the string table loaded): the label's text with %1% the data folder
    // and %2% what went wrong and what to do about it, as mark-up ("#" shows
    // it as it stands).
    TSharedString SaveFailureText(const TSharedString& label) const;

    // --- Display, sound and strings ---
    // Full screen or a window at 1024 by 768, the current user's volumes, the
    // English string table.
    void InitDisplay();
    // Writes the platform's full-screen state to "fullscreen" at once.
    void StoreFullScreenState();
    // The display's state now (not the stored one).
    bool IsFullScreen() const;
    // Switches between full screen and a window (a window only on a screen
    // above 1200 by 800); true when it switched, and only then is
    // "fullscreen" written.
    bool ToggleFullScreen();
    // Flips the current user's "soundoff" and the master volume.
    void ToggleSoundMute();
    void ApplyVolumes();
    // Loads "strings/<language>/strings.xml", turns label localisation on and
    // sets the window title; with store, writes "m_bSpanish" at once.
    void LoadStrings(const TSharedString& language, bool store);
    // The language LoadStrings loaded last; empty before the first.
    const TSharedString& GetStringsLanguage() const { return m_stringsLanguage; }
    // "sp" when the registered profile says Spanish, else "en".
    TSharedString GetLanguage() const;
    // The profile GetLanguage asks (not owned; the profile takes itself out
    // when it is destroyed). Null: none.
    void SetProfile(const CUserProfile* profile) { m_profile = profile; }
    const CUserProfile* GetProfile() const { return m_profile; }

    // --- Game mode ---
    // Modes above 1 (negative ones too) are ignored; 0 and 1 name the
    // current high-score table.
    void SetCurrentGameMode(int mode);
    int GetCurrentGameMode() const { return m_gameMode; }

    // Pops modal windows while the top one has a parent window.
    void QuitToMainMenu();

    // The high-score tables: the current player is the current user, the
    // current table the one the game mode names.
    const TBkHiscores& GetHiscores() const { return *m_hiscores; }

private:
    static bool IsWindowedAllowed();

    // The string table of the current player's language (the first screen
    // shows the program's own until someone logs in): the loaded one, or
    // `own` once it holds the other language's. Null when there is none.
    const TStringTable* LearnerStrings(TStringTable& own) const;
    TSharedString SaveFailureText(const TStringTable& strings, const TSharedString& label) const;
    // The store's observer: each write it tried, with its error number.
    void OnStoreWritten(int error);
    void TellOfFailedSave() const;

    // Binds the functions for the scripts on the window manager's script
    // host, when there is one.
    void BindLuaFunctions();

    std::unique_ptr<CPrefsStore> m_store;
    std::unique_ptr<TBkHiscores> m_hiscores;
    int m_gameMode = 0;
    const CUserProfile* m_profile = nullptr;
    TSharedString m_stringsLanguage;
    // Saving: whether failures are told yet, or held (before the first
    // screen, or while the quit question saves); the error told last in the
    // current run of failures (0: none told); a failure met while held.
    bool m_tellSaveFailures = false;
    int m_quietSaves = 0;
    int m_toldSaveError = 0;
    bool m_saveFailureWaits = false;
    // The scripts' functions hold this object through it; last, so that they
    // find it gone before anything else is destroyed.
    TLifetime m_lifetime;
};
