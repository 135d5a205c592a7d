// CLessonInfo: the syllabus lesson reader. The user's progress record owns
// one; it loads the lesson definition that is due (tutor/lesson_definition.h),
// adapts it to the user (new keys, shorter generated texts for young users,
// the games frequency setting, the user's level, review messages), fills the
// lesson request from it, and holds the checkpoints of the placement test
// that the typing session steps through. The syllabus report makes
// short-lived readers of its own (CreateForLesson) for the titles.
//
// The document, the user's records and the progress record are reached
// through tutor/tutor_context.h; without a document the current lesson does
// not load.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "tutor/lesson_definition.h"

struct CLessonSnapshot;

class CLessonInfo {
public:
    static constexpr int kCheckpointCount = 10;
    // The list keeps a -1 after its last checkpoint; later marks are removed
    // from the text without one.
    static constexpr int kMaxCheckpoints = kCheckpointCount - 1;
    // Loads between two review lessons of a level-2 user.
    static constexpr int kReviewCountdown = 4;

    // Title and description one space each, the other texts empty, numbers
    // and flags 0, no checkpoints, the review countdown at 4.
    CLessonInfo();

    // Reads definition file n into the reader, its title and a fixed text in
    // the user's language (LanguageLine). False, every field kept, when the
    // file cannot be opened or is cut short (or too large to read).
    bool Load(int n);
    // The first file number of a position in the settings' typing mode.
    static int GetFirstLessonNumber(int position);
    // The file number due now. At level 2, every fifth call gives one of the
    // three review lessons of the mode at random.
    int GetCurrentLessonNumber();
    // Loads the lesson due now and adapts it to the user; false when its file
    // cannot be read (nothing adapted) or there is no document.
    bool LoadCurrentLesson();
    // LoadCurrentLesson, then fills the syllabus request from the fields.
    void FillRequest(CLessonSnapshot& request);
    // A reader that has loaded the first file of a position.
    static std::unique_ptr<CLessonInfo> CreateForLesson(int position);

    TSharedString GetTitle() const { return m_definition.title; }
    TSharedString GetDescription() const { return m_definition.description; }
    TSharedString GetChars() const { return m_definition.characters; }
    // With the content-from-code flag set, contentSource becomes
    // GetContentSource first (otherwise it is left as it is); a copy of the
    // content.
    TSharedString GetContent(int& contentSource);
    // The content source of the content code word, which is then erased (so
    // a second call gives 47); 47 for a word outside the table. TRANSCRIPTION
    // and DICTATION draw from their ranges.
    int GetContentSource();
    // 3 for a fresh start, else the location code's type (3 outside the table).
    int16_t GetLessonType() const;
    // Introduction, drill or proficiency lesson (types 0 to 2).
    bool IsKeyLesson() const { return GetLessonType() < 3; }
    bool UsesProblemKeys() const { return m_definition.problemKeys; }
    bool IsEvaluation() const { return m_definition.evaluation; }
    int GetSyllabusLessonNumber() const { return m_definition.syllabusLessonNumber; }

    // The checkpoint at the checkpoint index; -1 when there is none.
    int GetCheckpoint() const;
    void NextCheckpoint() { ++m_checkpointIndex; }
    void ResetCheckpoints() { m_checkpointIndex = 0; }

    // The progress record's per-mode evaluation item, kept here.
    int GetEvalLesson(int mode) const;
    void SetEvalLesson(int mode, int value);

    // The games frequency rule: frequency 0 turns a "GDW" game into extra
    // practice; frequency 2 turns "GDW2" and "REM2" items into games.
    void ApplyGamesFrequency();
    // Records where the placement text's checkpoint marks (0x1F "~") will be
    // once the marks are gone, at most nine of them, and removes every mark.
    void ExtractCheckpoints();

    const LessonDefinition& GetDefinition() const { return m_definition; }
    int GetReviewCountdown() const { return m_reviewCountdown; }

private:
    LessonDefinition m_definition;
    std::array<int32_t, 2> m_nEvalLesson{};
    int32_t m_checkpointIndex = 0;
    std::array<int32_t, kCheckpointCount> m_checkpoints;
    int32_t m_reviewCountdown = kReviewCountdown;
};
