/*
 * Keeps typing statistics for two modes in m_modes, adds lesson results to them, derives speed and
 * accuracy figures, and moves everything to and from a CPrefsStore under one user's keys.
 * AddSession feeds practice time, a session list from which the totals are recomputed, and report
 * records; the readers and static formulas derive their figures from these. Save writes both modes
 * and then records in m_saved where it wrote and how long each list was, so a later save to the
 * same store and user sets only newer entries. Load and Reset clear that record so the next save
 * writes every entry, and Load takes list lengths from CheckedListLength so a stored length beyond
 * what the store holds cannot size the lists.
 */
#include "tutor/user_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/log.h"
#include "tutor/app_prefs.h"
#include "tutor/date_source.h"
#include "tutor/prefs_key.h"
#include "tutor/prefs_store.h"
#include "tutor/typing_mode.h"

namespace {

// Clamps a 64-bit intermediate to the int32 range, so sums saturate instead of wrapping; for
// example a total of 2147483000 plus 1000 ms gives 2147483647.
int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Cuts toward zero; values beyond the 32-bit range give its ends, NaN 0.
int32_t TruncateToInt32(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // The bounds are compared as doubles before the cast, because casting a double outside the
    // int32 range is undefined behaviour.
    if (value >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// Writes the three counts as one block in the order errors, time, characters, which is the order
// LoadSession reads them back in.
void StoreSession(CPrefsStore& store, const TSharedString& key, const CSessionStat& stat, int user)
{
    const int32_t values[3] = {stat.nErrors, stat.amtTime, stat.nChars};
    StoreInt32Block(store, key, values, 3, user);
}

// A block that is absent (or too long to be one) reads as zero; a short one
// fills what it covers.
CSessionStat LoadSession(const CPrefsStore& store, const TSharedString& key, int user)
{
    int32_t values[3] = {};
    LoadInt32Block(store, key, values, 3, user);
    return CSessionStat{values[0], values[1], values[2]};
}

// Asks for the key's data with no buffer and a size of 0, and treats a non-negative result as the
// key being present.
bool HasKey(const CPrefsStore& store, const TSharedString& key, int user)
{
    return store.GetData(key, nullptr, 0, user) >= 0;
}

// The stored length of a list, checked against what the store holds before
// anything is made for its entries: every entry has at least one value, so a
// length above the user's number of values cannot be the writer's. Such a list
// ends before its first missing entry.
template <class EntryKey>
int CheckedListLength(const CPrefsStore& store, int user, const CPrefsKey& sizeKey, EntryKey entryKey)
{
    const int stored = store.GetInt(sizeKey, 0, user);
    // An absent, zero or negative stored length gives an empty list.
    if (stored <= 0) {
        return 0;
    }
    const int values = store.GetValueCount(user);
    if (stored <= values) {
        return stored;
    }
    // Example: a stored length of 1000000 with 40 values probes indices 0 to 39 and stops at the
    // first missing key; if entries 0 to 2 exist the list is read as 3 entries.
    int present = 0;
    while (present < values && HasKey(store, entryKey(present), user)) {
        ++present;
    }
    LogPrintf("CUserStats: %s is %d, more than the %d values of user %d; %d entries read", sizeKey.Text().c_str(),
              stored, values, user, present);
    return present;
}

// The key of one lesson record; callers append the field name with Field, since each field is
// stored under its own key.
CPrefsKey LessonEntryKey(int mode, int index)
{
    CPrefsKey key("m_allLessonStats");
    key.Index(mode).Index(index);
    return key;
}

// The entries from which a list is set: those the last save to this store
// left there are skipped, as far as the store's own length of the list still
// covers them (a store that lost or shortened the list gets them again).
size_t FirstUnsaved(const CPrefsStore& store, int user, const TSharedString& sizeKey, bool sameStore, size_t saved)
{
    // A save to another store or user has to write every entry.
    if (!sameStore) {
        return 0;
    }
    const int stored = store.GetInt(sizeKey, 0, user);
    // Example: with 10 entries saved before, a store that now says 7 gets entries from 7 on again,
    // and one that says 12 gets them from 10 on.
    return stored <= 0 ? 0 : std::min(saved, static_cast<size_t>(stored));
}

CPrefsKey SessionEntryKey(int mode, int index)
{
    CPrefsKey key("m_ARRSessionStats");
    key.Index(mode).Index(index);
    return key;
}

}  // namespace

CUserStats::CUserStats()
{
    Reset();
}

CUserStats::~CUserStats() = default;

void CUserStats::Reset()
{
    m_nExercises = 0;
    for (PerMode& mode : m_modes) {
        mode.doneLessons = 0;
        mode.totalPracticeTime = 0;
        mode.lastAnal.fill(0);
        mode.lessonStats = CSessionStat();
        mode.totalStats = CSessionStat();
        mode.recentAnal.fill(0);
        mode.totalAnal.fill(0);
        // Each list starts with one zero-valued entry rather than empty, so GetLastLessonStatIndex
        // returns 0 after a reset.
        mode.sessionStats.assign(1, CSessionStat());
        mode.lessonRecords.assign(1, CLessonStat());
    }
    m_nDestForFlyingGame = -1;
    // Forgets the last save, so the next Save writes every list entry.
    m_saved = SavedLists();
}

// ---------------------------------------------------------------------------
// Storage

void CUserStats::Save(bool flush)
{
    CAppPrefs* prefs = CAppPrefs::GetInstance();
    // These overloads use the app-wide store and its current user index.
    Save(prefs->GetStore(), prefs->GetCurrentUserIndex(), flush);
}

void CUserStats::Load()
{
    CAppPrefs* prefs = CAppPrefs::GetInstance();
    Load(prefs->GetStore(), prefs->GetCurrentUserIndex());
}

void CUserStats::Save(CPrefsStore& store, int user, bool flush) const
{
    // Skipping entries is allowed only for the very store object and user index of the last save.
    const bool sameStore = m_saved.store == &store && m_saved.user == user;
    store.SetInt("m_nDestForFlyingGame", m_nDestForFlyingGame, user, false);
    SaveMode(store, user, 0, sameStore);
    SaveMode(store, user, 1, sameStore);
    // The flush flag is passed only to CommitRecord, after every other key was set without
    // flushing.
    CommitRecord(store, user, flush);
    // m_saved is mutable, so this const save can record where it wrote; SaveMode has already read
    // the previous counts, which are replaced only here.
    m_saved.store = &store;
    m_saved.user = user;
    for (int mode = 0; mode < 2; ++mode) {
        m_saved.lessons[mode] = m_modes[mode].lessonRecords.size();
        m_saved.sessions[mode] = m_modes[mode].sessionStats.size();
    }
}

void CUserStats::SaveMode(CPrefsStore& store, int user, int mode, bool sameStore) const
{
    const PerMode& data = m_modes[mode];
    store.SetInt(CPrefsKey("m_doneLessons").Index(mode), data.doneLessons, user, false);
    store.SetInt(CPrefsKey("m_TotalPracticeTimeStats").Index(mode), data.totalPracticeTime, user, false);

    const CPrefsKey lessonsSize = CPrefsKey("m_allLessonStats").Index(mode).Size();
    // The store's old length must be read before the new length is written on the next line, or
    // FirstUnsaved would compare against the new size.
    const size_t firstLesson = FirstUnsaved(store, user, lessonsSize, sameStore, m_saved.lessons[mode]);
    store.SetInt(lessonsSize, static_cast<int>(data.lessonRecords.size()), user, false);
    for (size_t i = firstLesson; i < data.lessonRecords.size(); ++i) {
        const CLessonStat& stat = data.lessonRecords[i];
        const CPrefsKey entry = LessonEntryKey(mode, static_cast<int>(i));
        store.SetInt(CPrefsKey(entry).Field("nErrors"), stat.nErrors, user, false);
        store.SetInt(CPrefsKey(entry).Field("amtTime"), stat.amtTime, user, false);
        store.SetInt(CPrefsKey(entry).Field("eType"), stat.eType, user, false);
        store.SetInt(CPrefsKey(entry).Field("nKeystrokes"), stat.nKeystrokes, user, false);
        store.SetInt(CPrefsKey(entry).Field("nWpm"), stat.nWpm, user, false);
        store.SetInt(CPrefsKey(entry).Field("nAwpm"), stat.nAwpm, user, false);
        store.SetInt(CPrefsKey(entry).Field("nGoal"), stat.nGoal, user, false);
        store.SetInt(CPrefsKey(entry).Field("nBestAwpm"), stat.nBestAwpm, user, false);
        store.SetInt(CPrefsKey(entry).Field("nBestAccuracy"), stat.nBestAccuracy, user, false);
        store.SetString(CPrefsKey(entry).Field("nDate"), stat.nDate, user, false);
        store.SetString(CPrefsKey(entry).Field("strChars"), stat.strChars, user, false);
        store.SetString(CPrefsKey(entry).Field("strTitle"), stat.strTitle, user, false);
    }

    const CPrefsKey sessionsSize = CPrefsKey("m_ARRSessionStats").Index(mode).Size();
    const size_t firstSession = FirstUnsaved(store, user, sessionsSize, sameStore, m_saved.sessions[mode]);
    store.SetInt(sessionsSize, static_cast<int>(data.sessionStats.size()), user, false);
    for (size_t i = firstSession; i < data.sessionStats.size(); ++i) {
        StoreSession(store, SessionEntryKey(mode, static_cast<int>(i)), data.sessionStats[i], user);
    }

    store.SetInt(CPrefsKey("m_doneLessons").Index(mode), data.doneLessons, user, false);
    StoreSession(store, CPrefsKey("m_lessonStats").Index(mode), data.lessonStats, user);
    StoreSession(store, CPrefsKey("m_totalStats").Index(mode), data.totalStats, user);
    // Of the three analyses only totalAnal is stored; lastAnal and recentAnal exist only for the
    // run.
    StoreInt32Block(store, CPrefsKey("m_totalAnal").Index(mode), data.totalAnal.data(), kAnalysisRecordCount, user);
}

void CUserStats::Load(const CPrefsStore& store, int user)
{
    // What this run merged belongs to the user it was merged for.
    m_nExercises = 0;
    // What the store holds is read, not known to be what a save would write:
    // the next save sets every entry.
    m_saved = SavedLists();
    // An absent key reads as 0, not the -1 that Reset sets.
    m_nDestForFlyingGame = store.GetInt("m_nDestForFlyingGame", 0, user);
    LoadMode(store, user, 0);
    LoadMode(store, user, 1);
}

void CUserStats::LoadMode(const CPrefsStore& store, int user, int mode)
{
    PerMode& data = m_modes[mode];
    data.doneLessons = store.GetInt(CPrefsKey("m_doneLessons").Index(mode), 0, user);
    data.totalPracticeTime = store.GetInt(CPrefsKey("m_TotalPracticeTimeStats").Index(mode), 0, user);

    // Presence of an entry is probed through its nErrors field, because lesson records are stored
    // as separate field keys rather than one block.
    const int lessons = CheckedListLength(store, user, CPrefsKey("m_allLessonStats").Index(mode).Size(), [mode](int i) {
        return CPrefsKey(LessonEntryKey(mode, i)).Field("nErrors");
    });
    // assign discards the previous user's records before the stored entries are read into default
    // ones.
    data.lessonRecords.assign(static_cast<size_t>(lessons), CLessonStat());
    for (int i = 0; i < lessons; ++i) {
        CLessonStat& stat = data.lessonRecords[static_cast<size_t>(i)];
        const CPrefsKey entry = LessonEntryKey(mode, i);
        stat.nErrors = store.GetInt(CPrefsKey(entry).Field("nErrors"), 0, user);
        stat.amtTime = store.GetInt(CPrefsKey(entry).Field("amtTime"), 0, user);
        stat.eType = store.GetInt(CPrefsKey(entry).Field("eType"), 0, user);
        stat.nKeystrokes = store.GetInt(CPrefsKey(entry).Field("nKeystrokes"), 0, user);
        stat.nWpm = store.GetInt(CPrefsKey(entry).Field("nWpm"), 0, user);
        stat.nAwpm = store.GetInt(CPrefsKey(entry).Field("nAwpm"), 0, user);
        stat.nGoal = store.GetInt(CPrefsKey(entry).Field("nGoal"), 0, user);
        stat.nBestAwpm = store.GetInt(CPrefsKey(entry).Field("nBestAwpm"), 0, user);
        stat.nBestAccuracy = store.GetInt(CPrefsKey(entry).Field("nBestAccuracy"), 0, user);
        stat.nDate = store.GetString(CPrefsKey(entry).Field("nDate"), "", user);
        stat.strChars = store.GetString(CPrefsKey(entry).Field("strChars"), "", user);
        stat.strTitle = store.GetString(CPrefsKey(entry).Field("strTitle"), "", user);
    }

    const int sessions = CheckedListLength(store, user, CPrefsKey("m_ARRSessionStats").Index(mode).Size(),
                                           [mode](int i) { return SessionEntryKey(mode, i); });
    // Entries beyond the new length are dropped and each kept one is overwritten by the loop.
    data.sessionStats.resize(static_cast<size_t>(sessions));
    for (int i = 0; i < sessions; ++i) {
        data.sessionStats[static_cast<size_t>(i)] = LoadSession(store, SessionEntryKey(mode, i), user);
    }

    // Blocks the user does not have read as zero: nothing is carried over
    // from the user loaded before.
    data.lessonStats = LoadSession(store, CPrefsKey("m_lessonStats").Index(mode), user);
    data.totalStats = LoadSession(store, CPrefsKey("m_totalStats").Index(mode), user);
    // Zeroing first leaves zeros wherever an absent or short stored block does not reach.
    data.totalAnal.fill(0);
    LoadInt32Block(store, CPrefsKey("m_totalAnal").Index(mode), data.totalAnal.data(), kAnalysisRecordCount, user);
    // These two are never stored, so they start at zero for the loaded user.
    data.lastAnal.fill(0);
    data.recentAnal.fill(0);
}

// ---------------------------------------------------------------------------
// Adding results

void CUserStats::AddPracticeTime(int mode, int ms)
{
    int32_t& total = m_modes[ModeIndex(mode)].totalPracticeTime;
    // Adds in 64 bits and clamps, so a negative ms subtracts and the total saturates at the int32
    // ends.
    total = ClampToInt32(static_cast<int64_t>(total) + ms);
}

void CUserStats::AddSession(int mode, int errors, int ms, int chars, int kind, const TSharedString& title,
                            const TSharedString& charsText, int goal)
{
    PerMode& data = m_modes[ModeIndex(mode)];
    AddPracticeTime(mode, ms);

    // A speed test still adds practice time above but leaves lessonStats, the session list and the
    // totals unchanged.
    if (kind != kKindSpeedTest) {
        data.lessonStats = CSessionStat{errors, ms, chars};
        data.sessionStats.push_back(data.lessonStats);
        // The totals are recomputed over the whole session list in 64 bits rather than
        // incremented; sessions of 60000 and 90000 ms give amtTime 150000, and the zero entry
        // Reset leaves adds nothing.
        int64_t sums[3] = {};
        for (const CSessionStat& stat : data.sessionStats) {
            sums[0] += stat.nErrors;
            sums[1] += stat.amtTime;
            sums[2] += stat.nChars;
        }
        data.totalStats = CSessionStat{ClampToInt32(sums[0]), ClampToInt32(sums[1]), ClampToInt32(sums[2])};
    }

    // Every kind from 1 up gets a report record, speed tests included; kind 0 and negative kinds
    // get none.
    if (kind > 0) {
        const CLocalDate today = GetLocalDate();
        CLessonStat stat;
        stat.nErrors = errors;
        stat.amtTime = ms;
        stat.nKeystrokes = chars;
        // Local month and day are zero-padded to at least two digits, the year is printed as is.
        stat.nDate = TSharedString::Format("%.2i/%.2i/%i", today.month, today.day, today.year);
        stat.eType = kind;
        stat.nWpm = CalcWpm(mode, chars, ms);
        stat.nAwpm = CalcAdjustedWpm(mode, chars, errors, ms);
        stat.nGoal = goal;
        // The best values start as this lesson's own, with negative ones raised to 0.
        stat.nBestAwpm = std::max(0, stat.nAwpm);
        stat.nBestAccuracy = std::max(0, CalcAccuracyPercent(chars, errors));
        stat.strChars = charsText;
        stat.strTitle = title;
        data.lessonRecords.push_back(stat);
    }
}

// ---------------------------------------------------------------------------
// Analysis storage

void CUserStats::CopyLastAnalysis(int mode, int32_t* block) const
{
    const AnalysisBlock& source = m_modes[ModeIndex(mode)].lastAnal;
    // Copies kAnalysisBlockCount values, so the caller's buffer must hold that many;
    // SetLastAnalysis reads the same count.
    std::copy(source.begin(), source.end(), block);
}

void CUserStats::SetLastAnalysis(int mode, const int32_t* block)
{
    std::copy(block, block + kAnalysisBlockCount, m_modes[ModeIndex(mode)].lastAnal.begin());
}

void CUserStats::CopyRecentAnalysis(int mode, int32_t* record) const
{
    const AnalysisRecord& source = m_modes[ModeIndex(mode)].recentAnal;
    // The recent and total analyses copy kAnalysisRecordCount values each way, the size of the
    // stored record.
    std::copy(source.begin(), source.end(), record);
}

void CUserStats::SetRecentAnalysis(int mode, const int32_t* record)
{
    std::copy(record, record + kAnalysisRecordCount, m_modes[ModeIndex(mode)].recentAnal.begin());
}

void CUserStats::CopyTotalAnalysis(int mode, int32_t* record) const
{
    const AnalysisRecord& source = m_modes[ModeIndex(mode)].totalAnal;
    std::copy(source.begin(), source.end(), record);
}

void CUserStats::SetTotalAnalysis(int mode, const int32_t* record)
{
    std::copy(record, record + kAnalysisRecordCount, m_modes[ModeIndex(mode)].totalAnal.begin());
}

int CUserStats::GetDoneLessons(int mode) const
{
    return m_modes[ModeIndex(mode)].doneLessons;
}

void CUserStats::AddDoneLessons(int mode, int n)
{
    int32_t& done = m_modes[ModeIndex(mode)].doneLessons;
    // Clamped in 64 bits like the practice time; a negative n subtracts.
    done = ClampToInt32(static_cast<int64_t>(done) + n);
}

int CUserStats::MergeAverages(int32_t* out, int32_t* old, int oldWeight, const int32_t* newer, int newWeight, int count)
{
    // Compared in 64 bits because negating INT_MIN as an int overflows; this check comes before
    // the count check, so cancelling weights return 0 even for no counters.
    if (static_cast<int64_t>(newWeight) == -static_cast<int64_t>(oldWeight)) {
        return 0;
    }
    if (count <= 0) {
        return -1;
    }
    // target may be old itself: each element reads old[i] and newer[i] before writing target[i],
    // so writing in place does not disturb later elements.
    int32_t* target = out != nullptr ? out : old;
    // The weighted sums need more than 64 bits at the extremes of two 32-bit
    // weights and values.
    const __int128 totalWeight = static_cast<__int128>(oldWeight) + newWeight;
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t a = old[i];
        const int32_t b = newer[i];
        int32_t merged;
        // A zero weight takes the other array's value as it stands, zero included.
        if (oldWeight == 0) {
            merged = b;
        } else if (newWeight == 0) {
            merged = a;
        } else if (a != 0 && b != 0) {
            const __int128 weighted = static_cast<__int128>(oldWeight) * a + static_cast<__int128>(newWeight) * b;
            const __int128 mean = weighted / totalWeight;  // truncates toward zero
            merged = mean > std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
                     : mean < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                                  : static_cast<int32_t>(mean);
        } else {
            // When one side is zero the other side's value is kept unweighted, so a zero counter
            // does not pull the mean down; both zero give 0.
            merged = a != 0 ? a : b;
        }
        target[i] = merged;
        sum += merged;
    }
    // The return value is the truncated mean of the merged counters, summed in 64 bits and then
    // clamped.
    return ClampToInt32(sum / count);
}

// ---------------------------------------------------------------------------
// Readers

int CUserStats::GetTotalPracticeTime(int mode) const
{
    return m_modes[ModeIndex(mode)].totalPracticeTime;
}

int CUserStats::GetTotalAccuracyPercent(int mode) const
{
    const CSessionStat& total = m_modes[ModeIndex(mode)].totalStats;
    return CalcAccuracyPercent(total.nChars, total.nErrors);
}

int CUserStats::GetTotalWpm(int mode) const
{
    const CSessionStat& total = m_modes[ModeIndex(mode)].totalStats;
    return CalcWpm(mode, total.nChars, total.amtTime);
}

bool CUserStats::HasTotals(int mode) const
{
    const CSessionStat& total = m_modes[ModeIndex(mode)].totalStats;
    // Both must be positive; negative counts also mean no totals.
    return total.nChars > 0 && total.amtTime > 0;
}

int CUserStats::GetTotalAdjustedWpm(int mode) const
{
    const CSessionStat& total = m_modes[ModeIndex(mode)].totalStats;
    return CalcAdjustedWpm(mode, total.nChars, total.nErrors, total.amtTime);
}

int CUserStats::GetLastLessonStatIndex(int mode) const
{
    // Size minus one gives -1 for an empty list and 0 for a list holding only the entry Reset
    // adds.
    return static_cast<int>(m_modes[ModeIndex(mode)].lessonRecords.size()) - 1;
}

const CLessonStat* CUserStats::FindLessonStat(int index, int mode) const
{
    const std::vector<CLessonStat>& records = m_modes[ModeIndex(mode)].lessonRecords;
    // The negative check comes first, so the cast to size_t cannot turn a negative index into a
    // large one.
    if (index < 0 || static_cast<size_t>(index) >= records.size()) {
        return nullptr;
    }
    return &records[static_cast<size_t>(index)];
}

int CUserStats::GetLessonStatErrors(int index, int mode) const
{
    const CLessonStat* stat = FindLessonStat(index, mode);
    return stat != nullptr ? stat->nErrors : 0;
}

int CUserStats::GetLessonStatTime(int index, int mode) const
{
    const CLessonStat* stat = FindLessonStat(index, mode);
    return stat != nullptr ? stat->amtTime : 0;
}

int CUserStats::GetLessonStatChars(int index, int mode) const
{
    const CLessonStat* stat = FindLessonStat(index, mode);
    return stat != nullptr ? stat->nKeystrokes : 0;
}

int CUserStats::GetLessonStatType(int index, int mode) const
{
    const CLessonStat* stat = FindLessonStat(index, mode);
    return stat != nullptr ? stat->eType : 0;
}

int CUserStats::GetLessonStatAdjustedWpm(int index, int mode) const
{
    const CLessonStat* stat = FindLessonStat(index, mode);
    // The adjusted speed is recomputed from the stored counts, not read from nAwpm.
    return stat != nullptr ? CalcAdjustedWpm(mode, stat->nKeystrokes, stat->nErrors, stat->amtTime) : 0;
}

bool CUserStats::GetLessonStat(int index, int mode, CLessonStat& out) const
{
    const CLessonStat* stat = FindLessonStat(index, mode);
    if (stat == nullptr) {
        return false;
    }
    out = *stat;
    return true;
}

// ---------------------------------------------------------------------------
// Formulas

double CUserStats::CalcAccuracy(int chars, int errors)
{
    if (chars == 0) {
        return 0.0;
    }
    // Errors above chars count as chars, giving 0.0; 200 chars with 5 errors give 195 / 200 =
    // 0.975.
    const int64_t right = static_cast<int64_t>(chars) - std::min(errors, chars);
    return static_cast<double>(right) / chars;
}

int CUserStats::CalcAccuracyPercent(int chars, int errors)
{
    // Adding 0.5 and truncating rounds halves up for non-negative values: 0.975 gives 98.
    const int percent = TruncateToInt32(CalcAccuracy(chars, errors) * 100.0 + 0.5);
    // Example: 1000 chars with 1 error give 100.4, truncated to 100 and reported as 99.
    if (percent == 100 && errors > 0) {
        return 99;
    }
    // Example: 300 chars with 299 errors give 0.83, truncated to 0 and reported as 1.
    if (percent == 0 && errors < chars) {
        return 1;
    }
    return percent;
}

int CUserStats::CalcWpm(int mode, int chars, int ms)
{
    if (ms == 0) {
        return 0;
    }
    // Example: 250 chars in 60000 ms give 250 * 60000 / (5 * 60000) = 50; a mode whose ModeIndex
    // is 1 divides by the time alone and gives 250.
    const int64_t divisor = (ModeIndex(mode) == 1 ? 1 : 5) * static_cast<int64_t>(ms);
    return ClampToInt32(static_cast<int64_t>(chars) * 60000 / divisor);
}

int CUserStats::CalcAdjustedWpm(int mode, int chars, int errors, int ms)
{
    if (ms == 0) {
        return 0;
    }
    // Example: 50 wpm at 0.975 accuracy give 48.75 + 0.5, truncated to 49.
    return TruncateToInt32(CalcAccuracy(chars, errors) * CalcWpm(mode, chars, ms) + 0.5);
}
