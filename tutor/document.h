// CTolvaDoc: the tutor's document. It owns the current user's records
// (settings, profile, statistics, progress record and the list of past
// lessons), logs a user in by loading them from the prefs store and out by
// writing them back, saves everything after each lesson, switches the typing
// mode, resets a user to a fresh start and keeps a few values that the lesson
// engine passes from one lesson to the next. It composes the key hint of the
// next key, and offers the scripts the login functions, the metrics of the
// lesson text area and a way to open the help pages. The application state
// owns the one document; it installs itself as the tutor's document
// (tutor/tutor_context.h) while it exists.
//
// Past lessons are kept per user: "nHistoryLessons" is their number, past
// lesson i is stored under the lesson record's keys with "[i]" appended.
// The stored list only grows: a save writes the lessons from the number
// known to be stored on; lessons below it are not written again.
//
// Functions for the scripts (bound on the window manager's script host when
// there is one, each holding the document weakly): Logout, UserLogin,
// UserLogout, GetMaxLines, GetTextLength, GetTextWidth, GetTextHeight,
// GetTextSpacing, GetFontSize, OpenBrowser.
#pragma once

#include <array>
#include <list>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "tutor/key_tables.h"
#include "tutor/tutor_context.h"

class CAppPrefs;
class CContentSet;
class CKnownKeys;
class CLessonRecord;
class CSettings;
class CUserHistory;
class CUserProfile;
class CUserStats;

class CTolvaDoc final : public CTutorDocument {
public:
    // The content set of the key hints' texts.
    static constexpr int kKeyHintSet = 9005;
    // How many of its items the hints use (0 to 17).
    static constexpr size_t kKeyHintItemCount = 18;

    // The text area of a lesson by font size (0 to 2); any other size has
    // every metric 0.
    struct TextMetrics {
        int maxLines = 0;
        int textLength = 0;
        int textWidth = 0;
        int textHeight = 0;
        int textSpacing = 0;
        int fontSize = 0;
    };
    static TextMetrics GetTextMetrics(int fontSize);

    // The records with their defaults, not logged in; installs itself as the
    // tutor's document and binds the scripts' functions.
    CTolvaDoc();
    // Deletes the records, then destroys the application prefs (which write
    // the prefs file).
    ~CTolvaDoc() override;
    CTolvaDoc(const CTolvaDoc&) = delete;
    CTolvaDoc& operator=(const CTolvaDoc&) = delete;

    // --- Login and saving ---
    // Loads the current user of the application prefs; always true.
    bool UserLogin();
    // When a user is logged in, writes all records (the prefs file once, at
    // the end) and logs out; always true.
    bool Logout();
    // Logout, when a user is logged in.
    void LogoutIfLoggedIn();
    // Writes every record, the prefs file once at the end; while a mode is
    // kept for RestorePreviousMode the records store that one.
    void SaveAll();
    // Writes what there is to keep now: every record of the user logged in,
    // else the store as it stands. A failure is not told to the learner (the
    // caller, the quit question, tells it); true when the file was written.
    bool SaveProgress();
    bool IsLoggedIn() const { return m_bLoggedIn; }
    void SetLoggedIn(bool loggedIn) override { m_bLoggedIn = loggedIn; }
    // A fresh start for the current user: defaults in every record, an empty
    // past-lesson list; nothing is written.
    void ResetUser();

    // --- Typing mode and keys ---
    int GetMode() const override;
    // Switches the typing mode; always true. A mode kept by
    // SetModeKeepingPrevious is forgotten: the mode chosen now is the one to
    // stay.
    bool SetMode(int mode);
    // Switches the typing mode for a while (a ten-key game started from the
    // games hall) and keeps the mode in use, unless one is kept already, for
    // RestorePreviousMode.
    void SetModeKeepingPrevious(int mode) override;
    // Back to the kept mode, which is then forgotten; nothing when none is
    // kept.
    void RestorePreviousMode() override;
    // The mode kept for RestorePreviousMode; -1 when none.
    int GetKeptMode() const { return m_nKeptMode; }
    const CKeyTable& GetHandTable() const override;
    // The standard keyboard's table by the profile's keyboard style (style 1
    // or the others); the ten-key table for the ten-key pad. Run at start-up.
    void SelectKeyTables();
    // The key hint of the next key to type (a byte, 0 to 255), read from the
    // table.
    void ShowKeyHint(unsigned char c, const CKeyTable& table);
    TSharedString GetKeyName() const { return m_strKeyName; }
    TSharedString GetKeyHowTo() const { return m_strKeyHowTo; }
    // The last key hinted is one the tutor shows no finger for.
    bool IsKeyNotTaught() const { return m_bKeyNotTaught; }

