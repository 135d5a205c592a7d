// The document and the user's progress record as the content and syllabus
// readers see them. The document (CTolvaDoc) implements CTutorDocument and
// installs itself while it exists; the progress record it owns (CUserHistory)
// implements CTutorProgress. The readers reach them only through this narrow
// seam, so they run before the document exists and tests fake it.
#pragma once

class CContentSet;
class CKnownKeys;
class CSettings;
class CUserProfile;

// What the syllabus lesson reader asks of the user's progress record.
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
};

// What the content sets, the known keys and the syllabus lesson reader ask of
// the document.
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
};

// The installed document; null while there is none.
CTutorDocument* GetTutorDocument();
// Installs a document (null: none). The document installs itself when it is
// made and takes itself out before it is destroyed.
void SetTutorDocument(CTutorDocument* document);
