// CUserStats: the current user's typing statistics for each typing mode: the
// practice time, the totals of errors, time and characters over the lessons,
// one record per finished lesson for the reports, and the per-key analyses
// that the error analysis merges in. The document owns one; it is loaded at
// login, saved with the other records and reset for a new player.
//
// Its four formula functions define every speed and accuracy figure the
// program shows. Products of characters and 60000 are formed in 64 bits and
// speeds are clamped to the 32-bit range, so a long practice gives its true
// speed instead of a wrapped one.
//
// Stored under the current user's keys (tutor/prefs_key.h):
// "m_nDestForFlyingGame"; per mode m "m_doneLessons[m]",
// "m_TotalPracticeTimeStats[m]", "m_allLessonStats[m].size()" and each
// entry's fields "m_allLessonStats[m][i].<field>", "m_ARRSessionStats[m].size()"
// and each entry "m_ARRSessionStats[m][i]" (12 bytes), "m_lessonStats[m]",
// "m_totalStats[m]" (12 bytes each), "m_totalAnal[m]" (5064 bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/shared_string.h"

class CPrefsStore;

// The counts of one lesson.
struct CSessionStat {
    int32_t nErrors = 0;
    int32_t amtTime = 0;  // ms
    int32_t nChars = 0;
};

// One finished lesson, for the reports. The field names are the stored names.
struct CLessonStat {
    int32_t nErrors = 0;
    int32_t amtTime = 0;      // ms
    int32_t nKeystrokes = 0;  // characters typed
    TSharedString nDate;      // "%0.2i/%0.2i/%i": month, day, four-digit year
    int32_t eType = 0;        // 0 other, 1 remedial, 2 speed test, 3 syllabus lesson, 4 proficiency builder, 5 level 2
    int32_t nWpm = 0;
    int32_t nAwpm = 0;
    int32_t nGoal = 0;
    int32_t nBestAwpm = 0;
    int32_t nBestAccuracy = 0;
    TSharedString strChars;
    TSharedString strTitle;
};

class CUserStats {
public:
    // The analysis record (the per-key counters stored as 5064 bytes) and the
    // whole analysis block of a lesson (the record, then the text counts).
    static constexpr int kAnalysisRecordCount = 1266;
    static constexpr int kAnalysisBlockCount = 1382;
    using AnalysisRecord = std::array<int32_t, kAnalysisRecordCount>;
    using AnalysisBlock = std::array<int32_t, kAnalysisBlockCount>;

    // The lesson kinds of AddSession that matter here.
    static constexpr int kKindSpeedTest = 2;

    CUserStats();
    ~CUserStats();

    void Reset();
    // Writes the current user's keys, ending with "dummyvalue" and the flush
    // flag; every earlier key without flush. The store keeps every entry of
    // the lists, but an entry that an earlier save to the same store and user
    // put there, unchanged since, is not set again; after Reset or Load every
    // entry is.
    void Save(bool flush);
    // Reads them. A user without statistics has empty lists and all-zero
    // totals and analyses; the analyses merged in this run start over.
    void Load();
    // The same on a given store and user.
    void Save(CPrefsStore& store, int user, bool flush) const;
    void Load(const CPrefsStore& store, int user);

    // --- Adding results ---
    void AddPracticeTime(int mode, int ms);
    // Kind 2 (a speed test) does not count in the totals; kinds above 0 make
    // a report record.
    void AddSession(int mode, int errors, int ms, int chars, int kind, const TSharedString& title,
                    const TSharedString& charsText, int goal);

    // --- Analysis storage (the error analysis) ---
    void CopyLastAnalysis(int mode, int32_t* block) const;
    void SetLastAnalysis(int mode, const int32_t* block);
    void CopyRecentAnalysis(int mode, int32_t* record) const;
    void SetRecentAnalysis(int mode, const int32_t* record);
    void CopyTotalAnalysis(int mode, int32_t* record) const;
    void SetTotalAnalysis(int mode, const int32_t* record);
    int GetExerciseCount() const { return m_nExercises; }
    void CountExercise() { ++m_nExercises; }
    int GetDoneLessons(int mode) const;
    void AddDoneLessons(int mode, int n);
    // Merges two arrays of counters weighted by their weights into out (over
    // old when out is null): where both are non-zero the weighted mean, else
    // the non-zero one. Returns the mean of the result (-1 for no counters);
    // 0, and nothing merged, when the weights cancel out.
    static int MergeAverages(int32_t* out, int32_t* old, int oldWeight, const int32_t* newer, int newWeight, int count);

    // --- Readers ---
    int GetTotalPracticeTime(int mode) const;
    int GetTotalAccuracyPercent(int mode) const;
    int GetTotalWpm(int mode) const;
    int GetTotalAdjustedWpm(int mode) const;
    // Whether the totals hold a lesson: characters typed in some time.
    bool HasTotals(int mode) const;
    // The last report record's index; -1 when there is none.
    int GetLastLessonStatIndex(int mode) const;
    // By report record index; 0 for an index out of range.
    int GetLessonStatErrors(int index, int mode) const;
    int GetLessonStatTime(int index, int mode) const;
    int GetLessonStatChars(int index, int mode) const;
    int GetLessonStatType(int index, int mode) const;
    int GetLessonStatAdjustedWpm(int index, int mode) const;
    // Copies the record; false (out untouched) for an index out of range.
    bool GetLessonStat(int index, int mode, CLessonStat& out) const;

    // --- Formulas ---
    // The share of characters without error, 0.0 for no characters.
    static double CalcAccuracy(int chars, int errors);
    // The accuracy in percent, rounded; 100 only without errors, 0 only when
    // every character was wrong.
    static int CalcAccuracyPercent(int chars, int errors);
    // Words of five characters per minute, or keystrokes per minute on the
    // ten-key pad (mode 1); 0 for no time.
    static int CalcWpm(int mode, int chars, int ms);
    // The speed times the accuracy, rounded; 0 for no time.
    static int CalcAdjustedWpm(int mode, int chars, int errors, int ms);

private:
    struct PerMode {
        int32_t doneLessons = 0;
        AnalysisBlock lastAnal{};
        int32_t totalPracticeTime = 0;
        CSessionStat lessonStats;
        CSessionStat totalStats;
        std::vector<CSessionStat> sessionStats;
        std::vector<CLessonStat> lessonRecords;
        AnalysisRecord recentAnal{};
        AnalysisRecord totalAnal{};
    };

    // What the last save left in the store: where it went and, per mode, how
    // many leading entries of each list it holds as they stand here. Entries
    // are only ever added at the end, so those need not be set again.
    struct SavedLists {
        const CPrefsStore* store = nullptr;
        int user = 0;
        size_t lessons[2] = {};
        size_t sessions[2] = {};
    };

    const CLessonStat* FindLessonStat(int index, int mode) const;
    void SaveMode(CPrefsStore& store, int user, int mode, bool sameStore) const;
    void LoadMode(const CPrefsStore& store, int user, int mode);

    int32_t m_nDestForFlyingGame = -1;
    int32_t m_nExercises = 0;
    PerMode m_modes[2];
    // Bookkeeping of the saves, not part of the statistics.
    mutable SavedLists m_saved;
};
