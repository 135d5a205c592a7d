// CUserHistory: the current user's progress through the syllabus, per typing
// mode: the syllabus position, the item within the current syllabus lesson,
// the repetition counts, and the review (remedial), proficiency-builder and
// needs-more-practice states. It owns the current lesson record that the
// lesson screen and the games type, the syllabus lesson reader, and the two
// lesson requests lessons are prepared from: one for syllabus lessons, one
// for lessons built from a text or made current. After each syllabus lesson
// it records the result, which moves the user on, holds them back or sends
// them to review. The document owns one and answers for it through
// tutor/tutor_context.h.
//
// The typing mode of every operation is the document's current mode.
//
// Stored under the current user's keys: "m_nGameCnt", then for mode 0 and
// then mode 1 "m_nPractContent[m]", "m_nSyllabusPos[m]",
// "m_nCurrentLesNum[m]", "m_nTotalReps[m]", "m_nCurrentEvalReps[m]",
// "m_bRemedial[m]", "m_nHoldSyllPos[m]", "m_bProficiencyBuilder[m]",
// "m_bNeedsMorePractice[m]", "m_nEvalLesson[m]", then "dummyvalue" with the
// caller's flush flag. Absent keys load as 0.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/shared_string.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/tutor_context.h"

class CLessonInfo;
class CLessonRecord;
class CPrefsStore;
class CSettings;
class CUserProfile;
class CUserStats;

// How a lesson record is prepared from a request: the text given (empty: the
// syllabus definition's or a generated one), the user's profile and
// settings. By default CLessonRecord::Prepare; tests install their own.
using LessonPreparer = std::function<void(CLessonRecord& record, CLessonSnapshot& request, const TSharedString& text,
                                          CUserProfile& profile, CSettings& settings)>;
// Installs a preparer; an empty function puts CLessonRecord::Prepare back.
void SetLessonPreparer(LessonPreparer preparer);

class CUserHistory final : public CTutorProgress {
public:
    // Empty texts, both requests cleared, a new lesson record and reader.
    CUserHistory();
    ~CUserHistory() override;
    CUserHistory(const CUserHistory&) = delete;
    CUserHistory& operator=(const CUserHistory&) = delete;

    // Binds the user's records (not owned) and loads the current syllabus
    // lesson; with reset the progress of both modes starts over (the
    // practice content stays).
    void Init(CSettings* settings, CUserProfile* profile, CUserStats* statistics, bool reset);
    // The stored fields of the current user of the application prefs.
    void Load();
    void Save(bool flush);
    void Load(const CPrefsStore& store, int user);
    void Save(CPrefsStore& store, int user, bool flush) const;

    // --- Position and lessons ---
    CLessonRecord& GetCurrentLesson() { return *m_pCurrentLesson; }
    // A stored 0 becomes 1 (and is kept) unless the profile is at a fresh
    // start.
    int GetSyllabusPos() override;
    // The position, item 0.
    void SetSyllabusPos(short pos);
    int GetHoldSyllPos() const override;
    // A review has just begun: remedial, at item 0.
    bool NeedsProblemKeyPractice() const;
    // The syllabus request of the lesson due now, with the coach's keys, in
    // its normal form; on the lesson screen the record takes its title.
    void PrepareNextLesson();
    // The next item (not for a replay from the history).
    void AdvanceLesson();
    // One item back; from item 0, the evaluation item of the position before.
    void StepBack();
    // Prepares the current lesson from the syllabus request.
    void PrepareCurrentLesson();
    // The current lesson becomes a copy of the record; with fill, it is
    // prepared from a request made from the record, with the record's text.
    void SetCurrentLesson(const CLessonRecord& record, bool fill) override;
    // Prepares `record` from a request for a text typed as a lesson or a
    // games-hall game (timed, timer, speed meter and keyboard guide on).
    void BuildLessonFromText(CLessonRecord& record, int lessonType, const std::array<int32_t, 25>& flags,
                             int contentSource, const TSharedString& text, int length, int timeLimit, int maxErrors,
                             int speedGoal, int accuracyGoal, int customSource) override;
    // Records a syllabus result (accuracy percent, speed); true when the
    // user moved on.
    bool RecordResult(int accuracy, int speed);
    // The placement assessment's level 0 to 7: position, one key, the goal
    // speed's minimum and the profile's level.
    void SetPlacementLevel(int level);
    // The item the reader loads: at level 2 past item 0 a random one (a game
    // item when ShouldPlayGame), else the current item.
    int PickLessonItem() override;
    // By the games frequency: never (0), one in four (1), one in two.
    bool ShouldPlayGame();
    // At logout: a syllabus request of type 0 to 2 starts its lesson over.
    void ResetItemForSyllabusTypes();
    void LearnLastNewKey() override;
    void SetNewKeysFromLesson() override;

