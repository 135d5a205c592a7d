// CLessonRecord: the one description of a lesson that the tutor passes
// around: a syllabus lesson about to be taken, a custom lesson read from a
// lesson file, a speed test, a games-hall lesson, and each past lesson kept
// in the user's list. It holds the limits and goals, the lesson type and the
// content source, sixteen settings, twenty-five lesson flags, the texts and
// the sound files of a dictation. A plain value: copies own everything.
//
// Settings and flags keep the values they were given or read (a lesson file
// may hold any 16-bit value; flag 8 = 3 marks a speed test); the setters that
// take a bool store 1 or 0 and the tests read "not 0".
//
// Past lesson N is kept under the current user's keys with the suffix "[N]":
// "m_nMaxTime[N]" and the other numbers as integers, the texts as strings,
// "m_bSettings[N]", "m_nLessonType[N]", "m_mode[N]", "m_bFlags[N]" and
// "m_eCustLessonSource[N]" as little-endian bytes, "m_dictFilenames.size()[N]"
// and "m_dictFilenames[N][i]"; then "dummyvalue".
//
// Lesson files (".mcq") are written with the version word "TOLVA2000" and
// read in that form and the older "TOLVA1700" and "Tolva1500" (see
// tutor/lesson_file.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/shared_string.h"
#include "tutor/text_generators.h"

class CKnownKeys;
class CPrefsStore;
class CSettings;
class CTutorDocument;
class CUserProfile;
struct CLessonSnapshot;

class CLessonRecord {
public:
    static constexpr int kSettingCount = 16;
    static constexpr int kFlagCount = 25;

    // Flag and setting numbers the tutor tests.
    enum : int {
        kFlagStopOnError = 0,
        kFlagTranscription = 5,
        kFlagDictation = 6,
        kFlagTimed = 19,
        kFlagHistoryReplay = 20,
    };
    enum : int {
        kSettingHideText = 0,
        kSettingTimerShown = 4,
        kSetting6 = 6,
        kSettingBackspaceDisabled = 9,
        kSettingNotKeptInHistory = 15,
    };
    // The content source of a new record (no generated text).
    static constexpr int kNoContentSource = 46;

    CLessonRecord();

    // Copies every field and returns this record.
    CLessonRecord& CopyFrom(const CLessonRecord& other);
    bool operator==(const CLessonRecord& other) const = default;

    // --- Past lessons in the prefs store ---
    // Stores the record as past lesson `index` of the current user; only the
    // closing "dummyvalue" carries `flush`.
    void SaveToPrefs(int index, bool flush) const;
    // Fills the record from past lesson `index`: absent numbers read 0 and
    // absent texts empty; absent byte values leave their fields as they are;
    // the word count and m_bTimeFromLength are not stored. A stored count of
    // dictation files below 0 reads as 0, above 100 (what the two-digit marks
    // can name) as 100; names not stored are empty.
    void LoadFromPrefs(int index);
    void SaveToPrefs(CPrefsStore& store, int user, int index, bool flush) const;
    void LoadFromPrefs(const CPrefsStore& store, int user, int index);

    // --- Lesson files (tutor/lesson_file.cpp) ---
    // Writes the record to the file of a virtual name, replacing it whole: the
    // old file stays as it was when the write fails (false). The record's
    // version word becomes "TOLVA2000" only when the file was written.
    bool WriteFile(const TSharedString& path);
    // Reads a lesson file named by an operating-system path (a relative one
    // from the working folder). False when it cannot be read, is over 16 MiB
    // or holds a negative length (the record untouched), or when its version
    // word is none of the three and acceptOtherVersion is false (the record
    // then holds only that word).
    bool ReadFile(const TSharedString& path, bool acceptOtherVersion);
    // The same on the bytes of a file.
    bool ReadBytes(const void* data, size_t size, bool acceptOtherVersion);
    // The bytes WriteFile writes.
    std::string FileBytes() const;

