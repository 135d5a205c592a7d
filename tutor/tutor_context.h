// The document and the user's progress record as the content and syllabus
// readers see them. The document (CTolvaDoc) implements CTutorDocument and
// installs itself while it exists; the progress record it owns (CUserHistory)
// implements CTutorProgress. The readers reach them only through this narrow
// seam, so they run before the document exists and tests fake it.
#pragma once

#include <array>
#include <cstdint>

#include "framework/shared_string.h"
#include "tutor/key_tables.h"

class CContentSet;
class CKnownKeys;
class CLessonInfo;
class CLessonRecord;
class CSettings;
class CUserProfile;
class CUserStats;

// What the syllabus lesson reader, the coach and the text generators ask of
// the user's progress record.
class CTutorProgress {
public:
    virtual ~CTutorProgress() = default;

    // The syllabus position of the document's mode (a stored 0 becomes 1
    // outside a fresh start).
    virtual int GetSyllabusPos() = 0;
    // The item of the current syllabus lesson to load.
    virtual int PickLessonItem() = 0;
    // The position held while a review runs; 0 when none runs.
    virtual int GetHoldSyllPos() const = 0;
    // The new keys become the loaded lesson's characters text.
    virtual void SetNewKeysFromLesson() = 0;
    // The last of the new keys becomes a known key.
    virtual void LearnLastNewKey() = 0;

    // What the coach and the text generators read.
    // The mode's proficiency-builder flag.
    virtual bool InProficiencyBuilder(int mode) const = 0;
    // Cleared when an evaluation fails, set again when the next result is
    // recorded; while it is clear the coach's remark reads as for verdict 0.
    virtual bool GetEvaluationFlag() const = 0;
    // The syllabus lesson reader with the lesson loaded last.
    virtual const CLessonInfo& GetLessonInfo() const = 0;

    // What the lesson preparation asks of it.
    // The reader itself: taking a lesson's text out of it uses up its
    // content code word.
    virtual CLessonInfo& GetLessonInfo() = 0;
    // Prepares `record` from a request for a text typed as a lesson or a
    // games-hall game.
    virtual void BuildLessonFromText(CLessonRecord& record, int lessonType, const std::array<int32_t, 25>& flags,
                                     int contentSource, const TSharedString& text, int length, int timeLimit,
                                     int maxErrors, int speedGoal, int accuracyGoal, int customSource) = 0;
    // The current lesson becomes a copy of the record; with fill, it is
    // prepared again from it.
    virtual void SetCurrentLesson(const CLessonRecord& record, bool fill) = 0;
};

// What the content sets, the known keys, the syllabus lesson reader, the
// coach, the text generators and the progress record ask of the document.
class CTutorDocument {
public:
    virtual ~CTutorDocument() = default;

    // The current user's records.
    virtual CUserProfile& GetProfile() = 0;
    virtual CSettings& GetSettings() = 0;
    // The typing mode in use (0 standard keyboard, 1 ten-key pad).
    virtual int GetMode() const = 0;
    virtual void SetLoggedIn(bool loggedIn) = 0;
    virtual void SetLessonOutcome(int outcome) = 0;
    // The one content set and the known keys that every caller shares.
    virtual CContentSet& GetContentSet() = 0;
    virtual CKnownKeys& GetKnownKeys() = 0;
    virtual CTutorProgress& GetProgress() = 0;
    // The key table of the typing mode in use.
    virtual const CKeyTable& GetHandTable() const = 0;
    // The outcome code of the lesson in progress (3 time up, 4 too many
    // errors).
    virtual int GetLessonOutcome() const = 0;
    // The application state's where-from code (0: the syllabus lesson
    // screen).
    virtual int GetWhereFromCode() const = 0;

    // A switch of the typing mode for a while (a ten-key game started from
    // the games hall): the mode in use is kept, unless one is kept already,
    // and the mode switched as SetMode does. Without an implementation the
    // mode stays and the log says so.
    virtual void SetModeKeepingPrevious(int mode);
    // Switches back to the kept mode and forgets it; nothing when no mode
    // is kept.
    virtual void RestorePreviousMode();
    // The current user's statistics, for the displays that read the per-key
    // analyses; null for a document that keeps none.
    virtual CUserStats* GetStatistics();
};

// The installed document; null while there is none.
CTutorDocument* GetTutorDocument();
// Installs a document (null: none). The document installs itself when it is
// made and takes itself out before it is destroyed.
void SetTutorDocument(CTutorDocument* document);
