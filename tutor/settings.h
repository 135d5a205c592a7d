// CSettings: the current user's lesson and sound preferences: typing mode,
// teaching options, layout and font size of the lesson text, the background
// music and sixteen on/off settings that lessons, the lesson window and the
// keyboard display consult. The document owns one; it is loaded at login,
// saved at logout and after each lesson, and reset for a new player. Stored
// under the current user's keys, each the field's name (tutor/prefs_key.h).
//
// The sixteen bit settings (0 off, non-zero on): entries 0, 1, 3, 6, 11 and
// 12 are passed into the lesson settings of the same index; 4 timer shown,
// 5 speed meter shown, 7 one space after a sentence, 8 keyboard guide shown,
// 9 Backspace disabled, 10 end key required, 13 spoken lesson comments,
// 14 built-in music (off: the user's own file); 2 and 15 are unused.
//
// One process-wide table of default bit settings is copied in by
// construction and reset, stored by every save as "m_defaultBitSettings" and
// replaced by every load that finds that key.
#pragma once

#include <cstdint>

#include "framework/shared_string.h"

class CPrefsStore;

class CSettings {
public:
    static constexpr int kBitCount = 16;
    static constexpr const char* kDefaultAmbientFile = "music/05jazz_01.ogg";

    CSettings();
    virtual ~CSettings() = default;

    // The reset values; the speed-test file keeps its value.
    void Reset();
    // Writes the fields for the current user, ending with "dummyvalue" and
    // the flush flag. Returns 0.
    int Save(bool flush);
    // Reads the current user's fields: absent integers read 0, absent texts
    // "", absent bit settings the shared defaults. Returns 0.
    int Load();
    // The same on a given store and user.
    void Save(CPrefsStore& store, int user, bool flush) const;
    void Load(const CPrefsStore& store, int user);

    // The shared default bit settings (process-wide).
    static int32_t* SharedDefaultBits();
    // Puts the shared defaults back to the program's initial table.
    static void RestoreSharedDefaultBits();

    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    void SetFullScreenMode(bool on) { m_bFullScreenMode = on; }
    int GetFontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }
    int GetLessonLayout() const { return m_lessonLayout; }
    void SetLessonLayout(int layout) { m_lessonLayout = layout; }
    int GetGamesFreq() const { return m_GamesFreq; }
    int GetTeachingPace() const { return m_TeachingPace; }
    bool IsSoundOn() const { return m_Sound == 1 || m_Sound == 2; }
    const TSharedString& GetAmbientFile() const { return m_strAmbFile; }
    void SetAmbientFile(const TSharedString& file) { m_strAmbFile = file; }
    const TSharedString& GetExternalMusicFile() const { return m_strExternalMusicFile; }
    void SetExternalMusicFile(const TSharedString& file) { m_strExternalMusicFile = file; }

    bool GetBit0() const { return Bit(0); }
    bool GetBit1() const { return Bit(1); }
    bool GetBit3() const { return Bit(3); }
    bool GetBit6() const { return Bit(6); }
    bool GetBit11() const { return Bit(11); }
    bool GetBit12() const { return Bit(12); }
    bool GetBit13() const { return Bit(13); }
    bool IsTimerShown() const { return Bit(4); }
    void SetTimerShown(bool on) { SetBit(4, on); }
    bool IsSpeedMeterShown() const { return Bit(5); }
    void SetSpeedMeterShown(bool on) { SetBit(5, on); }
    bool IsOneSpaceAfterSentence() const { return Bit(7); }
    void SetOneSpaceAfterSentence(bool on) { SetBit(7, on); }
    bool IsKeyboardGuideShown() const { return Bit(8); }
    void SetKeyboardGuideShown(bool on) { SetBit(8, on); }
    bool IsBackspaceDisabled() const { return Bit(9); }
    void SetBackspaceDisabled(bool on) { SetBit(9, on); }
    bool IsEndKeyRequired() const { return Bit(10); }
    void SetEndKeyRequired(bool on) { SetBit(10, on); }
    bool IsBuiltInMusic() const { return Bit(14); }
    void SetBuiltInMusic(bool on) { SetBit(14, on); }

    // The raw entry (what is stored).
    int32_t GetBitSetting(int index) const { return index >= 0 && index < kBitCount ? m_BitSettings[index] : 0; }

private:
    bool Bit(int index) const { return m_BitSettings[index] != 0; }
    void SetBit(int index, bool on) { m_BitSettings[index] = on ? 1 : 0; }

    TSharedString m_strSpeedTestFile;
    int32_t m_nWeeklyHours = 1;
    int32_t m_nGoalSpeed = 1;
    bool m_bFullScreenMode = true;
    int32_t m_Mode = 0;
    int32_t m_PastLessonsFreq = 1;
    int32_t m_GamesFreq = 1;
    int32_t m_TeachingPace = 0;
    int32_t m_Sound = 1;
    int32_t m_lessonLayout = 0;
    int32_t m_fontSize = 1;
    TSharedString m_strAmbFile;
    TSharedString m_strExternalMusicFile;
    int32_t m_nLessonLimit = 0;
    int32_t m_BitSettings[kBitCount] = {};
};