    // --- Preparation (tutor/lesson_prepare.cpp) ---
    // Prepares the record from a request: the user's mode, spacing, age and
    // level; the text (a non-empty `text` as it is, else GenerateText); its
    // number-pad form for a ten-key request with flag 18; its control codes;
    // the dictation marks when the request has flag 6; then ApplyRequest.
    void Prepare(CLessonSnapshot& request, const TSharedString& text, const CUserProfile& profile,
                 const CSettings& settings);
    // Appends the text of the request's content: the syllabus definition's
    // (its text, or the rule of its content code word) when the request says
    // so, else the rule of the request's mode, kind and the record's content
    // source. Sources without a rule leave the text as it is.
    TextOutcome GenerateText(CLessonSnapshot& request);
    // Limits, goals, flags and the advanced-quiz mark from the request (a
    // goal of 0 becomes the profile's goal in the record's mode), and the
    // sixteen settings from the user's and the request's.
    void ApplyRequest(const CLessonSnapshot& request, const CUserProfile& profile, const CSettings& settings);
    // The number-pad form: one number per line, each ended by a carriage
    // return; a text of spaces only gives "?", an empty text stays empty.
    static TSharedString MakeTenKeyForm(const TSharedString& text);
    // Resolves the line-break and sentence-end codes (0x1F "@", 0x1F "A")
    // and a lead byte that ends the text; m_singleSpace picks one space or
    // two after a sentence.
    void ApplyControlCodes(TSharedString& text) const;
    // Moves the dictation marks (0x1F "{" name "}") out of m_strContent
    // into m_strSpecialCont and m_dictFilenames, unless a replayed past
    // lesson already has its sound files.
    void ExtractDictationMarks();
    // Builds the lesson of a game started from the games hall (lesson type,
    // 1 when started there) through the document's progress record and
    // makes it the current lesson.
    void SetupGameHallLesson(int lessonType, CTutorDocument& document, int gameHallValue);

    // --- Text generators (tutor/text_generators.cpp) ---
    // Each appends to m_strContent from the request (its text length L, its
    // flags and key group) and the current document's user; without a
    // document nothing is made.
    // Shuffled words of a word file: 9019 (500 words), 9022 (hurdle words),
    // 9025, 9063 (pattern words).
    TextOutcome GenerateShuffledWords(const CLessonSnapshot& request, int set);
    // Passages drawn at random from a passage file until L (2 L at level 2).
    TextOutcome AppendRandomPassages(const CLessonSnapshot& request, int set);
    TextOutcome GenerateSentences(const CLessonSnapshot& request);
    TextOutcome GenerateParagraphs(const CLessonSnapshot& request);
    TextOutcome GenerateClassicLiterature(const CLessonSnapshot& request);
    TextOutcome GenerateBasicText(const CLessonSnapshot& request);
    TextOutcome GenerateProficiencyEvaluation(const CLessonSnapshot& request);
    // Transcription 1 to 12 (set 9049 + n); the instructions become the
    // string table's "lesson_transcription" formatted with n.
    TextOutcome GenerateTranscription(const CLessonSnapshot& request, int number);
    // Dictation 1 to 10 (set 9063 + n), separators turned into spaces.
    TextOutcome GenerateDictation(const CLessonSnapshot& request, int number);
    TextOutcome GenerateSingleKnownLetters(const CLessonSnapshot& request);
    TextOutcome GenerateLetterGroups(const CLessonSnapshot& request);
    TextOutcome GenerateTenKeyText(const CLessonSnapshot& request);
    // The same rule with the known keys and the level of a given mode.
    TextOutcome GenerateTenKeyText(const CLessonSnapshot& request, const CKnownKeys& keys, int level);
    // The ten-key rule for the games in ten-key mode.
    TextOutcome GenerateTenKeyGameText(const CLessonSnapshot& request);
    // Introduces the request's new key (flag 11), then letter groups while
    // fewer than 14 keys are known, else common words.
    TextOutcome GenerateKnownKeyDrill(const CLessonSnapshot& request);
    TextOutcome GenerateCommonWordsText(const CLessonSnapshot& request);
    // For the games: empties the content, then common words to more than 900
    // characters, none longer than maxWordLength.
    TextOutcome GenerateKnownKeysText(const CLessonSnapshot& request, int maxWordLength);
    // How many of the word's characters, lower-cased, are in `keys` (each
    // occurrence counts); 0 when one of them is in `excluded`.
    static int CountKeyHits(const TSharedString& word, const TSharedString& keys, const TSharedString& excluded);