    // --- Requests ---
    // Mode, goals and the coach's problem keys.
    void FillCoachRequest(CLessonSnapshot& request);
    // Settings and flags by the lesson type and the user's level.
    void NormaliseRequest(CLessonSnapshot& request);
    const CLessonSnapshot& GetRequest() const { return m_request; }
    const CLessonSnapshot& GetCustomRequest() const { return m_customRequest; }

    // --- The progress logic's steps ---
    // A quiz, the course's last one included, is passed with an accuracy
    // above this, in whole percent as the results show it (rounded): the
    // final quiz's certificate asks the same, and its description says so.
    static constexpr int kQuizAccuracy = 60;
    static bool PassesQuizAccuracy(int accuracyPercent) { return accuracyPercent > kQuizAccuracy; }
    bool PassesEvaluation(int accuracy, int speed);
    void StartProficiencyBuilder();
    void StartRemedial(int pos);
    void EndRemedial();

    // --- What the coach, the end of a lesson and the reports read ---
    bool InProficiencyBuilder(int mode) const override;
    // Sets or clears the mode's proficiency-builder flag (a syllabus lesson
    // started over after a game leaves the builder).
    void SetProficiencyBuilder(int mode, bool on);
    bool GetEvaluationFlag() const override { return m_bEvaluationPassed; }
    const CLessonInfo& GetLessonInfo() const override { return *m_pLessonInfo; }
    CLessonInfo& GetLessonInfo() override { return *m_pLessonInfo; }
    const TSharedString& GetNewKeys() const { return m_strNewKeys; }
    bool IsRemedial(int mode) const;
    bool NeedsMorePractice(int mode) const;
    int GetCurrentLessonNumber(int mode) const;
    int GetPractContent(int mode) const;
    int GetTotalReps(int mode) const;
    int GetEvalReps(int mode) const;
    int GetGameCount() const { return m_nGameCnt; }
    bool IsJustIntermediate() const { return m_bJustIntermediate; }
    bool IsJustMasteredAll() const { return m_bJustMasteredAll; }
    void ClearJustFlags()
    {
        m_bJustIntermediate = false;
        m_bJustMasteredAll = false;
    }

private:
    int Mode() const;
    static size_t Index(int mode);
    // The current item of the document's mode.
    int16_t& CurrentLesNum() { return m_nCurrentLesNum[Index(Mode())]; }
    // Prepares a record from a request with the profile and the settings.
    void Prepare(CLessonRecord& record, CLessonSnapshot& request, const TSharedString& text);

    std::unique_ptr<CLessonInfo> m_pLessonInfo;
    bool m_bEvaluationPassed = true;
    CUserProfile* m_pProfile = nullptr;
    CSettings* m_pSettings = nullptr;
    CUserStats* m_pStats = nullptr;
    TSharedString m_strNewKeys;
    CLessonSnapshot m_request;
    CLessonSnapshot m_customRequest;
    std::unique_ptr<CLessonRecord> m_pCurrentLesson;
    bool m_bJustIntermediate = false;
    bool m_bJustMasteredAll = false;
    std::array<bool, 2> m_bProficiencyBuilder{};
    std::array<bool, 2> m_bNeedsMorePractice{};
    std::array<bool, 2> m_bRemedial{};
    std::array<int32_t, 2> m_nHoldSyllPos{};
    std::array<int16_t, 2> m_nPractContent{};
    std::array<int16_t, 2> m_nSyllabusPos{};
    std::array<int16_t, 2> m_nCurrentLesNum{};
    std::array<int16_t, 2> m_nTotalReps{};
    std::array<int16_t, 2> m_nCurrentEvalReps{};
    int16_t m_nGameCnt = 0;
};
