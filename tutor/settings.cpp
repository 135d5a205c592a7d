/*
 * Moves a user's preferences between memory and the prefs store, one key per field. A process-wide
 * table of default bits seeds each new object and each Reset. Save writes that table into every
 * user's record, and Load replaces it from the store before copying it under the user's own bits.
 * So a load changes what later constructions and resets start from.
 */
#include "tutor/settings.h"

#include <algorithm>

#include "tutor/app_prefs.h"
#include "tutor/prefs_key.h"
#include "tutor/prefs_store.h"

namespace {

// Never written, so RestoreSharedDefaultBits can put the shared table back after loads have
// changed it.
constexpr int32_t kInitialDefaultBits[CSettings::kBitCount] = {0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0};

int32_t g_defaultBits[CSettings::kBitCount] = {0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0};

}  // namespace

int32_t* CSettings::SharedDefaultBits()
{
    return g_defaultBits;
}

void CSettings::RestoreSharedDefaultBits()
{
    std::copy(std::begin(kInitialDefaultBits), std::end(kInitialDefaultBits), g_defaultBits);
}

// Fields keep their in-class values (sound 1, font size 1), not Reset's (sound 2, font size 0);
// the bits copy whatever the shared table holds at this moment.
CSettings::CSettings() : m_strAmbFile(kDefaultAmbientFile)
{
    std::copy(std::begin(g_defaultBits), std::end(g_defaultBits), m_BitSettings);
}

void CSettings::Reset()
{
    m_nWeeklyHours = 1;
    m_nGoalSpeed = 1;
    m_bFullScreenMode = true;
    m_Mode = 0;
    m_PastLessonsFreq = 1;
    m_GamesFreq = 1;
    m_TeachingPace = 0;
    // A reset happens while the application runs, which puts sound mode 2.
    m_Sound = 2;
    m_lessonLayout = 0;
    m_fontSize = 0;
    m_strAmbFile = "";
    m_strExternalMusicFile = "";
    m_nLessonLimit = 0;
    std::copy(std::begin(g_defaultBits), std::end(g_defaultBits), m_BitSettings);
    // Entries 12 and 13 are set on whatever the shared defaults say; the other fourteen follow
    // them.
    m_BitSettings[12] = 1;
    m_BitSettings[13] = 1;
}

int CSettings::Save(bool flush)
{
    CAppPrefs* prefs = CAppPrefs::GetInstance();
    // The store and user come from the application prefs; the result is 0 in every case.
    Save(prefs->GetStore(), prefs->GetCurrentUserIndex(), flush);
    return 0;
}

int CSettings::Load()
{
    CAppPrefs* prefs = CAppPrefs::GetInstance();
    Load(prefs->GetStore(), prefs->GetCurrentUserIndex());
    return 0;
}

void CSettings::Save(CPrefsStore& store, int user, bool flush) const
{
    store.SetInt("m_nWeeklyHours", m_nWeeklyHours, user, false);
    store.SetInt("m_nGoalSpeed", m_nGoalSpeed, user, false);
    store.SetInt("m_bFullScreenMode", m_bFullScreenMode ? 1 : 0, user, false);
    store.SetInt("m_Mode", m_Mode, user, false);
    store.SetInt("m_PastLessonsFreq", m_PastLessonsFreq, user, false);
    store.SetInt("m_GamesFreq", m_GamesFreq, user, false);
    store.SetInt("m_TeachingPace", m_TeachingPace, user, false);
    store.SetInt("m_Sound", m_Sound, user, false);
    store.SetInt("m_lessonLayout", m_lessonLayout, user, false);
    store.SetInt("m_fontSize", m_fontSize, user, false);
    store.SetInt("m_nLessonLimit", m_nLessonLimit, user, false);
    store.SetString("m_strSpeedTestFile", m_strSpeedTestFile, user, false);
    store.SetString("m_strAmbFile", m_strAmbFile, user, false);
    store.SetString("m_strExternalMusicFile", m_strExternalMusicFile, user, false);
    StoreInt32Block(store, "m_BitSettings", m_BitSettings, kBitCount, user);
    // Written under every user, so the next user to load brings back the table as it was at this
    // save.
    StoreInt32Block(store, "m_defaultBitSettings", g_defaultBits, kBitCount, user);
    CommitRecord(store, user, flush);
}

void CSettings::Load(const CPrefsStore& store, int user)
{
    // Absent integers read 0, not the reset values: a user with no record gets sound 0, so
    // IsSoundOn is false, and full screen off.
    m_nWeeklyHours = store.GetInt("m_nWeeklyHours", 0, user);
    m_nGoalSpeed = store.GetInt("m_nGoalSpeed", 0, user);
    m_bFullScreenMode = store.GetInt("m_bFullScreenMode", 0, user) != 0;
    m_Mode = store.GetInt("m_Mode", 0, user);
    m_PastLessonsFreq = store.GetInt("m_PastLessonsFreq", 0, user);
    m_GamesFreq = store.GetInt("m_GamesFreq", 0, user);
    m_TeachingPace = store.GetInt("m_TeachingPace", 0, user);
    m_Sound = store.GetInt("m_Sound", 0, user);
    m_lessonLayout = store.GetInt("m_lessonLayout", 0, user);
    m_fontSize = store.GetInt("m_fontSize", 0, user);
    m_nLessonLimit = store.GetInt("m_nLessonLimit", 0, user);
    m_strSpeedTestFile = store.GetString("m_strSpeedTestFile", "", user);
    m_strAmbFile = store.GetString("m_strAmbFile", "", user);
    m_strExternalMusicFile = store.GetString("m_strExternalMusicFile", "", user);

    // The user's defaults first, so that a user without bit settings of
    // their own starts from them. Starting from the defaults (rather than
    // from what the previous user left) also means a short stored block
    // takes the rest of its entries from them.
    LoadInt32Block(store, "m_defaultBitSettings", g_defaultBits, kBitCount, user);
    std::copy(std::begin(g_defaultBits), std::end(g_defaultBits), m_BitSettings);
    LoadInt32Block(store, "m_BitSettings", m_BitSettings, kBitCount, user);
}