    // --- Fields ---
    int GetMaxTime() const { return m_nMaxTime; }
    void SetMaxTime(int seconds) { m_nMaxTime = seconds; }
    int GetMaxErrors() const { return m_nMaxErrors; }
    void SetMaxErrors(int errors) { m_nMaxErrors = errors; }
    int GetSpeedGoal() const { return m_nSpeedGoal; }
    void SetSpeedGoal(int goal) { m_nSpeedGoal = goal; }
    int GetAccuracyGoal() const { return m_nAccuracyGoal; }
    void SetAccuracyGoal(int goal) { m_nAccuracyGoal = goal; }
    int GetWordCount() const { return m_nWordCount; }
    void SetWordCount(int count) { m_nWordCount = count; }
    int GetLessonType() const { return m_nLessonType; }
    void SetLessonType(int type) { m_nLessonType = type; }
    int GetMode() const { return m_mode; }
    int GetCustLessonSource() const { return m_eCustLessonSource; }
    void SetCustLessonSource(int source) { m_eCustLessonSource = source; }
    TSharedString GetTitle() const { return m_strTitle; }
    void SetTitle(TSharedString title) { m_strTitle = title; }
    TSharedString GetDescription() const { return m_strDesc; }
    void SetDescription(TSharedString description) { m_strDesc = description; }
    TSharedString GetContent() const { return m_strContent; }
    void SetContent(TSharedString content) { m_strContent = content; }
    int GetContentLength() const { return m_strContent.Length(); }
    void SetCopyright(TSharedString copyright) { m_copyright = copyright; }
    TSharedString GetTransInstr() const { return m_transInstr; }

    bool IsStopOnError() const { return m_bFlags[kFlagStopOnError] != 0; }
    void SetStopOnError(bool on) { m_bFlags[kFlagStopOnError] = on ? 1 : 0; }
    bool IsTranscription() const { return m_bFlags[kFlagTranscription] != 0; }
    void SetTranscription(bool on) { m_bFlags[kFlagTranscription] = on ? 1 : 0; }
    bool IsDictation() const { return m_bFlags[kFlagDictation] != 0; }
    void SetDictation(bool on) { m_bFlags[kFlagDictation] = on ? 1 : 0; }
    bool IsTimed() const { return m_bFlags[kFlagTimed] != 0; }
    bool IsHistoryReplay() const { return m_bFlags[kFlagHistoryReplay] != 0; }
    void SetHistoryReplay(bool on) { m_bFlags[kFlagHistoryReplay] = on ? 1 : 0; }
    bool IsTimerShown() const { return m_bSettings[kSettingTimerShown] != 0; }
    int GetSetting6() const { return m_bSettings[kSetting6]; }
    bool IsBackspaceDisabled() const { return m_bSettings[kSettingBackspaceDisabled] != 0; }
    void SetBackspaceDisabled(bool on) { m_bSettings[kSettingBackspaceDisabled] = on ? 1 : 0; }
    bool IsNotKeptInHistory() const { return m_bSettings[kSettingNotKeptInHistory] != 0; }
    void SetNotKeptInHistory(bool on) { m_bSettings[kSettingNotKeptInHistory] = on ? 1 : 0; }
    bool IsAdvancedQuiz() const { return m_bAdvancedQuiz; }
    // Setting 0, transcription or dictation: the text lines are not shown.
    bool HasSpecialMode() const;

    // Whether a dictation sound starts at this text position ("d" in the marks).
    bool IsDictationMark(int pos) const;
    // The index of the sound starting at a mark: the two digits after the "d"
    // (as many as the marks hold); -1 when there is no mark at pos, pos is
    // negative or the mark is the last character.
    int GetDictationIndex(int pos) const;
    // The sound file of that index; false (name untouched) outside the list.
    bool GetDictationFile(int index, TSharedString& name) const;

    // --- The fields, in their order ---
    TSharedString m_strVersion;  // "TOLVA1700" new, "TOLVA2000" once written, else as read
    int32_t m_nMaxTime = 0;      // seconds; counted down when not 0
    int32_t m_nMaxErrors = 0;
    int32_t m_nSpeedGoal = 0;     // words (ten-key: keystrokes) per minute
    int32_t m_nAccuracyGoal = 0;  // percent
    int32_t m_nWordCount = 0;     // kept in lesson files only
    int32_t m_nLessonType = 0;
    int32_t m_mode = 0;  // 0 standard keyboard, 1 ten-key pad
    std::array<int32_t, kSettingCount> m_bSettings{};
    std::array<int32_t, kFlagCount> m_bFlags{};
    bool m_bTimeFromLength = false;  // copied, never saved
    TSharedString m_strTitle;
    TSharedString m_strDesc;
    TSharedString m_strContent;
    TSharedString m_strSpecialCont;  // "d" and a two-digit index where a dictation sound starts
    TSharedString m_copyright;
    TSharedString m_transInstr;
    std::vector<TSharedString> m_dictFilenames;
    bool m_singleSpace = false;
    int32_t m_userAge = 0;
    int32_t m_userLevel = 0;
    bool m_bSpeedTestTaken = false;
    bool m_bAdvancedQuiz = false;
    int32_t m_eCustLessonSource = kNoContentSource;
};