    // --- Past lessons ---
    // Adds the current lesson at the end, unless it is a replay, of type 11,
    // not to be kept, or titled as one of the six newest.
    void AddToHistory();
    // Copies past lesson `index` into `record`, marked as a replay; false
    // (record untouched) for an index out of range.
    bool GetHistoryLesson(int index, CLessonRecord& record) const;
    // The past lessons, oldest first (owned by the document).
    void CopyHistoryLessons(std::list<CLessonRecord*>& out) const;
    int GetHistoryLessonCount() const { return static_cast<int>(m_historyLessons.size()); }
    void SaveHistoryLessons(bool flush);
    void LoadHistoryLessons();
    void ClearHistoryLessons();

    // --- Values passed between lessons ---
    void SetLessonOutcome(int outcome) override { m_nLessonOutcome = outcome; }
    int GetLessonOutcome() const override { return m_nLessonOutcome; }
    void SetResultFlag(bool on) { m_bResultFlag = on; }
    bool GetResultFlag() const { return m_bResultFlag; }
    void SetTeachResult(int result) { m_nTeachResult = result; }
    int GetTeachResult() const { return m_nTeachResult; }

    // --- The records ---
    CUserProfile& GetProfile() override { return *m_pProfile; }
    CSettings& GetSettings() override { return *m_pSettings; }
    CUserStats& GetStats() { return *m_pStats; }
    CUserStats* GetStatistics() override { return m_pStats.get(); }
    CUserHistory& GetHistory() { return *m_pHistory; }
    CContentSet& GetContentSet() override { return *m_pContentSet; }
    CKnownKeys& GetKnownKeys() override { return *m_pKnownKeys; }
    CTutorProgress& GetProgress() override;
    int GetWhereFromCode() const override;
    // The profile, held weakly for the scripts' GetCurrentUser.
    std::weak_ptr<CUserProfile> TrackProfile() { return m_lifetime.Track(m_pProfile.get()); }

    // --- Text metrics and pages for the scripts ---
    int GetMaxLines() const { return GetTextMetrics(FontSize()).maxLines; }
    int GetTextLength() const { return GetTextMetrics(FontSize()).textLength; }
    int GetTextWidth() const { return GetTextMetrics(FontSize()).textWidth; }
    int GetTextHeight() const { return GetTextMetrics(FontSize()).textHeight; }
    int GetTextSpacing() const { return GetTextMetrics(FontSize()).textSpacing; }
    int GetFontSize() const { return GetTextMetrics(FontSize()).fontSize; }
    // "homepage" opens the string "user_homepage" (a web address as it
    // stands, else a page of the program's data folder), "userguide" the page
    // "user_userguide" of the program's data folder; anything else is opened
    // as it stands. The comparison is exact. Local pages are opened by their
    // "file://" address.
    void OpenBrowser(const TSharedString& target);
    // Whether a text starts with an address scheme ("https:", "mailto:").
    static bool HasUrlScheme(const TSharedString& text);
    // The "file://" address of a page: an absolute path as it is, any other
    // name below the program's data folder.
    static TSharedString LocalPageUrl(const TSharedString& page);

private:
    int FontSize() const;
    // Binds the history to the records and loads the current syllabus
    // lesson; with reset its progress starts over.
    void AttachHistory(bool reset);
    // The known keys of the typing mode as login sets them.
    void SetupKnownKeys();
    // The switch of SetMode, leaving the kept mode alone.
    void SwitchMode(int mode);
    // The items of the key-hint set, found in its bytes when they are not
    // the ones split last.
    void SplitKeyHintSet(const TSharedString& text);
    void BindLuaFunctions();

    std::unique_ptr<CUserHistory> m_pHistory;
    std::unique_ptr<CUserProfile> m_pProfile;
    std::unique_ptr<CSettings> m_pSettings;
    std::unique_ptr<CUserStats> m_pStats;
    std::unique_ptr<CKnownKeys> m_pKnownKeys;
    std::unique_ptr<CContentSet> m_pContentSet;
    CAppPrefs* m_pPrefs = nullptr;
    bool m_bLoggedIn = false;
    std::vector<std::unique_ptr<CLessonRecord>> m_historyLessons;
    // How many past lessons the store is known to hold for this user: set by
    // a load and a save, zeroed by a reset and a clear. A save writes from
    // the smaller of it and the stored count on, so lessons added after a
    // reset are written over the old ones.
    int m_nStoredHistoryLessons = 0;
    bool m_bResultFlag = false;
    int m_nTeachResult = 0;
    int m_nLessonOutcome = 0;
    TSharedString m_strKeyName;
    TSharedString m_strKeyHowTo;
    bool m_bKeyNotTaught = false;
    // The key-hint set's bytes split last (held, so that the items stay
    // valid) and its items 0 to 17.
    TSharedString m_keyHintSet;
    std::array<std::string_view, kKeyHintItemCount> m_keyHintItems{};
    int m_nKeptMode = -1;
    // The scripts' functions hold this object through it; last, so that they
    // find it gone before anything else is destroyed.
    TLifetime m_lifetime;
};

// Backslash, back quote, vertical bar and tilde: the keyboard guide shows no
// finger for them.
bool IsPlainKeyChar(unsigned char c);
