/*
 * Loads the numbered content set files into one shared text and answers lookups by entry. ReadSet
 * keeps each file's bytes in a map keyed by set number and language, so a set is read from disk
 * once. Every loader goes through LoadFile, and LoadOrEmpty clears the text and table on failure
 * so later lookups never see the previous set. BuildTable turns the loaded text into start and end
 * positions that GetEntryStart, GetEntryEnd and GetEntryText read until the next load, while
 * CopyEntry and GetEntry reload the set and scan it with FindEntry. LoadIntoBuffer fills a
 * separate std::string buffer and leaves the text untouched.
 */
#include "tutor/content_set.h"

#include <algorithm>
#include <cstring>

#include "framework/log.h"
#include "tutor/data_file.h"
#include "tutor/random_int.h"
#include "tutor/tutor_context.h"
#include "tutor/tutor_random.h"
#include "tutor/user_profile.h"

namespace {

constexpr char kSeparator = 7;
constexpr char kLeadByte = 0x1F;

// Asked again at each load and each log line, so a profile change applies from the next load; with
// no document the English folder is used.
bool IsSpanishUser()
{
    CTutorDocument* document = GetTutorDocument();
    return document != nullptr && document->GetProfile().IsSpanish();
}

// The text with every byte 7 turned into a space.
TSharedString SpaceSeparators(const TSharedString& text)
{
    // With no byte 7 present the input is returned as it is, skipping the byte copy below.
    if (text.FindChar(kSeparator) < 0)
        return text;
    std::string bytes(text.CStr(), static_cast<size_t>(text.Length()));
    std::replace(bytes.begin(), bytes.end(), kSeparator, ' ');
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

CContentSet::CContentSet() = default;

CContentSet::~CContentSet() = default;

// The number is printed after a literal 0, so set 9030 becomes "resources/contents/09030.CNT".
TSharedString CContentSet::FileName(int n, bool spanish)
{
    return TSharedString::Format(spanish ? "resources/contents_sp/0%d.CNT" : "resources/contents/0%d.CNT", n);
}

// The key pairs the number with the language, so the English and Spanish files of one set are
// cached apart. Only a successful read is stored, so a failed read is tried again on every call.
bool CContentSet::ReadSet(int n, bool spanish, TSharedString& bytes)
{
    const std::pair<int, bool> key(n, spanish);
    if (auto found = m_cache.find(key); found != m_cache.end()) {
        bytes = found->second;
        return true;
    }
    std::string data;
    if (!ReadDataFile(FileName(n, spanish), kMaxFileSize, data))
        return false;
    bytes = TSharedString(data.data(), static_cast<int>(data.size()));
    m_cache.emplace(key, bytes);
    return true;
}

bool CContentSet::LoadFile(int n)
{
    TSharedString bytes;
    if (!ReadSet(n, IsSpanishUser(), bytes))
        return false;
    m_text = bytes;
    return true;
}

bool CContentSet::LoadOrEmpty(int n, const char* caller)
{
    if (LoadFile(n))
        return true;
    // Emptying both the text and the table is what keeps GetText and GetEntryText from returning
    // the previous set after a failed load.
    m_text = TSharedString();
    ClearTable();
    LogPrintf("CContentSet::%s: content set %d cannot be read (%s)", caller, n, FileName(n, IsSpanishUser()).CStr());
    return false;
}

void CContentSet::ClearTable()
{
    m_entries.fill(0);
    m_entryEnds.fill(0);
    // A count of -1 makes GetEntryStart and GetEntryEnd report -1 for every index.
    m_entryCount = -1;
    m_firstEntry = 0;
}

template <typename IsSeparator> void CContentSet::BuildTable(IsSeparator isSeparator, int skip, bool spaceSevens)
{
    // Works on a byte copy so the separator test sees the bytes before any are replaced. Entry 0
    // always starts at 0, because each start is written one slot after the end just recorded.
    std::string bytes(m_text.CStr(), static_cast<size_t>(m_text.Length()));
    const int length = static_cast<int>(bytes.size());
    m_entries.fill(0);
    m_entryEnds.fill(0);
    m_firstEntry = 0;
    int count = 0;
    for (int i = 0; i < length; ++i) {
        if (!isSeparator(bytes, i))
            continue;
        // Each accepted position i ends the current entry, and the next starts at i + skip,
        // clamped to the length. For "ab\7cd\7" with skip 1: ends 2 and 5, starts 0, 3 and 6.
        if (count < kMaxEntries)
            m_entryEnds[static_cast<size_t>(count++)] = i;
        // Past the last separator that is counted, the last position moves on.
        m_entries[static_cast<size_t>(count)] = std::min(i + skip, length);
    }
    // The slot after the last recorded end closes the trailing entry at the text end; with the
    // maximum count this is slot 200, which the 201-slot arrays hold.
    m_entryEnds[static_cast<size_t>(count)] = length;
    // In the example count is 2, so GetEntryCount is 1 and the empty text after the last separator
    // is not exposed. Text without any separator gives -1.
    m_entryCount = count - 1;
    // The positions stay valid after the replacement because it keeps the length unchanged.
    if (spaceSevens) {
        std::replace(bytes.begin(), bytes.end(), kSeparator, ' ');
        m_text = TSharedString(bytes.data(), length);
    }
}

bool CContentSet::LoadAsText(int n)
{
    if (!LoadOrEmpty(n, "LoadAsText"))
        return false;
    m_text = SpaceSeparators(m_text);
    return true;
}

bool CContentSet::LoadEntries(int n)
{
    if (!LoadOrEmpty(n, "LoadEntries"))
        return false;
    BuildTable([](const std::string& bytes, int i) { return bytes[static_cast<size_t>(i)] == kSeparator; }, 1, true);
    return true;
}

bool CContentSet::LoadUnitEntries(int n)
{
    if (!LoadOrEmpty(n, "LoadUnitEntries"))
        return false;
    BuildTable(
        [](const std::string& bytes, int i) {
            // i > 0 keeps the look-back inside the text. The 0x1F's position becomes the passage
            // end, and skip 2 starts the next passage past the 0x1F and its filler byte.
            return i > 0 && bytes[static_cast<size_t>(i)] == kLeadByte &&
                   bytes[static_cast<size_t>(i - 1)] == kSeparator;
        },
        2, false);
    return true;
}

bool CContentSet::LoadSingle(int n)
{
    if (!LoadOrEmpty(n, "LoadSingle"))
        return false;
    ClearTable();
    // ClearTable left -1 here. Entries 0 and 1 both start at 0 and end at the length, so either
    // index reads the whole text.
    m_entryCount = 1;
    m_entryEnds[0] = m_entryEnds[1] = m_text.Length();
    return true;
}

bool CContentSet::LoadRandomSet()
{
    TRandom random = NewTutorRandom();
    int n = m_lastRandomSet;
    // m_lastRandomSet starts at -1, so the first draw always runs. Later draws repeat until the
    // number differs from the previous set, which the twelve sets of the range allow.
    while (n == m_lastRandomSet)
        n = RandomIntInRange(random, kFirstRandomSet, kLastRandomSet);
    m_lastRandomSet = n;
    return LoadOrEmpty(n, "LoadRandomSet");
}

bool CContentSet::LoadFixedSet(int n)
{
    switch (n) {
    case 9019:
    case 9022:
    case 9025:
    case 9063:
        return LoadAsText(n);
    default:
        return LoadOrEmpty(n, "LoadFixedSet");
    }
}

bool CContentSet::LoadIntoBuffer(int n)
{
    TSharedString bytes;
    // Always the English file, whatever IsSpanishUser says. On failure the buffer and its length
    // keep their previous contents.
    if (!ReadSet(n, false, bytes)) {
        LogPrintf("CContentSet::LoadIntoBuffer: content set %d cannot be read (%s)", n, FileName(n, false).CStr());
        return false;
    }
    // A set longer than kBufferSize is cut off, and the clamped length is the one kept.
    m_bufferLength = std::min(bytes.Length(), kBufferSize);
    m_buffer.assign(bytes.CStr(), static_cast<size_t>(m_bufferLength));
    return true;
}

bool CContentSet::LoadIntoBufferAsText(int n)
{
    if (!LoadIntoBuffer(n))
        return false;
    std::replace(m_buffer.begin(), m_buffer.end(), kSeparator, ' ');
    return true;
}

int CContentSet::CountEntries(int n)
{
    if (!LoadOrEmpty(n, "CountEntries"))
        return 0;
    const char* text = m_text.CStr();
    // Counts every byte 7 of the loaded text, a trailing one included.
    return static_cast<int>(std::count(text, text + m_text.Length(), kSeparator));
}

void CContentSet::FindEntry(const char* text, int size, int i, int& start, int& length)
{
    int position = 0;
    // Skips i separators. If the text runs out first, the position stops at size and the entry is
    // empty.
    for (int k = 0; k < i && position < size; ++k) {
        const void* next = std::memchr(text + position, kSeparator, static_cast<size_t>(size - position));
        position = next != nullptr ? static_cast<int>(static_cast<const char*>(next) - text) + 1 : size;
    }
    // The end is searched from the entry's second byte.
    const int from = std::min(position + 1, size);
    // Example: for "ab\7cd\7" with i 1 the start is 3; the search from 4 finds the 7 at 5, so
    // length 2 reads "cd". A 7 at the entry's first byte is taken into the entry rather than
    // ending it.
    const void* end = std::memchr(text + from, kSeparator, static_cast<size_t>(size - from));
    start = position;
    length = (end != nullptr ? static_cast<int>(static_cast<const char*>(end) - text) : size) - position;
}

int CContentSet::CopyEntry(char* buffer, int capacity, int n, int i, int max)
{
    if (buffer == nullptr || capacity <= 0)
        return 0;
    if (!LoadOrEmpty(n, "CopyEntry")) {
        buffer[0] = '\0';
        return 0;
    }
    int start = 0;
    int length = 0;
    FindEntry(m_text.CStr(), m_text.Length(), i, start, length);
    // One byte is always kept for the terminating zero; a negative max leaves capacity - 1 as the
    // only limit.
    int limit = capacity - 1;
    if (max >= 0)
        limit = std::min(limit, max);
    const int copied = std::min(length, limit);
    std::memcpy(buffer, m_text.CStr() + start, static_cast<size_t>(copied));
    // Zeros run to min(max, capacity), and at least one byte past the copy. With capacity 10, max
    // 6 and an entry of length 3: copied 3, fillTo 6, so bytes 3 to 5 are zero. With max -1 only
    // the one terminator is written.
    const int fillTo = std::max(copied + 1, std::min(max, capacity));
    std::memset(buffer + copied, 0, static_cast<size_t>(fillTo - copied));
    return copied;
}

TSharedString CContentSet::GetEntry(int n, int i)
{
    if (!LoadOrEmpty(n, "GetEntry"))
        return TSharedString();
    int start = 0;
    int length = 0;
    FindEntry(m_text.CStr(), m_text.Length(), i, start, length);
    // Capped one byte below kBufferSize, matching the most CopyEntry can copy into a buffer of
    // that size.
    return m_text.Substring(start, std::min(length, kBufferSize - 1));
}

int CContentSet::GetEntryStart(int k) const
{
    // Reads the table that BuildTable or LoadSingle left. After ClearTable the count -1 makes
    // every index invalid.
    return k >= 0 && k <= m_entryCount ? m_entries[static_cast<size_t>(k)] : -1;
}

int CContentSet::GetEntryEnd(int k) const
{
    return k >= 0 && k <= m_entryCount ? m_entryEnds[static_cast<size_t>(k)] : -1;
}

TSharedString CContentSet::GetEntryText(int k) const
{
    const int start = GetEntryStart(k);
    if (start < 0)
        return TSharedString();
    // A valid start implies a valid end, since both accessors check the same bounds.
    return m_text.Substring(start, GetEntryEnd(k) - start);
}
