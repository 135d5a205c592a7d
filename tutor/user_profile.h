// CUserProfile: who the current user is and how far they have come: name and
// class, age and user type, language, keyboard style, the typing mode, and per
// typing mode the level, the goals and the number of known keys, with the
// syllabus bookkeeping, the speed-test state and the picture quiz's answers.
// The document owns one; it is loaded at login, saved at logout and after each
// lesson, and reset for a new player. Stored under the current user's keys
// (tutor/prefs_key.h); absent keys load as 0, false or empty.
//
// Per-mode values are pairs indexed by the typing mode (tutor/typing_mode.h).
// Levels are 0 to 2; a stored level outside that range counts as level 0
// wherever a level selects a table entry.
#pragma once

#include <cstdint>

#include "framework/shared_string.h"

class CPrefsStore;

class CUserProfile {
public:
    static constexpr int kMaxNameLength = 15;
    static constexpr int kVisitCountCount = 16;
    static constexpr int kQuizQuestionCount = 14;

    // One quiz question: its state, its answer and the picture at each of the
    // three positions.
    struct QuizAnswer {
        int32_t eState = 3;
        int32_t eAnswer = 3;
        int32_t pictures[3] = {};  // left, middle, right
    };

    // All texts empty, then Reset.
    CUserProfile();
    // Takes itself out of the application prefs' language question.
    ~CUserProfile();
    CUserProfile(const CUserProfile&) = delete;
    CUserProfile& operator=(const CUserProfile&) = delete;

    // The reset values; the typing mode and the lesson requirements stay.
    void Reset();
    // Writes the current user's keys, ending with "dummyvalue" and the flush
    // flag. Returns 0.
    int Save(bool flush);
    // Reads them; right after the first block it loads the string table of
    // the user's language (which rewrites "m_bSpanish" at once). Returns 0.
    int Load();
    // The same on a given store and user.
    void Save(CPrefsStore& store, int user, bool flush) const;
    void Load(CPrefsStore& store, int user);

    int GetKeyboardStyle() const { return m_nKbdStyle; }
    // True when the style changed.
    bool SetKeyboardStyle(int style);
    bool IsSpanish() const { return m_bSpanish; }
    void SetSpanish(bool spanish) { m_bSpanish = spanish; }
    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }

    int GetLevel(int mode) const;
    // Same level: nothing. A rise to level 1 or 2 outside a fresh start offers
    // the certificate dialog. The level is set (also downwards) and the
    // current lesson window's skill bar follows.
    void SetLevel(int mode, int level);
    int GetGoalSpeed(int mode) const;
    // Clamped to 25..120 on the standard keyboard, 80..400 on the ten-key pad.
    void SetGoalSpeed(int mode, int speed);
    int GetGoalAccuracy(int mode) const;
    int GetKeysKnown(int mode) const;
    void SetKeysKnown(int mode, int count);

    // The advanced quiz passed: on the ten-key pad for mode 1, on the
    // standard keyboard for any other mode.
    bool HasFinishedAdvanced(int mode) const { return mode == 1 ? mFinishedAdvancedNums : mFinishedAdvancedKeys; }
    void SetFinishedAdvanced(int mode) { (mode == 1 ? mFinishedAdvancedNums : mFinishedAdvancedKeys) = true; }
    bool IsFreshStart() const { return m_bFreshStart; }
    void SetFreshStart(bool fresh) { m_bFreshStart = fresh; }
    void SetUserType(int type) { m_userType = type; }
    int GetAge() const { return m_age; }
    void SetAge(int age) { m_age = age; }

    const TSharedString& GetName() const { return m_name; }
    // The first name.
    TSharedString GetCurrentUser() const { return m_firstName; }
    const TSharedString& GetLastName() const { return m_lastName; }
    // Cut to 15 characters; the first blank splits first and last name.
    void SetName(const TSharedString& name);
    TSharedString GetRegisterDate() const { return m_registerDate; }
    // Today's local date as "%m/%d/%y".
    void SetRegisterDateToday();

    // Fills the six requirements for the mode.
    void ResetLessonRequirements(int mode);
    // Kind 1: the first kind for the user's level in the mode, else the
    // second; a value below 1 gives the level's default speed.
    int GetLessonRequirement(int kind, int mode) const;
    // Set by a mode change; the next typing session refreshes the
    // requirements and clears them.
    bool IsRequirementRefreshPending() const { return m_bRefreshRequirements[0] || m_bRefreshRequirements[1]; }
    void SetRequirementRefresh(bool on)
    {
        m_bRefreshRequirements[0] = on;
        m_bRefreshRequirements[1] = on;
    }

private:
    bool mFinishedAdvancedKeys = false;
    bool mFinishedAdvancedNums = false;
    int32_t m_nKbdStyle = 1;
    TSharedString m_registerDate;
    TSharedString m_firstName;
    TSharedString m_lastName;
    TSharedString m_name;
    TSharedString m_className;
    int32_t m_age = 2;
    bool m_bFreshStart = false;
    int32_t m_userType = 0;
    int32_t m_Mode = 0;
    int32_t m_level[2] = {};
    int32_t m_goalSpeed[2] = {20, 100};
    int32_t m_goalAcc[2] = {90, 90};
    int32_t m_nKeysKnown[2] = {};
    int32_t m_nUserGoal[2] = {20, 100};
    int32_t m_lessonRequirements[6] = {};  // first kind by level 0..2, then the second kind
    bool m_bRefreshRequirements[2] = {true, false};
    bool m_bSpanish = false;
    int32_t m_lSyllabusReached = 0;
    int32_t m_lVisitCounts[kVisitCountCount] = {};
    bool m_bIfSpeedTest = false;
    TSharedString m_strCurSpeedTest;
    TSharedString m_strSpeedTestDir;
    TSharedString m_strSystemSettingsFile;
    QuizAnswer m_quiz[kQuizQuestionCount];
};
